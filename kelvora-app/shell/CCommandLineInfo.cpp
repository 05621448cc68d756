/*
 * Fills a CCommandLineInfo from the argument list, one argument at a time. ParseCommandLine
 * decides whether each argument is a switch or a plain argument. ParseParam sets the shell request
 * from a switch, or hands a plain argument to ParseParamNotFlag. ParseLast runs after every
 * argument and, at the last one, turns a FileNew that has a file name into FileOpen.
 */
#include "kelvora-app/shell/CCommandLineInfo.h"

#include "core/TextHelpers.h"

#include <algorithm>


void CCommandLineInfo::ParseParam(const std::wstring& param, bool isSwitch, bool isLast)
{
    if (isSwitch) {
        // Only "p" and "pt" are recognised, in any case. Any other switch changes nothing.
        if (EqualsNoCase(param, L"p"))
            m_nShellCommand = FilePrint;
        else if (EqualsNoCase(param, L"pt"))
            m_nShellCommand = FilePrintTo;
    } else {
        ParseParamNotFlag(param);
    }
    ParseLast(isLast);
}

void CCommandLineInfo::ParseParamNotFlag(const std::wstring& param)
{
    // Example: "-pt a.kvtrace Lp1 drv port" gives file a.kvtrace, printer Lp1, driver drv and port
    // port. Further plain arguments are ignored, as are plain arguments after the file name when
    // no -pt has been seen yet.
    if (m_strFileName.empty())
        m_strFileName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.empty())
        m_strPrinterName = param;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.empty())
        m_strDriverName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.empty())
        m_strPortName = param;
}

void CCommandLineInfo::ParseLast(bool isLast)
{
    // Only the last argument decides: "-p file" stays FilePrint, while "file" alone becomes
    // FileOpen. An empty argument list never reaches here and leaves FileNew.
    if (isLast && m_nShellCommand == FileNew && !m_strFileName.empty())
        m_nShellCommand = FileOpen;
}

void ParseCommandLine(CCommandLineInfo& info, const std::vector<std::wstring>& arguments)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        // An empty argument is plain and is passed on as it is.
        bool isSwitch = !argument.empty() && argument[0] == L'-';
        if (!argument.empty() && argument[0] == L'/')
            isSwitch = argument.size() > 1 && std::all_of(argument.begin() + 1, argument.end(), [](wchar_t c) {
                           return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
                       });
        info.ParseParam(isSwitch ? argument.substr(1) : argument, isSwitch, i + 1 == arguments.size());
    }
}
