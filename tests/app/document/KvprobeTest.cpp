#include "DocumentTestSupport.h"

#include "../dm/BlockFileTestSupport.h"
#include "dm/File.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "TestPaths.h"

using app_test::ScratchFolder;
using blockfile_test::ReadAll;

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

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Tool(const char* name)
{
    return std::string(kvtest::BuildDir()) + "/tools/" + name;
}

using KvprobeTest = ScratchFolder;
using KvrepairTest = ScratchFolder;

// A view that keeps a graph layout in the document's record, as the graph does.
class LayoutView : public app_test::RecordingView {
public:
    void SaveVisSettings(CXmlArchive& archive) override
    {
        archive.BeginElement("VisGraph", true);
        archive.AddElementInt64("HeaderMargin", 210);
        archive.AddElementInt64("InfoMargin", 75);
        archive.EndElement(true);
    }
};

// The stored "Document" record, read without the document.
std::string StoredDocumentRecord(const std::filesystem::path& path)
{
    DM::CSharedTraceFile file;
    std::string text;
    // An unreadable record answers no text, which the caller's checks see.
    if (file.Open(path, false, true) == 0)
        (void)file.GetTrace()->ReadMetaData(0, text);
    return text;
}

TEST_F(KvprobeTest, PrintsWhatTheDocumentSeesAndLeavesTheFileAsItWas)
{
    const auto path = Path("sample.kvtrace");
    ASSERT_EQ(RunCommand("'" + Tool("make-sample-trace") + "' '" + path.string() + "'").exitCode, 0);
    {
        // The viewer closes the trace with the user's graph layout.
        app_test::TestHost host;
        LayoutView view;
        CKelvoraDoc document;
        document.m_bAutoDelete = false;
        document.AddView(&view);
        ASSERT_TRUE(document.OnOpenDocument(path.wstring()));
        ASSERT_FALSE(document.IsReadOnly());
        document.OnCloseDocument();
        document.RemoveView(&view);
    }
    const std::string record = StoredDocumentRecord(path);
    ASSERT_NE(record.find("<HeaderMargin>210</HeaderMargin>"), std::string::npos) << record;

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

    const auto before = ReadAll(path);
    const auto modified = std::filesystem::last_write_time(path);
    const ToolRun run = RunCommand("'" + Tool("kvprobe") + "' '" + path.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadAll(path), before) << "a look never changes the file";
    EXPECT_EQ(std::filesystem::last_write_time(path), modified);
    EXPECT_NE(run.output.find("Mode: viewing (read-only)\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Sources: " + std::to_string(sources) + "\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Signals: " + std::to_string(signals) + "\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Range: empty"), std::string::npos) << run.output;
    // The record as stored, graph layout and all, and no warning about the
    // viewing mode the tool chose itself.
    EXPECT_NE(run.output.find("Document record:\n" + record + "\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("kvprobe:"), std::string::npos) << run.output;
}

TEST_F(KvprobeTest, EveryRefusalIsOneLineNamingTheFileAndTheReason)
{
    const std::string missing = Path("missing.kvtrace").string();
    ToolRun run = RunCommand("'" + Tool("kvprobe") + "' '" + missing + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "kvprobe: " + missing +
                              ": This file cannot be opened. Please make sure that the file exists and access is granted.\n");
    EXPECT_EQ(RunCommand("'" + Tool("kvprobe") + "'").exitCode, 2);

    const std::string crashed = Path("crashed.kvtrace").string();
    run = RunCommand("'" + Tool("make-sample-trace") + "' --unclosed '" + crashed + "' 0.05");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto before = ReadAll(crashed);
    run = RunCommand("'" + Tool("kvprobe") + "' '" + crashed + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output,
              "kvprobe: " + crashed + " was not closed properly; open it in the viewer to repair it\n");
    EXPECT_EQ(ReadAll(crashed), before) << "the damaged file is left as it was";

    // Closed properly, but its directory does not read: damaged, not unclosed,
    // also while another program reads it.
    const std::string damaged = Path("damaged.kvtrace").string();
    ASSERT_EQ(RunCommand("'" + Tool("make-sample-trace") + "' '" + damaged + "' 0.05").exitCode, 0);
    auto bytes = ReadAll(damaged);
    bytes[DM::LoadLE64(bytes.data() + 8) + DM::BlockHeaderSize] ^= 0xFF;
    blockfile_test::WriteAll(damaged, bytes);
    for (const bool otherReader : {false, true}) {
        SCOPED_TRACE(otherReader ? "another program reads it" : "no one else holds it");
        DM::File reader;
        ASSERT_TRUE(!otherReader || reader.Open(damaged, false, true));
        run = RunCommand("'" + Tool("kvprobe") + "' '" + damaged + "'");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, "kvprobe: " + damaged + " is damaged; open it in the viewer to repair it\n");
    }
}

TEST_F(KvprobeTest, SamplesReadsEverySignalPastABlockThatFailsAndSaysWhatEachClaimsAndReads)
{
    // Video's record names another signal's time block as its index: its
    // reads fail, the storage error is shown once, and the look goes on.
    const std::string path = Path("damaged.kvtrace").string();
    blockfile_test::WriteAll(path, ReadAll(std::string(kvtest::SourceDir()) +
                                           "/tests/dm/crash-files/repair-index-names-another-block.kvtrace"));
    const auto before = ReadAll(path);
    const ToolRun run = RunCommand("'" + Tool("kvprobe") + "' --samples '" + path + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadAll(path), before);
    const auto lineOf = [&](const std::string& signal) {
        const size_t at = run.output.find("  " + signal + " claimed ");
        return at == std::string::npos ? std::string() : run.output.substr(at, run.output.find('\n', at) - at);
    };
    EXPECT_EQ(lineOf("Camera/Video"), "  Camera/Video claimed 240 read 0 without-value 0 in-order 0 failed-blocks 1 (code 3)");
    EXPECT_EQ(lineOf("Engine/EngineSpeed"), "  Engine/EngineSpeed claimed 115000 read 115000 without-value 0 in-order 115000");
    EXPECT_EQ(lineOf("Diagnostics/Frame"), "  Diagnostics/Frame claimed 240 read 240 without-value 0 in-order 240");
    EXPECT_NE(run.output.find("Total: claimed 132825 read 132585 "), std::string::npos) << run.output;
    size_t reports = 0;
    for (size_t at = run.output.find("kvprobe: "); at != std::string::npos; at = run.output.find("kvprobe: ", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << run.output;
}

TEST_F(KvrepairTest, RepairsAsTheDialogDoesAndSaysWhatDidNotComeBack)
{
    // EngineSpeed's only time block holds stamps out of order, and its
    // earlier copy is gone: the samples that stand in order come back. The
    // report counts samples as the look does: stamps with their value.
    auto bytes = ReadAll(std::string(kvtest::SourceDir()) + "/tests/dm/crash-files/repair-stamps-out-of-order.kvtrace");
    ASSERT_EQ(DM::LoadLE16(bytes.data() + 819565), DM::LiveBlockMagic) << "the intact copy of block 4";
    std::fill_n(bytes.begin() + 819565, DM::BlockHeaderSize, 0);
    const std::string damaged = Path("damaged.kvtrace").string();
    const std::string repaired = Path("repaired.kvtrace").string();
    blockfile_test::WriteAll(damaged, bytes);
    // The copy of a private trace stays private, whatever the umask lets a
    // new file have.
    ASSERT_EQ(::chmod(damaged.c_str(), 0600), 0);
    const mode_t mask = ::umask(022);
    ToolRun run = RunCommand("'" + Tool("kvrepair") + "' '" + damaged + "' '" + repaired + "'");
    ::umask(mask);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(std::filesystem::status(repaired).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(run.output, "Signals: recovered 14 of 14\n"
                          "Samples: recovered 127383 of 130268\n"
                          "Only 127383 of 130268 samples could be recovered from this file. The repaired document "
                          "holds these samples only.\n");
    EXPECT_EQ(ReadAll(damaged), bytes) << "the damaged file is never changed";
    run = RunCommand("'" + Tool("kvprobe") + "' --samples '" + repaired + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("  Engine/EngineSpeed claimed 109588 read 109588 without-value 0 in-order 109588\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Total: claimed 127413 read 127413 without-value 30 "), std::string::npos) << run.output;

    // A copy already there is never replaced, nor the damaged file itself.
    const auto copy = ReadAll(repaired);
    run = RunCommand("'" + Tool("kvrepair") + "' '" + damaged + "' '" + repaired + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(ReadAll(repaired), copy);
    run = RunCommand("'" + Tool("kvrepair") + "' '" + damaged + "' '" + damaged + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "kvrepair: The repaired copy cannot replace the damaged file itself. Please choose another "
                          "name for the repaired document.\n");
    EXPECT_EQ(ReadAll(damaged), bytes);
    EXPECT_EQ(RunCommand("'" + Tool("kvrepair") + "' '" + damaged + "'").exitCode, 2);

    // A copy that cannot be written for a cause other than a full disk says
    // what failed, not that the disk may be full.
    const std::string tooLong = Path(std::string(250, 'r') + ".kvtrace").string();
    run = RunCommand("'" + Tool("kvrepair") + "' '" + damaged + "' '" + tooLong + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "kvrepair: the repaired copy could not be written to " + tooLong + ": File name too long\n");
}

TEST_F(KvrepairTest, KvdamageStoresOneBlockAgainChangedTheSameWayForTheSameSeed)
{
    const std::string trace = Path("sample.kvtrace").string();
    ASSERT_EQ(RunCommand("'" + Tool("make-sample-trace") + "' '" + trace + "' 0.05").exitCode, 0);
    const auto original = ReadAll(trace);
    ToolRun run = RunCommand("'" + Tool("kvdamage") + "' list '" + trace + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.rfind("1 xml compressor ", 0), 0u) << run.output;
    std::vector<std::string> damage;
    std::vector<Bytes> copies;
    for (const char* name : {"a.kvtrace", "b.kvtrace"}) {
        const std::string copy = Path(name).string();
        run = RunCommand("'" + Tool("kvdamage") + "' '" + trace + "' '" + copy + "' 7");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        damage.push_back(run.output);
        copies.push_back(ReadAll(copy));
    }
    EXPECT_EQ(damage[0], damage[1]);
    EXPECT_EQ(copies[0], copies[1]);
    EXPECT_NE(copies[0], original);
    EXPECT_EQ(ReadAll(trace), original);
    // Still a closed trace whose directory reads; left as a crash leaves it
    // with --crash.
    EXPECT_NE(DM::LoadLE64(copies[0].data() + 8), 0u);
    run = RunCommand("'" + Tool("kvdamage") + "' --crash '" + trace + "' '" + Path("c.kvtrace").string() + "' 7");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(DM::LoadLE64(ReadAll(Path("c.kvtrace")).data() + 8), 0u);
}

// Starts kvrepair on damaged into repaired, with the signals in ignored set
// to be ignored as nohup or a shell's background job sets them, its output
// going to output; calls meanwhile(child) as soon as its copy is beside
// repaired. Answers its wait status, or -1 when the copy never showed.
int RunRepair(const std::filesystem::path& damaged, const std::filesystem::path& repaired,
              const std::function<void(pid_t)>& meanwhile, const std::vector<int>& ignored = {},
              const std::filesystem::path& output = "/dev/null")
{
    const std::string tool = Tool("kvrepair");
    const pid_t child = fork();
    if (child == 0) {
        // An abort leaves no core file in the test's folder.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        for (const int signal : ignored)
            std::signal(signal, SIG_IGN);
        const int written = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(written, STDOUT_FILENO);
        dup2(written, STDERR_FILENO);
        execl(tool.c_str(), "kvrepair", damaged.c_str(), repaired.c_str(), nullptr);
        _exit(127);
    }
    const std::string copyPrefix = "." + repaired.filename().string() + ".";
    bool copyShown = false;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !copyShown && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(1)))
        for (const std::string& name : FolderNames(repaired.parent_path()))
            copyShown = copyShown || name.starts_with(copyPrefix);
    if (copyShown)
        meanwhile(child);
    else
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return copyShown ? status : -1;
}

// An unclosed ten-second sample trace: its repair takes long enough to be
// caught in the middle.
std::filesystem::path WriteUnclosedTrace(const std::filesystem::path& path)
{
    EXPECT_EQ(RunCommand("'" + Tool("make-sample-trace") + "' --unclosed '" + path.string() + "' 10").exitCode, 0);
    return path;
}

// Ended in the middle of the repair by a request to end or an abort, kvrepair
// takes its unfinished copy with it, and ends as the signal ends a program.
TEST_F(KvrepairTest, ASignalMidRepairLeavesNoCopy)
{
    const auto damaged = WriteUnclosedTrace(Path("unclosed.kvtrace"));
    const auto out = Path("out");
    std::filesystem::create_directories(out);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGABRT}) {
        SCOPED_TRACE(strsignal(signal));
        const int status = RunRepair(damaged, out / "repaired.kvtrace", [signal](pid_t child) { kill(child, signal); });
        ASSERT_NE(status, -1) << "the copy never showed";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "the repair was not cut short: " << status;
        EXPECT_EQ(FolderNames(out), std::vector<std::string>{});
    }
}

// Started under nohup, or in the background by a shell, kvrepair keeps the
// signals it was told to ignore ignored, and runs to its end.
TEST_F(KvrepairTest, SignalsItStartedWithIgnoredStayIgnored)
{
    const auto damaged = WriteUnclosedTrace(Path("unclosed.kvtrace"));
    const auto out = Path("out");
    std::filesystem::create_directories(out);
    const int status = RunRepair(
        damaged, out / "repaired.kvtrace",
        [](pid_t child) {
            kill(child, SIGHUP);
            kill(child, SIGINT);
        },
        {SIGHUP, SIGINT});
    ASSERT_NE(status, -1) << "the copy never showed";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the repair did not run to its end: " << status;
    EXPECT_EQ(FolderNames(out), std::vector<std::string>{"repaired.kvtrace"});
}

// A file that comes at the target while the repair runs is the user's: it
// keeps its bytes, the copy goes, and the run fails as for a target that
// was there from the start.
TEST_F(KvrepairTest, AFileThatComesAtTheTargetMeanwhileIsKept)
{
    const auto damaged = WriteUnclosedTrace(Path("unclosed.kvtrace"));
    const auto out = Path("out");
    std::filesystem::create_directories(out);
    const auto repaired = out / "repaired.kvtrace";
    const int status = RunRepair(
        damaged, repaired,
        [&repaired](pid_t child) {
            // Held while the file comes, so that the repair cannot end first.
            kill(child, SIGSTOP);
            int stopped = 0;
            waitpid(child, &stopped, WUNTRACED);
            EXPECT_TRUE(WIFSTOPPED(stopped)) << "the repair ended before the file came: " << stopped;
            std::ofstream(repaired, std::ios::binary) << "mine";
            kill(child, SIGCONT);
        },
        {}, Path("output.txt"));
    ASSERT_NE(status, -1) << "the copy never showed";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(ReadText(Path("output.txt")), "kvrepair: " + repaired.string() + " exists already; it is not replaced\n");
    const std::string kept = ReadText(repaired);
    EXPECT_TRUE(kept == "mine") << "the file holds " << kept.size() << " bytes, not the user's 4";
    EXPECT_EQ(FolderNames(out), std::vector<std::string>{"repaired.kvtrace"});
}

} // namespace
