// A repair never takes the place of a trace that another process records
// into: the run is refused when the recorder opened the target first (at
// Begin) and when it opened it while the repair ran (at the end), with the
// message for a target that cannot be written, and every sample the
// recorder wrote is in the file afterwards.

#include "TraceTestSupport.h"

#include "dm/RepairRun.h"

#include <cstdint>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace trace_test;

namespace {

constexpr std::int64_t RecordedSamples = 1000;

// Samples first to first + count - 1 of the recorder's one signal; false
// when one is refused.
bool RecordSamples(DM::Signal* signal, std::int64_t first, std::int64_t count)
{
    for (std::int64_t k = first; k < first + count; ++k) {
        const Bytes v = ValueOf(0, k, 8);
        if (signal->AddSample(v.data(), 8, RegularStamp(k)) != 0)
            return false;
    }
    return true;
}

// A recorder in a child process. It opens the target for writing when told
// to, records half of its samples and says so, and records the rest and
// closes the trace when told again (or when the test lets go of it).
class Recorder {
public:
    explicit Recorder(const std::filesystem::path& target)
    {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return;
        m_child = fork();
        if (m_child == 0) {
            close(toChild[1]);
            close(fromChild[0]);
            Run(target, toChild[0], fromChild[1]);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_tell = toChild[1];
        m_hear = fromChild[0];
    }
    ~Recorder() { (void)Finish(); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool Started() const { return m_child > 0; }
    // Opens the target; true once half the samples are recorded.
    bool OpenAndRecordHalf()
    {
        char said = 0;
        return write(m_tell, "o", 1) == 1 && read(m_hear, &said, 1) == 1 && said == 'h';
    }
    // Records the rest and closes the trace; the child's exit status.
    int Finish()
    {
        if (m_tell >= 0)
            close(m_tell);
        if (m_hear >= 0)
            close(m_hear);
        m_tell = m_hear = -1;
        int status = -1;
        if (m_child > 0)
            waitpid(m_child, &status, 0);
        m_child = -1;
        return status;
    }

private:
    [[noreturn]] static void Run(const std::filesystem::path& target, int told, int say)
    {
        char word = 0;
        if (read(told, &word, 1) != 1)
            _exit(2);
        DM::Trace trace;
        DM::Source* source = nullptr;
        DM::Signal* signal = nullptr;
        if (trace.Open(target, true, false) != 0 || trace.AddSource(source, L"Recorder", L"CAN", 1) != 0 ||
            source->AddSignal(signal, L"S", 13, 8, false) != 0 || !RecordSamples(signal, 0, RecordedSamples / 2) ||
            trace.Save() != 0 || write(say, "h", 1) != 1)
            _exit(3);
        // Told again, or let go of: the rest.
        (void)read(told, &word, 1);
        if (!RecordSamples(signal, RecordedSamples / 2, RecordedSamples - RecordedSamples / 2))
            _exit(4);
        _exit(trace.Close() == 0 ? 0 : 5);
    }

    pid_t m_child = -1;
    int m_tell = -1;
    int m_hear = -1;
};

using RepairTargetInUseTest = blockfile_test::ScratchFolder;

TEST_F(RepairTargetInUseTest, ATraceOpenForWritingIsNeitherReplacedNorLost)
{
    const auto crashed = Path("crashed.kvtrace");
    WriteTrace(crashed, {4, 8}, 2000);
    Bytes bytes = blockfile_test::ReadAll(crashed);
    MarkNotClosed(bytes);
    blockfile_test::WriteAll(crashed, bytes);

    for (const bool openedFirst : {true, false}) {
        SCOPED_TRACE(openedFirst ? "the recorder opened the target first" : "the recorder opened it during the repair");
        const auto target = Path("target.kvtrace");
        std::filesystem::remove(target);
        // Forked before the repair runs any thread of its own.
        Recorder recorder(target);
        ASSERT_TRUE(recorder.Started());
        DM::RepairRun run;
        DM::ResultCode code = 0;
        if (openedFirst) {
            ASSERT_TRUE(recorder.OpenAndRecordHalf());
            code = run.Begin(crashed, target, ExistingTarget::Replace);
        } else {
            ASSERT_EQ(run.Begin(crashed, target, ExistingTarget::Replace), 0u);
            ASSERT_TRUE(recorder.OpenAndRecordHalf());
            int percent = 0;
            const MillisecondClock never = [] { return std::uint32_t{0}; };
            while ((code = run.RunSlice(never, 1000, percent)) == 0) {
            }
        }
        EXPECT_EQ(code, DM::Result::FileError);
        EXPECT_FALSE(run.IsKept());
        EXPECT_EQ(DM::RepairFailureText(code).rfind(L"Writing to the target file failed.", 0), 0u);
        const int status = recorder.Finish();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the recorder failed: " << status;

        DM::Trace recorded;
        ASSERT_EQ(recorded.Open(target, false, true), 0u) << "the recorder's trace closed cleanly";
        ASSERT_NE(recorded.GetSource(0), nullptr);
        EXPECT_EQ(recorded.GetSource(0)->GetName(), L"Recorder");
        DM::Signal* signal = recorded.GetSource(0)->GetSignal(0);
        ASSERT_NE(signal, nullptr);
        const std::vector<Sample> samples = ReadSamples(signal);
        ASSERT_EQ(static_cast<std::int64_t>(samples.size()), RecordedSamples);
        for (std::int64_t k = 0; k < RecordedSamples; ++k)
            ASSERT_EQ(samples[k], (Sample{RegularStamp(k), ValueOf(0, k, 8)})) << k;
        EXPECT_EQ(FolderNames(m_dir), (std::vector<std::string>{"crashed.kvtrace", "target.kvtrace"}))
            << "no copy is left beside the target";
    }
}

} // namespace
