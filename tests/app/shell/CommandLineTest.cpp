/*
 * Checks how ParseCommandLine fills a CKelvoraCommandLineInfo: switches set flags whatever their
 * case and position, the first plain argument becomes the file to open, and later plain arguments
 * go to m_extraArguments, which GetReportImportRequest reads as a report import.
 */
#include "kelvora-app/shell/CKelvoraCommandLineInfo.h"

#include <gtest/gtest.h>

namespace {

CKelvoraCommandLineInfo Parse(const std::vector<std::wstring>& arguments)
{
    CKelvoraCommandLineInfo info;
    ParseCommandLine(info, arguments);
    return info;
}

} // namespace

TEST(CommandLine, SwitchesAnyCaseAndPosition)
{
    CKelvoraCommandLineInfo info = Parse({L"/DELETE", L"-notimemerge", L"run.kvtrace"});
    EXPECT_TRUE(info.m_bDelete);
    EXPECT_TRUE(info.m_bNoTimeMerge);
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
    EXPECT_EQ(info.m_strFileName, L"run.kvtrace");
    EXPECT_TRUE(info.m_extraArguments.empty());

    // An unknown switch such as /other sets neither flag and does not stop the file from opening.
    CKelvoraCommandLineInfo other = Parse({L"run.kvtrace", L"/other"});
    EXPECT_FALSE(other.m_bDelete);
    EXPECT_FALSE(other.m_bNoTimeMerge);
    EXPECT_EQ(other.m_nShellCommand, CCommandLineInfo::FileOpen);
}

TEST(CommandLine, AbsolutePathsAreNotSwitches)
{
    // A leading slash alone does not make a switch. Here /data/run.kvtrace is the file and
    // /data/rep.trf an extra, while the unknown -x is dropped rather than kept as an extra.
    CKelvoraCommandLineInfo info = Parse({L"/delete", L"/data/run.kvtrace", L"/data/rep.trf", L"-x"});
    EXPECT_TRUE(info.m_bDelete);
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
    EXPECT_EQ(info.m_strFileName, L"/data/run.kvtrace");
    EXPECT_EQ(info.m_extraArguments, std::vector<std::wstring>{L"/data/rep.trf"});
    EXPECT_EQ(Parse({L"/run.kvtrace"}).m_strFileName, L"/run.kvtrace");
}

TEST(CommandLine, NoArgumentsOrPrintRequestOpensNothing)
{
    // With no arguments the shell command stays FileNew; /p makes the following name a print
    // request instead of an open.
    EXPECT_EQ(Parse({}).m_nShellCommand, CCommandLineInfo::FileNew);
    CKelvoraCommandLineInfo print = Parse({L"/p", L"file.kvtrace"});
    EXPECT_EQ(print.m_nShellCommand, CCommandLineInfo::FilePrint);
    EXPECT_EQ(print.m_strFileName, L"file.kvtrace");
    // Print-to takes printer, driver and port before further arguments count as extras.
    CKelvoraCommandLineInfo printTo = Parse({L"/pt", L"f", L"printer", L"driver", L"port", L"x"});
    EXPECT_EQ(printTo.m_strPortName, L"port");
    EXPECT_EQ(printTo.m_extraArguments, std::vector<std::wstring>{L"x"});
}

TEST(CommandLine, ReportImportArguments)
{
    struct Case {
        std::vector<std::wstring> arguments;
        bool import;
        bool byReportItem;
        std::wstring id;
        bool hasSourceIndex;
        int sourceIndex;
    };
    // The second argument is the report path. Its extension matches in any case. A third argument
    // starting with riid: in any case is a report item id, so RIID without a colon is a plain id.
    // After a plain id comes a source index: 17 then 3 gives 3, and 17 then x gives 0.
    const Case cases[] = {
        {{L"run.kvtrace", L"rep.trf"}, false, false, L"", false, -1},
        {{L"run.kvtrace", L"rep.TRF", L"riid:42"}, true, true, L"42", false, -1},
        {{L"run.kvtrace", L"rep.trf", L"RIID:"}, true, true, L"", false, -1},
        {{L"run.kvtrace", L"rep.trf", L"RIID"}, true, false, L"RIID", false, -1},
        {{L"run.kvtrace", L"rep.trf", L"17", L"x"}, true, false, L"17", true, 0},
        {{L"run.kvtrace", L"rep.trf", L"17", L"3", L"ignored"}, true, false, L"17", true, 3},
    };
    for (const Case& c : cases) {
        CKelvoraCommandLineInfo info = Parse(c.arguments);
        ReportImportRequest request;
        // The argument count shows which row failed.
        ASSERT_EQ(GetReportImportRequest(info.m_extraArguments, request), c.import) << c.arguments.size();
        if (!c.import)
            continue;
        EXPECT_EQ(request.reportPath, c.arguments[1]);
        EXPECT_EQ(request.byReportItem, c.byReportItem);
        EXPECT_EQ(request.id, c.id);
        EXPECT_EQ(request.hasSourceIndex, c.hasSourceIndex);
        EXPECT_EQ(request.sourceIndex, c.sourceIndex);
    }
}
