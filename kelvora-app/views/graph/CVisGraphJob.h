#pragma once
// The background job that draws one plot row of the graph: the row's signal
// is drawn by its plug-in chunk by chunk, one sample block per step, so that
// the window's worker can be paused between steps. The job carries all it
// needs (rectangles, scale, times, path, settings, and the signal's time
// offset and the compact view, copied when it is made on the UI thread) and
// never reads the window's layout.

#include "core/WinTypes.h"
#include "dm/ResultCodes.h"
#include "kelvora-app/views/IJob.h"

#include <cstdint>
#include <memory>
#include <string>

namespace plat {
class DC;
}

class CSignal;
class CXmlArchive;

class CVisGraphJob : public IJob {
public:
    // clip: the plot area of the rows; row: the signal's row (a stack's
    // whole height); scale: pixels per ns; first: one ns before the left edge.
    CVisGraphJob(CSignal* signal, int index, const RECT& clip, const RECT& row, double scale, std::int64_t first,
                 bool atHead, std::wstring documentPath, std::unique_ptr<CXmlArchive> settings);
    ~CVisGraphJob() override;
    CVisGraphJob(const CVisGraphJob&) = delete;
    CVisGraphJob& operator=(const CVisGraphJob&) = delete;

    // One chunk; true when the plug-in has finished the row.
    bool Step(plat::DC& dc);
    // A stacked signal's unfinished job goes back to the head of the queue.
    bool RunsAtHead() const { return m_atHead; }
    int GetPass() const { return m_pass; }
    CSignal* GetSignal() const { return m_signal; }
    // The signal's name when the job was made, for reports from the worker.
    const std::wstring& GetSignalName() const { return m_signalName; }
    // The storage's code of a block that could not be read since the last
    // call, else success; the row goes on with the blocks that can be read.
    // A read refused for a failure elsewhere (EarlierError) is told once.
    DM::ResultCode TakeReadError();

private:
    RECT m_clip;
    RECT m_row;
    double m_scale;
    CSignal* m_signal;
    int m_index;
    int m_pass = 0;
    std::int64_t m_next;
    std::int64_t m_first;
    double m_x0;
    void* m_context = nullptr;
    bool m_atHead;
    std::int64_t m_timeOffset;
    bool m_compact;
    DM::ResultCode m_readError = DM::Result::Success;
    bool m_readRefused = false;
    std::wstring m_signalName;
    std::wstring m_path;
    std::unique_ptr<CXmlArchive> m_settings;
    // The blocks gave out before the plug-in finished the pass: it gets
    // empty chunks until it moves on, instead of the same block forever.
    bool m_dataEnd = false;
};
