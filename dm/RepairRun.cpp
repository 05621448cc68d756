/*
 * Drives one repair through a StagedFile copy. Begin makes the copy beside the target and starts
 * the engine on it. RunSlice steps the engine in time-bounded slices until a step answers other
 * than success, then ends the engine and commits the copy only when a signal came back. An early
 * end goes through Discard, which ends the engine and drops the copy. The counts, the kept flag,
 * the taken flag and the copy's error outlive the run for the report.
 */
#include "dm/RepairRun.h"

#include "core/ResourceString.h"
#include "dm/RepairReport.h"

namespace DM {

namespace {

constexpr UINT IDS_READ_FAILED = 405;
constexpr UINT IDS_WRITE_FAILED = 406;
constexpr UINT IDS_NOTHING_RECOVERED = 410;

} // namespace

RepairRun::RepairRun(std::unique_ptr<IRepairEngine> engine) : m_engine(std::move(engine)) {}

RepairRun::~RepairRun()
{
    if (m_running)
        Abort();
}

ResultCode RepairRun::Begin(const std::filesystem::path& source, const std::filesystem::path& target,
                             ExistingTarget existing)
{
    // A run still going is aborted first, so its copy is removed before a new one replaces it in
    // m_copy.
    if (m_running)
        Abort();
    m_kept = false;
    m_counts = {};
    m_copyError.clear();
    m_copy.emplace(target, existing, source);
    // A target that a trace holds open is not replaced, and the copy needs a
    // file of its own beside it.
    m_targetTaken = m_copy->IsTargetTaken();
    if (!m_copy->IsCreated()) {
        m_copyError = m_copy->GetError();
        m_copy.reset();
        return Result::FileError;
    }
    // The engine writes into the staged copy's own path and never touches the target itself.
    const ResultCode code = m_engine->Begin(source, m_copy->GetPath());
    if (code != Result::Success) {
        Discard();
        return code;
    }
    m_running = true;
    return Result::Success;
}

ResultCode RepairRun::RunSlice(const MillisecondClock& clock, unsigned sliceMs, int& percent)
{
    if (!m_running)
        return Result::WrongState;
    ResultCode code = Result::Success;
    // The step closure ends the slice early on any answer but success, and code keeps that last
    // answer for the checks below.
    RunTimeSlice(clock, sliceMs, [&] {
        code = m_engine->Step(percent);
        return code == Result::Success;
    });
    if (code == Result::Success)
        return code;
    m_running = false;
    if (code != Result::RepairFinished) {
        Discard();
        return code;
    }
    // The copy is only complete once it is closed.
    if (const ResultCode closed = m_engine->End(); closed != Result::Success) {
        // The engine has already been ended here, so only the copy is dropped instead of calling
        // Discard.
        m_copy.reset();
        return closed;
    }
    m_counts = m_engine->GetRepairedSignals();
    // Commit is tried only when something came back; an empty repair's copy is dropped by the
    // reset below, and the answer stays RepairFinished.
    m_kept = IsRepairKept(m_counts) && m_copy->Commit();
    m_targetTaken = m_copy->IsTargetTaken();
    // A failure means a copy worth keeping could not take the target's place: it answers FileError
    // and keeps the copy's system error.
    const bool failed = IsRepairKept(m_counts) && !m_kept;
    if (failed)
        m_copyError = m_copy->GetError();
    m_copy.reset();
    return failed ? Result::FileError : code;
}

void RepairRun::Abort()
{
    m_running = false;
    Discard();
}

void RepairRun::Discard()
{
    // The copy is thrown away, so how its closing went does not matter.
    static_cast<void>(m_engine->End());
    m_copy.reset();
}

std::wstring RepairRun::GetReportText() const
{
    return m_kept ? RepairShortfallText(m_counts) : LoadResourceString(IDS_NOTHING_RECOVERED);
}

std::wstring RepairFailureText(ResultCode code)
{
    return LoadResourceString(code == Result::RepairReadFailed ? IDS_READ_FAILED : IDS_WRITE_FAILED);
}

} // namespace DM
