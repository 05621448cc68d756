/*
 * Draws VIDEO samples as a triangle per sample and, where room allows, a thumbnail of its frame.
 * DrawChunk walks the chunk's stamps, keeping one pending sample per pixel column, and hands it to
 * DrawPendingSample once a later column or the chunk's end is reached. While the grabber is busy,
 * DrawPendingSample answers false and DrawChunk saves its index in the DrawContext, so a later
 * call resumes there. The context also carries the open file number and freeX, the right edge of
 * the latest thumbnail, between calls. Settings hold only the row height, clamped by UpdateStates.
 */
#include "signals/plugins/CVideoGraph.h"

#include "core/CXmlArchive.h"
#include "platform/DC.h"
#include "platform/Resources.h"
#include "platform/VideoMedia.h"
#include "signals/VideoFileList.h"
#include "signals/plugins/PluginSettings.h"
#include "signals/plugins/PropertyItem.h"
#include "ui/CIntProperty.h"
#include "ui/CPropertyGroup.h"
#include "ui/gfx/GraphEx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace plugins {

namespace {

// Stamps with this bit set carry no value; PixelOf masks it off before mapping.
constexpr std::int64_t kNoValueBit = std::int64_t(1) << 62;
// Clamping x to this bound keeps the int conversion in range; it also caps thumbnail width.
constexpr int kPixelLimit = 30000;
// Room between the triangle row and the thumbnails, and around a thumbnail.
constexpr int kTriangleHeight = 6;
constexpr int kThumbnailGap = 4;

// Example: stamp 1000, origin 400, scale 0.01, xOrigin 10 gives 600 * 0.01 + 10 + 0.5 = 16.5, so
// pixel 16. A NaN x fails the first test and maps to -kPixelLimit.
int PixelOf(std::int64_t stamp, std::int64_t originTime, double xOrigin, double scale)
{
    const std::int64_t time = stamp & ~kNoValueBit;
    std::int64_t offset = 0;
    // When the 64-bit difference overflows, it is taken in doubles instead.
    const double delta = __builtin_sub_overflow(time, originTime, &offset) ? double(time) - double(originTime)
                                                                          : double(offset);
    const double x = delta * scale + xOrigin + 0.5;
    if (!(x > -kPixelLimit))
        return -kPixelLimit;
    return x < kPixelLimit ? static_cast<int>(x) : kPixelLimit;
}

} // namespace

// fileInUse -1 means no file opened yet; position is the sample index to resume at; a NaN
// firstFrameTime means frame times are absolute.
struct CVideoGraph::DrawContext {
    RECT row;
    double x0;
    std::int64_t t0;
    double scale;
    std::wstring documentPath;
    CXmlArchive* extraSettings;
    bool pending = false;
    int position = 0;
    std::int32_t fileInUse = -1;
    int pendingX = -kPixelLimit;
    int freeX = -kPixelLimit;
    std::array<BYTE, SampleSize> pendingSample{};
    double firstFrameTime = std::numeric_limits<double>::quiet_NaN();
};

CVideoGraph::CVideoGraph(unsigned grabberStopTimeoutMs) : m_grabber(grabberStopTimeoutMs)
{
    m_height = MakeItem<CIntProperty>(21002, std::int64_t{DefaultHeight}, false);
    m_display = new CPropertyGroup(plat::LoadString(21001));
    m_display->AddProperty(m_height);
    m_propertyTree.AddGroup(m_display);
}

CPropertyTree* CVideoGraph::GetPropertyTree() { return &m_propertyTree; }
CIntProperty* CVideoGraph::GetHeightProperty() { return m_height; }
std::int32_t CVideoGraph::GetMinHeight() { return MinHeight; }
std::int32_t CVideoGraph::GetMaxHeight() { return MaxHeight; }

