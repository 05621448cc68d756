#include "kelvora-app/views/graph/CVisGraphJob.h"

#include "core/CXmlArchive.h"
#include "platform/DC.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"

#include <utility>

namespace {

// Answers of the plug-in's chunk drawing.
constexpr int kNextChunk = 1;
constexpr int kNextPass = 2;
constexpr int kFinished = 3;

} // namespace

CVisGraphJob::CVisGraphJob(CSignal* signal, int index, const RECT& clip, const RECT& row, double scale,
                           std::int64_t first, bool atHead, std::wstring documentPath,
                           std::unique_ptr<CXmlArchive> settings)
    : m_clip(clip), m_row(row), m_scale(scale), m_signal(signal), m_index(index), m_next(first), m_first(first),
      m_x0(row.left - scale), m_atHead(atHead), m_timeOffset(signal->GetTimeOffset()),
      m_compact(GetPresentationSettings().CompactGraphView != 0), m_signalName(signal->GetName()),
      m_path(std::move(documentPath)), m_settings(std::move(settings))
{
}

CVisGraphJob::~CVisGraphJob()
{
    if (m_context != nullptr)
        m_signal->FreeDrawContext(m_context);
}

bool CVisGraphJob::Step(plat::DC& dc)
{
    std::int64_t blockStart = m_next;
    std::int64_t following = 0;
    const void* data = nullptr;
    const std::int64_t* times = nullptr;
    std::int64_t firstIndex = 0;
    DM::ResultCode readError = DM::Result::Success;
    const int count =
        m_dataEnd ? 0
                  : m_signal->LockBlockAt(m_timeOffset, &blockStart, &following, &data, &times, &firstIndex, readError);
    const bool locked = count > 0;
    // A read refused for another failure, which waits to be reported, is no
    // fault of this signal: its row stays blank this time, and the window
    // hears of it once so that the waiting failure gets reported.
    if (readError == DM::Result::EarlierError) {
        if (!std::exchange(m_readRefused, true) && m_readError == DM::Result::Success)
            m_readError = readError;
    } else if (readError != DM::Result::Success) {
        m_readError = readError;
    }
    // Also when the plug-in throws: a block left locked would stall every
    // later reader of the signal.
    struct BlockLock {
        CSignal* signal;
        bool locked;
        ~BlockLock()
        {
            if (locked)
                signal->Unlock();
        }
    } blockLock{m_signal, locked};
    // A block that begins before the next chunk was drawn already, except
    // for the first chunk, which may start left of the window.
    const bool hand = locked && (blockStart >= m_next || m_next == m_first);

    const int saved = dc.SaveDC();
    dc.IntersectClipRect(m_clip);
    dc.IntersectClipRect(m_row);
    if (m_context == nullptr)
        m_context = m_signal->CreateDrawContext(dc, m_row, m_x0, m_first, m_scale, m_compact, m_index, m_path,
                                                m_settings.get());
    const int answer = m_signal->DrawChunk(dc, m_context, m_pass, hand ? data : nullptr, hand ? times : nullptr,
                                           hand ? count : 0);
    dc.RestoreDC(saved);

    switch (answer) {
    case kNextChunk:
        if (!locked || following <= m_next)
            m_dataEnd = true;
        else
            m_next = following;
        break;
    case kNextPass:
        ++m_pass;
        m_next = m_first;
        m_dataEnd = false;
        break;
    default: break;
    }
    return answer == kFinished;
}

DM::ResultCode CVisGraphJob::TakeReadError()
{
    return std::exchange(m_readError, DM::Result::Success);
}
