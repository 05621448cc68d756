#include "AppTestSupport.h"

#include <array>
#include <cstdio>
#include <string>

#include <sys/wait.h>

using app_test::ScratchFolder;

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// Runs the command with stderr joined to stdout.
ToolRun RunCommand(const std::string& command)
{
    ToolRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> buffer;
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Tool(const char* name)
{
    return std::string(KV_TEST_BUILD_DIR) + "/tools/" + name;
}

using KvprobeTest = ScratchFolder;

TEST_F(KvprobeTest, PrintsWhatTheDocumentSeesOfASampleTrace)
{
    const auto path = Path("sample.kvtrace");
    ASSERT_EQ(RunCommand("'" + Tool("make-sample-trace") + "' '" + path.string() + "'").exitCode, 0);

    // What the storage holds, counted independently of the document.
    size_t sources = 0, signals = 0;
    {
        DM::CSharedTraceFile file;
        ASSERT_EQ(file.Open(path, false, true), 0u);
        for (std::uint32_t slot = 0; slot < file.GetTrace()->GetSourceSlotCount(); ++slot) {
            if (DM::Source* source = file.GetTrace()->GetSource(slot)) {
                ++sources;
                signals += static_cast<size_t>(source->GetSignalCount());
            }
        }
    }
    ASSERT_GT(signals, 0u);

    const ToolRun run = RunCommand("'" + Tool("kvprobe") + "' '" + path.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Mode: writable\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Sources: " + std::to_string(sources) + "\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Signals: " + std::to_string(signals) + "\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Range: empty"), std::string::npos) << run.output;
    // The record the open wrote, with the range it found.
    const size_t record = run.output.find("Document record:\n");
    ASSERT_NE(record, std::string::npos);
    EXPECT_NE(run.output.find("<Document>", record), std::string::npos);
    EXPECT_NE(run.output.find("<StartTime>", record), std::string::npos);
    EXPECT_NE(run.output.find("<CSignalListCtrlSettings", record), std::string::npos);
}

TEST_F(KvprobeTest, AFileThatCannotBeOpenedEndsWithTheDocumentsMessage)
{
    const ToolRun run = RunCommand("'" + Tool("kvprobe") + "' '" + Path("missing.kvtrace").string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("This file cannot be opened."), std::string::npos) << run.output;
    EXPECT_EQ(RunCommand("'" + Tool("kvprobe") + "'").exitCode, 2);
}

} // namespace