// The compact flag and row index are not used by this plug-in.
void* CVideoGraph::CreateDrawContext(plat::DC&, const RECT& row, double xOrigin, std::int64_t originTime, double scale,
                                     bool, int, const std::wstring& documentPath, CXmlArchive* extraSettings)
{
    return new DrawContext{row, xOrigin, originTime, scale, documentPath, extraSettings};
}

void CVideoGraph::FreeDrawContext(void* context) { delete static_cast<DrawContext*>(context); }

int CVideoGraph::DrawChunk(plat::DC& dc, void* drawContext, int, const void* data, std::size_t,
                           const std::int64_t* times, int count)
{
    auto* context = static_cast<DrawContext*>(drawContext);
    if (count <= 0 || context == nullptr)
        return DrawFinished;
    DrawContext& c = *context;
    const plat::Brush oldBrush = dc.SelectObject(plat::Brush(RGB(0, 0, 0)));
    // Thumbnails drawn by an earlier call stay untouched.
    if (c.freeX > c.row.left)
        dc.ExcludeClipRect(RECT{c.row.left, c.row.top, c.freeX, c.row.bottom - kTriangleHeight});
    const auto* samples = static_cast<const BYTE*>(data);
    // The extra pass at i == count exists only to flush the last pending sample.
    for (int i = c.position; i <= count; ++i) {
        const int x = PixelOf(times[i], c.t0, c.x0, c.scale);
        const bool hasSample = i < count && (times[i] & kNoValueBit) == 0;
        // A false answer saves i, so the next call for this chunk redraws nothing already done and
        // retries the same pending sample.
        if (c.pending && (x > c.pendingX || i == count) && !DrawPendingSample(dc, c)) {
            c.position = i;
            std::this_thread::yield();
            dc.SelectObject(oldBrush);
            return 0;
        }
        if (x > c.row.right)
            break;
        // Of several samples on one pixel column, the last with a value counts.
        c.pendingX = x;
        if (hasSample) {
            std::memcpy(c.pendingSample.data(), samples + std::size_t(i) * SampleSize, SampleSize);
            c.pending = true;
        }
    }
    // Reset so the next chunk starts from its first sample.
    c.position = 0;
    dc.SelectObject(oldBrush);
    return DrawNextChunk;
}

