// A small crafted file whose blocks name one another many times: a list
// naming one data block two million times, named by several shared time
// blocks. The repair's memory grows with the size of the file, not with the
// product of such counts: each repair runs in a child process, whose peak
// memory the parent reads when it ends.

#include "TraceTestSupport.h"

#include "TestPaths.h"
#include "dm/Compressors.h"

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace trace_test;

namespace {

std::filesystem::path CrashFile(const char* name)
{
    return std::filesystem::path(kvtest::SourceDir()) / "tests/dm/crash-files" / name;
}

// Resident memory of this process now, in KiB.
long ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Writes the shared time block again under new ids, each naming its list.
void AddSharedTimeBlocks(const std::filesystem::path& path, uint32_t id, uint32_t copies)
{
    DM::BlockManager blocks;
    blocks.SetCompressor(DM::CompressorId::TimeZlib, &DM::GetZlibTimeCompression());
    ASSERT_EQ(blocks.OpenFile(path, false, false), 0u);
    DM::Block block(0, 0, 0);
    ASSERT_EQ(blocks.ReadBlock(id, block), 0u);
    ASSERT_EQ(block.GetKind(), DM::BlockKind::SharedTime);
    for (uint32_t i = 0; i < copies; ++i) {
        DM::Block copy(0, DM::BlockKind::SharedTime, block.GetCompressorId());
        std::copy(block.GetData(), block.GetData() + block.GetLength(), copy.Resize(block.GetLength()));
        ASSERT_EQ(blocks.WriteBlock(copy), 0u);
    }
    ASSERT_EQ(blocks.CloseFile(false), 0u);
}

using RepairBounds = blockfile_test::ScratchFolder;

TEST_F(RepairBounds, AListNamingOneBlockMillionsOfTimesRepairsInLittleMemory)
{
    // The file as crafted holds two shared time blocks naming the list
    // (block 44); with sixteen the earlier repair needed gigabytes.
    for (const uint32_t added : {0u, 14u}) {
        SCOPED_TRACE(std::to_string(2 + added) + " shared time blocks naming the list");
        const auto damaged = Path("damaged.kvtrace");
        const auto repaired = Path("repaired.kvtrace");
        std::filesystem::remove(repaired);
        std::filesystem::copy_file(CrashFile("repair-shared-time-list-2m.kvtrace"), damaged,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_NO_FATAL_FAILURE(AddSharedTimeBlocks(damaged, 44, added));

        const long before = ResidentKiB();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A repair that runs away is ended rather than left to fill the
            // machine's memory.
            alarm(60);
            DM::CRepairer repairer;
            int percent = 0;
            DM::ResultCode code = repairer.Begin(damaged, repaired);
            while (code == DM::Result::Success)
                code = repairer.Step(percent);
            const bool complete = code == DM::Result::RepairFinished && repairer.End() == DM::Result::Success;
            _exit(complete ? 0 : 1);
        }
        int status = 0;
        struct rusage usage {};
        ASSERT_EQ(wait4(child, &status, 0, &usage), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // The list alone takes 8 MB; the earlier repair took 0.5 GB with two
        // time blocks and a gigabyte more with every four.
        EXPECT_LT(usage.ru_maxrss - before, 96 * 1024) << "KiB beyond what the test process held";

        // Nothing of the five signals was lost to the crafted blocks.
        const auto samplesOf = [](const std::filesystem::path& path) {
            std::map<std::wstring, std::vector<Sample>> out;
            DM::Trace trace;
            EXPECT_EQ(trace.Open(path, false, true), 0u);
            ForEachSignal(trace, [&](DM::Source& source, DM::Signal& signal) {
                out[source.GetName() + L"/" + signal.GetName()] = ReadSamples(&signal);
            });
            EXPECT_EQ(trace.Close(), 0u);
            return out;
        };
        EXPECT_EQ(samplesOf(repaired), samplesOf(CrashFile("repair-five-signal-original.kvtrace")));
    }
}

} // namespace
