// kvimport converts an MDF4 file into a new trace without a window; kvprobe
// reads the result back.

#include "../core/ScratchDir.h"
#include "Mdf4Fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "TestPaths.h"

namespace {

using namespace mdf4_test;

struct ToolRun {
    int status;
    std::string output;
};

ToolRun Execute(const std::string& command)
{
    ToolRun run{-1, {}};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// kvimport SOURCE TARGET started in a child whose standard output (and
// error, where asked) the test reads as it comes.
struct Started {
    pid_t child;
    FILE* output;
};

Started StartKvimport(const std::filesystem::path& source, const std::filesystem::path& target, bool withErrors)
{
    int output[2];
    if (pipe(output) != 0)
        return {-1, nullptr};
    const std::string tool = kvtest::BuildDir() + "/tools/kvimport";
    const pid_t child = fork();
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        if (withErrors)
            dup2(output[1], STDERR_FILENO);
        close(output[0]);
        execl(tool.c_str(), "kvimport", source.c_str(), target.c_str(), nullptr);
        _exit(127);
    }
    close(output[1]);
    return {child, fdopen(output[0], "r")};
}

class KvImportTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = kvtest::ScratchDir() / "kv_kvimport";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Three records in a list of two data blocks, the second one last in the
    // file, so that cutting the file cuts the third record.
    std::filesystem::path WriteFixture(const char* name, std::size_t cut = 0)
    {
        Mdf4Writer w;
        const std::uint64_t cn = AddCnChain(w, {Master(), {"V", 0, 0, 0, 0, 8, 8}});
        const std::uint64_t cg = AddCg(w, {0, 3, 9}, cn);
        const std::uint64_t first = w.AddDT(Concat({Record().F64(0).U8(1).bytes, Record().F64(1).U8(2).bytes}));
        Bytes offsets{0, 0, 0, 0};
        PutU32(offsets, 2);
        PutU64(offsets, 0);
        PutU64(offsets, 18);
        const std::uint64_t list = w.Add("DL", {0, first, 0}, offsets);
        ChainDataGroups(w, {AddDg(w, cg, list)});
        w.SetLink(list, 2, w.AddDT(Record().F64(2).U8(3).bytes));
        Bytes bytes = w.GetBytes();
        bytes.resize(bytes.size() - cut);
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // A file whose trace takes about 1.5 MB.
    std::filesystem::path WriteLargeFixture(const char* name)
    {
        const std::filesystem::path path = folder / name;
        SaveNoiseFile(path, 200000);
        return path;
    }
    static std::string ImportCommand(const std::filesystem::path& in, const std::filesystem::path& out)
    {
        return kvtest::BuildDir() + "/tools/kvimport '" + in.string() + "' '" + out.string() + "'";
    }
    static ToolRun Import(const std::filesystem::path& in, const std::filesystem::path& out)
    {
        return Execute(ImportCommand(in, out));
    }

    std::filesystem::path folder;
};

TEST_F(KvImportTool, ConvertsAFileThatKvprobeThenReads)
{
    const auto out = folder / "a.kvtrace";
    // The trace of a private file stays private, whatever the umask lets a
    // new file have.
    const auto source = WriteFixture("a.mf4");
    std::filesystem::permissions(source, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const mode_t mask = umask(022);
    const ToolRun run = Import(source, out);
    umask(mask);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(std::filesystem::status(out).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_NE(run.output.find("100 %"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("signals: 1\nsamples: 3\n"), std::string::npos) << run.output;
    const ToolRun probe = Execute(std::string(kvtest::BuildDir() + "/tools/kvprobe '") + out.string() + "'");
    EXPECT_EQ(probe.status, 0) << probe.output;
    EXPECT_NE(probe.output.find("a.mf4/V type 1 samples 3 first 315529200000000000"), std::string::npos)
        << probe.output;
}

TEST_F(KvImportTool, KeepsWhatADamagedFileHeldAndSaysSo)
{
    const auto out = folder / "cut.kvtrace";
    const ToolRun run = Import(WriteFixture("cut.mf4", 12), out);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("samples: 2\nwarning 0: The source file is damaged.\n"
                              "warning 999998: The source file ends before the data it describes: it was cut short.\n"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(std::filesystem::exists(out));
}

// The trace's samples reach the disk mostly when it closes; a disk that
// fills up on the way fails the import with the cause, and so does one that
// has no room even for the new file's header. Nothing is kept, and no
// summary claims signals or samples that no file holds.
class KvImportToolFullDisk : public KvImportTool {
protected:
    void SetUp() override
    {
        KvImportTool::SetUp();
        full = folder / "full";
        std::filesystem::create_directories(full);
        import = ImportCommand(WriteLargeFixture("large.mf4"), full / "out.kvtrace");
    }

    // Runs the shell command, which ends with the import's status and then
    // lists what is left in the folder.
    void ExpectFailedImport(const std::string& command, const std::vector<std::string>& texts,
                            const std::string& leftInFolder)
    {
        const ToolRun run = Execute(command);
        for (const std::string& text : texts)
            EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
        EXPECT_EQ(run.output.find("signals:"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("samples:"), std::string::npos) << run.output;
        EXPECT_TRUE(run.output.ends_with("status 1\n" + leftInFolder)) << run.output;
        EXPECT_FALSE(std::filesystem::exists(full / "out.kvtrace"));
    }

    std::filesystem::path full;
    std::string import;
    const std::string writeFailed = "error -2147483648: Writing to the target document failed.\n";
};

TEST_F(KvImportToolFullDisk, ASmallFileSystemFailsTheImportWithItsCause)
{
    if (Execute("unshare --mount true").status != 0)
        GTEST_SKIP() << "no private mount namespace here for a small tmpfs";
    // A private mount namespace: the small file system goes with it.
    const auto inTmpfs = [&](const std::string& fill) {
        return "unshare --mount sh -c \"mount -t tmpfs -o size=256k tmpfs '" + full.string() + "' && " + fill +
               import + "; echo status \\$?; ls '" + full.string() + "'\"";
    };
    {
        SCOPED_TRACE("a small tmpfs");
        ExpectFailedImport(inTmpfs(""),
                           {writeFailed, "The trace file out.kvtrace could not be written: No space left on device"}, "");
    }
    {
        SCOPED_TRACE("a tmpfs without any room");
        ExpectFailedImport(
            inTmpfs("(dd if=/dev/zero of='" + (full / "filler").string() + "' bs=4k 2>/dev/null; true) && "),
            {"out.kvtrace cannot be created: No space left on device; nothing was written\n"}, "filler\n");
    }
}

// Writes past a limit far below the trace's size fail; the signal would end
// the program instead.
TEST_F(KvImportToolFullDisk, AFileSizeLimitFailsTheImportWithItsCause)
{
    ExpectFailedImport("sh -c \"trap '' XFSZ; ulimit -f 512; " + import + "; echo status \\$?\"",
                       {writeFailed, "The trace file out.kvtrace could not be written: File too large"}, "");
}

TEST_F(KvImportTool, RefusesForeignFilesAndUnsafeTargets)
{
    const auto foreign = folder / "foreign.mf4";
    std::ofstream(foreign) << "not an MDF file at all, just some text long enough to be read as one";
    const auto out = folder / "foreign.kvtrace";
    ToolRun run = Import(foreign, out);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("error 0: An error occurred while opening the source file.\n"
                              "error 1: The file is not an MDF file."),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(out));

    const auto source = WriteFixture("b.mf4");
    const auto existing = folder / "existing.kvtrace";
    std::ofstream(existing) << "keep me";
    run = Import(source, existing);
    EXPECT_EQ(run.status, 2) << run.output;
    std::ifstream kept(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

    const auto size = std::filesystem::file_size(source);
    run = Import(source, folder / "." / "b.mf4");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(std::filesystem::file_size(source), size);

    run = Execute(kvtest::BuildDir() + "/tools/kvimport");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("usage: kvimport FILE.mf4 OUT.kvtrace"), std::string::npos);
}

// Ended by a request to end once the import has begun, kvimport leaves
// neither the trace nor its unfinished file, and ends as the signal ends a
// program.
TEST_F(KvImportTool, ASignalMidImportLeavesNoFile)
{
    const auto source = WriteLargeFixture("large.mf4");
    const auto out = folder / "out";
    std::filesystem::create_directories(out);
    const Started run = StartKvimport(source, out / "a.kvtrace", false);
    ASSERT_TRUE(run.child > 0 && run.output != nullptr) << "kvimport could not be started";
    const pid_t child = run.child;
    // Its first percent: the import runs.
    FILE* progress = run.output;
    char line[64] = {};
    const bool begun = std::fgets(line, sizeof line, progress) != nullptr;
    kill(child, SIGINT);
    int status = 0;
    waitpid(child, &status, 0);
    std::fclose(progress);
    ASSERT_TRUE(begun) << "kvimport printed no progress";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "the import was not cut short: " << status;
    EXPECT_EQ(FolderNames(out), std::vector<std::string>{});
}

// A file that comes at OUT while the import runs is kept: kvimport ends as
// for an OUT that was there from the start, and leaves no file of its own.
TEST_F(KvImportTool, AFileThatComesAtTheTargetMeanwhileIsKept)
{
    const auto source = WriteLargeFixture("large.mf4");
    const auto out = folder / "out";
    std::filesystem::create_directories(out);
    const auto target = out / "a.kvtrace";
    const Started run = StartKvimport(source, target, true);
    ASSERT_TRUE(run.child > 0 && run.output != nullptr) << "kvimport could not be started";
    const pid_t child = run.child;
    FILE* said = run.output;
    std::string text;
    char line[512] = {};
    // Its first percent: the import runs, and is held while the file comes.
    if (std::fgets(line, sizeof line, said) != nullptr) {
        text += line;
        kill(child, SIGSTOP);
        int stopped = 0;
        waitpid(child, &stopped, WUNTRACED);
        EXPECT_TRUE(WIFSTOPPED(stopped)) << "the import ended before the file came: " << stopped;
        std::ofstream(target, std::ios::binary) << "mine";
        kill(child, SIGCONT);
    }
    while (std::fgets(line, sizeof line, said) != nullptr)
        text += line;
    std::fclose(said);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status << "\n" << text;
    EXPECT_TRUE(text.ends_with("kvimport: " + target.string() + " exists already; nothing was written\n")) << text;
    std::ifstream kept(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");
    EXPECT_EQ(FolderNames(out), std::vector<std::string>{"a.kvtrace"});
}

} // namespace