bool CVideoGraph::DrawPendingSample(plat::DC& dc, DrawContext& c)
{
    std::uint16_t number = 0;
    double seconds = 0.0;
    // The 10 sample bytes: a 2-byte file number, then an 8-byte seconds value.
    std::memcpy(&number, c.pendingSample.data(), sizeof number);
    std::memcpy(&seconds, c.pendingSample.data() + sizeof number, sizeof seconds);

    // Switching files forgets freeX, so the new film's first thumbnail is not blocked by the old
    // one's.
    if (number != c.fileInUse && IsMediaFoundationAvailable()) {
        // A file that cannot be looked up opens as an empty path, which
        // fails: the grabber is idle then and shows no other film's frames.
        const auto file = FindVideoFile(c.extraSettings, number, c.documentPath);
        if (m_grabber.Open(file ? file->path : std::wstring()) == plat::MF_E_INVALIDREQUEST)
            return false;
        c.fileInUse = number;
        c.freeX = -kPixelLimit;
        c.firstFrameTime = file ? file->firstFrameTime : std::numeric_limits<double>::quiet_NaN();
    }

    const std::int32_t state = m_grabber.GetState();
    const int h = c.row.bottom - c.row.top - kTriangleHeight;
    // Before the grabber is Ready the default ratio sizes the thumbnail; e.g. a 150-pixel row
    // gives h = 144, and with aspect 1.5, w = 216.
    const double aspect = state >= VideoFrameGrabber::Ready ? m_grabber.GetAspectRatio()
                                                            : VideoFrameGrabber::DefaultAspectRatio;
    // Films of extreme shape (1 × 10000, 10000 × 1) still get a thumbnail
    // of at least one pixel, and none wider than the columns drawn to.
    const int w = static_cast<int>(std::clamp(h * aspect, 1.0, static_cast<double>(kPixelLimit)));
    const BYTE* frame = nullptr;
    switch (state) {
    case VideoFrameGrabber::Opening:
    case VideoFrameGrabber::Grabbing:
        return false;
    case VideoFrameGrabber::Ready: {
        // Letting freeX start at row.left - w - gap allows a thumbnail at the very left edge.
        c.freeX = std::max(c.freeX, c.row.left - w - kThumbnailGap);
        // The thumbnail would overlap the previous one, whose right edge plus a gap is the first
        // free column.
        if (c.pendingX < c.freeX + kThumbnailGap)
            break; // no room: the triangle alone
        std::int64_t time = 0;
        std::int64_t base = 0;
        const bool relative = !std::isnan(c.firstFrameTime);
        // A time that leaves 64 bits names no frame; nor does a grab that failed.
        if (VideoSecondsToHundredNanoseconds(seconds, &time) &&
            (!relative || VideoSecondsToHundredNanoseconds(c.firstFrameTime, &base)) &&
            m_grabber.RequestFrame(time, relative, base) >= 0)
            return false;
        break;
    }
    case VideoFrameGrabber::FrameReady:
        m_grabber.TakeFrame(&frame);
        break;
    default:
        break;
    }

    const int p = c.pendingX;
    const int bottom = c.row.bottom;
    const int tip = dc.IsPrinting() ? 6 : 7;
    const int foot = dc.IsPrinting() ? 0 : 1;
    const POINT triangle[] = {{p, bottom - kTriangleHeight}, {p + tip, bottom - kTriangleHeight}, {p + foot, bottom},
                              {p, bottom}};
    dc.Polygon(triangle, 4);

    if (frame != nullptr) {
        plat::BITMAPINFOHEADER header;
        // The frame buffer begins with its bitmap header, followed by the pixels.
        std::memcpy(&header, frame, sizeof header);
        const int top = c.row.top;
        dc.SetStretchBltMode(plat::HALFTONE);
        const COLORREF bevel[] = {0x000000, 0x202020, 0x303030, 0x404040};
        // A thumbnail narrower than its bevels shows what fits of them.
        for (int k = 0; k < 4 && w > 2 * k && h > 2 * k; ++k)
            dc.FillSolidRect(p + k, top + k, w - 2 * k, h - 2 * k, bevel[k]);
        if (w > 2 * kThumbnailGap && h > 2 * kThumbnailGap)
            dc.StretchDIBits(p + kThumbnailGap, top + kThumbnailGap, w - 2 * kThumbnailGap, h - 2 * kThumbnailGap, 0,
                             0, header.biWidth, std::abs(header.biHeight), frame + sizeof header, &header,
                             plat::DIB_RGB_COLORS, SRCCOPY);
        // Excluding the thumbnail keeps later triangles and thumbnails from drawing over it; freeX
        // records its right edge for the room test.
        dc.ExcludeClipRect(RECT{p, top, p + w, top + h});
        c.freeX = p + w;
    }
    c.pending = false;
    return true;
}

void CVideoGraph::FormatValue(std::wstring& out, const void*, int, bool, const std::uint32_t*, const std::uint32_t*)
{
    out = plat::LoadString(21004);
}

void CVideoGraph::UpdateStates() { m_height->Clamp(MinHeight, MaxHeight); }

void CVideoGraph::SaveSettings(CXmlArchive& writer)
{
    writer.AddElementInt64("Height", m_height->GetValue());
    // Only Height is read back by LoadSettings.
    writer.AddElementInt64("Thumbnails", 1);
}

void CVideoGraph::LoadSettings(CXmlArchive& reader)
{
    std::int64_t height = 0;
    if (ReadInt(reader, "Height", true, height))
        m_height->SetValue(height);
    // Clamps a loaded height out of range, e.g. 1000 becomes 400.
    UpdateStates();
}

} // namespace plugins
