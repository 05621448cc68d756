#include "dm/RepairRun.h"

#include "core/ResourceString.h"
#include "dm/RepairReport.h"

#include <system_error>

namespace DM {

namespace {

constexpr UINT IDS_READ_FAILED = 405;
constexpr UINT IDS_WRITE_FAILED = 406;
constexpr UINT IDS_NOTHING_RECOVERED = 410;

// A name beside the target that no file has: ".NAME.repairing", numbered
// when a run that was killed left one behind.
std::filesystem::path UnusedCopyPath(const std::filesystem::path& target)
{
    const std::filesystem::path folder = target.parent_path();
    const std::wstring name = L"." + target.filename().wstring() + L".repairing";
    std::error_code error;
    std::filesystem::path copy = folder / name;
    for (unsigned n = 1; std::filesystem::symlink_status(copy, error).type() != std::filesystem::file_type::not_found;
         ++n)
        copy = folder / (name + L"-" + std::to_wstring(n));
    return copy;
}

void Remove(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::remove(path, error);
}

} // namespace

RepairRun::RepairRun(std::unique_ptr<IRepairEngine> engine) : m_engine(std::move(engine)) {}

RepairRun::~RepairRun()
{
    if (m_running)
        Abort();
}

ResultCode RepairRun::Begin(const std::filesystem::path& source, const std::filesystem::path& target)
{
    if (m_running)
        Abort();
    m_kept = false;
    m_counts = {};
    m_target = target;
    m_copy = UnusedCopyPath(target);
    const ResultCode code = m_engine->Begin(source, m_copy);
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
        Remove(m_copy);
        return closed;
    }
    m_counts = m_engine->GetRepairedSignals();
    if (!IsRepairKept(m_counts)) {
        Remove(m_copy);
        return code;
    }
    std::error_code error;
    std::filesystem::rename(m_copy, m_target, error);
    if (error) {
        Remove(m_copy);
        return Result::FileError;
    }
    m_kept = true;
    return code;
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
    Remove(m_copy);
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
