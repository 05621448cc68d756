/*
 * Parses the program's command line. Switches set the delete and no-time-merge flags, and plain
 * arguments go to the base class while no file name is set. Later plain arguments are collected in
 * m_extraArguments, and GetReportImportRequest turns them into a report path, an id with an
 * optional "RIID:" prefix and an optional source index.
 */
#include "kelvora-app/shell/CKelvoraCommandLineInfo.h"

#include "core/TextHelpers.h"

#include <cwchar>

namespace {

// _wtoi: leading blanks and a sign, then digits; anything else gives 0.
int ToInt(const std::wstring& text)
{
    return int(std::wcstol(text.c_str(), nullptr, 10));
}

} // namespace

void CKelvoraCommandLineInfo::ParseParam(const std::wstring& param, bool isSwitch, bool isLast)
{
    if (isSwitch) {
        if (EqualsNoCase(param, L"delete"))
            m_bDelete = true;
        else if (EqualsNoCase(param, L"noTimeMerge"))
            m_bNoTimeMerge = true;
    } else if (m_strFileName.empty() || (m_nShellCommand == FilePrintTo && m_strPortName.empty())) {
        // The base class's own rule below fills the file name.
    } else {
        // Every argument is still passed on to the base class below, including one collected here.
        m_extraArguments.push_back(param);
    }
    CCommandLineInfo::ParseParam(param, isSwitch, isLast);
}

bool GetReportImportRequest(const std::vector<std::wstring>& extraArguments, ReportImportRequest& request)
{
    if (extraArguments.size() < 2)
        return false;
    request = ReportImportRequest{};
    request.reportPath = extraArguments[0];
    const std::wstring& second = extraArguments[1];
    // substr(0, 5) of a shorter string returns the whole string, which then fails the compare. For
    // example, "RIID:42" gives a report-item id "42", "RIID:" alone gives an empty id, and "42"
    // gives a plot-entity id "42".
    if (EqualsNoCase(second.substr(0, 5), L"RIID:")) {
        request.byReportItem = true;
        request.id = second.size() > 5 ? second.substr(5) : std::wstring();
    } else {
        request.id = second;
    }
    if (extraArguments.size() >= 3) {
        request.hasSourceIndex = true;
        request.sourceIndex = ToInt(extraArguments[2]);
    }
    return true;
}
