#pragma once
// A repair as the user runs it, from the repair dialog or the command line:
// the repairer's steps in time slices with their progress, a copy written
// beside the target and put in its place only once it is complete and holds
// a signal, and the words on what came back. Whatever ends a run early (a
// failure, an abort, the program ending) removes its unfinished copy: the
// target, and any file that was there, stay as they were.

#include "core/StagedFile.h"
#include "core/TimeSlice.h"
#include "dm/IRepairEngine.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace DM {

class RepairRun {
public:
    // A slice keeps the window that runs it responsive.
    static constexpr unsigned SliceMilliseconds = 100;

    explicit RepairRun(std::unique_ptr<IRepairEngine> engine = MakeStorageRepairEngine());
    ~RepairRun();
    RepairRun(const RepairRun&) = delete;
    RepairRun& operator=(const RepairRun&) = delete;

    // 0: the repair runs; 17: the source cannot be read; another storage
    // code: the copy cannot be written beside the target (1 also for a
    // target that a trace holds open, or a file there that is kept).
    // existing: what becomes of a file at the target, there now or by the
    // time the copy is complete.
    [[nodiscard]] ResultCode Begin(const std::filesystem::path& source, const std::filesystem::path& target,
                                   ExistingTarget existing);
    // Steps while they answer 0 and less than sliceMs have passed by the
    // clock; percent goes from 0 to 100. Answers 0 while work remains; 18
    // once the repair is complete, its copy in the target's place or, when
    // it holds no signal, removed; 17 (the source could not be read) or
    // another code (the copy could not be written, or 1: it could not take
    // the target's place, which a trace may have opened, or a file that is
    // kept taken, meanwhile) after a failure, whose copy is removed.
    [[nodiscard]] ResultCode RunSlice(const MillisecondClock& clock, unsigned sliceMs, int& percent);
    // Stops a running repair and removes its copy.
    void Abort();
    bool IsRunning() const { return m_running; }

    // After RunSlice answered 18: what came back, whether the copy is at the
    // target, and what to tell the user: that nothing came back, what the
    // copy lacks, or nothing (empty).
    const RepairedSignals& GetCounts() const { return m_counts; }
    bool IsKept() const { return m_kept; }
    // After Begin or RunSlice answered 1: a file at the target was kept.
    bool IsTargetTaken() const { return m_targetTaken; }
    // After Begin or RunSlice answered 1: the system's cause when the copy
    // could not be made beside the target or could not take its place; none
    // when the repairer's own writing failed.
    std::error_code GetCopyError() const { return m_copyError; }
    std::wstring GetReportText() const;

private:
    void Discard();

    std::unique_ptr<IRepairEngine> m_engine;
    // The copy, beside the target until it is complete.
    std::optional<StagedFile> m_copy;
    bool m_running = false;
    bool m_kept = false;
    bool m_targetTaken = false;
    std::error_code m_copyError;
    RepairedSignals m_counts;
};

// The message for a run that failed with code: the source that could not be
// read, or the copy that could not be written.
std::wstring RepairFailureText(ResultCode code);

} // namespace DM
