/*
 * Draws the row of a character or string signal as value boxes with sample triangles, and keeps
 * the row's Display settings. CreateDrawContext builds a StringDrawContext from the published fill
 * colour and switch value. DrawChunk is called for each data block with that same context, so the
 * open box, its start and text, and the last triangle column carry over from chunk to chunk;
 * FreeDrawContext deletes it. Property changes reach drawing only through PublishDrawValues, which
 * copies the fill colour and switch into atomics. The constructor, UpdateStates, LoadSettings and
 * ApplyAutoFormat publish again after they change properties.
 */
#include "signals/plugins/CStringRowPlugin.h"

#include "core/CXmlArchive.h"
#include "core/TextHelpers.h"
#include "dm/Leb128.h"
#include "ui/CBooleanProperty.h"
#include "ui/CColorProperty.h"
#include "ui/CIntProperty.h"
#include "ui/CPropertyGroup.h"
#include "ui/gfx/GraphEx.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Resources.h"
#include "signals/AutoFormat.h"
#include "signals/PluginCreationContext.h"
#include "signals/plugins/AutoFormatIndexSource.h"
#include "signals/plugins/PluginSettings.h"
#include "signals/plugins/PropertyItem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace plugins {

namespace {

// Bit 62 of a time stamp marks a sample without a value, and kTimeMask strips that bit to leave
// the time.
constexpr std::int64_t kNoValueBit = 0x4000000000000000LL;
constexpr std::int64_t kTimeMask = ~kNoValueBit;

// The drawing state of one row, carried from chunk to chunk: the open box
// and the column of the last triangle.
struct StringDrawContext {
    StringDrawContext(double x0_, std::int64_t t0_, double scale_, const RECT& row_, COLORREF fill, bool ownSwitch_)
        : x0(x0_), t0(t0_), scale(scale_), row(row_), lastTriangle(row_.left - 10), boxBrush(fill),
          ownSwitch(ownSwitch_)
    {
    }

    double x0;
    std::int64_t t0;
    double scale;
    RECT row;
    // Starts true, so the first sample never closes a box that was never opened.
    bool lastWithoutValue = true;
    // NaN until the first chunk sets it to the column of the row's first sample.
    double boxStart = std::numeric_limits<double>::quiet_NaN();
    // Starts ten pixels left of the row, so a first triangle clamped to left - 8 is still drawn.
    std::int32_t lastTriangle;
    std::wstring lastText;
    plat::Pen boxPen{PS_SOLID, 0, 0x000000};
    plat::Brush triangleBrush{COLORREF{0x000000}};
    plat::Brush boxBrush;
    bool ownSwitch;
    // Lengths and offsets of the current chunk's varying samples, refilled by every DrawChunk call
    // and kept in the context so their storage is reused.
    std::vector<std::uint32_t> lengths;
    std::vector<std::uint32_t> offsets;

    double X(std::int64_t stamp) const
    {
        // Wrapping subtraction: the difference of two valid stamps always fits.
        const auto diff = static_cast<std::int64_t>(static_cast<std::uint64_t>(stamp & kTimeMask) -
                                                    static_cast<std::uint64_t>(t0));
        // Example: t0 = 1000, scale 0.5 and x0 = 10 put stamp 1200 at 200 × 0.5 + 10 = 110.
        return static_cast<double>(diff) * scale + x0;
    }
};

// round(v) limited to lo … hi. The limit comes first, in floating point, so
// that a sample far outside a deeply zoomed window cannot overflow.
std::int32_t RoundLimited(double v, std::int32_t lo, std::int32_t hi)
{
    // Written as !(v > lo) so that NaN also yields lo. Example: v = 1e12 with hi = 800 returns 800
    // instead of overflowing lround.
    if (!(v > static_cast<double>(lo)))
        return lo;
    if (v >= static_cast<double>(hi))
        return hi;
    return static_cast<std::int32_t>(std::lround(v));
}

class BoxPainter {
public:
    BoxPainter(plat::DC& dc, const StringDrawContext& context, std::int32_t textBottom)
        : m_dc(dc), m_context(context), m_textBottom(textBottom)
    {
    }

    // The box from column a to column b with its text when there is room.
    void Box(std::int32_t a, std::int32_t b, const std::wstring& text) const
    {
        const RECT& row = m_context.row;
        m_dc.Rectangle(a, row.top, b + 1, m_textBottom);
        // The text starts at the visible left edge, so a box that begins left of the row still
        // shows its text. Below 5 pixels of width or 3 of height no text is drawn.
        const std::int32_t l = std::max(a, static_cast<std::int32_t>(row.left));
        const std::int32_t r = b + 1;
        if (r - l < 5 || m_textBottom - row.top < 3)
            return;
        RECT area{l + 3, row.top + 1, r - 1, m_textBottom - 1};
        m_dc.DrawText(text, &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }

    void Triangle(std::int32_t x) const
    {
        const std::int32_t bottom = m_context.row.bottom;
        const std::int32_t top = bottom - CStringRowPlugin::TriangleHeight;
        // On paper a plain right triangle; on screen one pixel wider at the foot.
        const bool printing = m_dc.IsPrinting();
        // On screen the top edge spans 7 pixels and the foot 1, which slants the right side;
        // printing uses 6 and 0.
        const POINT corners[4] = {
            {x, top}, {x + (printing ? 6 : 7), top}, {x + (printing ? 0 : 1), bottom}, {x, bottom}};
        // The null pen leaves only the brush fill. Both previous objects are restored, so the box
        // pen and brush that DrawChunk selected stay in place.
        const plat::Pen previousPen = m_dc.SelectObject(plat::Pen(PS_NULL, 0, 0));
        const plat::Brush previousBrush = m_dc.SelectObject(m_context.triangleBrush);
        m_dc.Polygon(corners, 4);
        m_dc.SelectObject(previousBrush);
        m_dc.SelectObject(previousPen);
    }

private:
    plat::DC& m_dc;
    const StringDrawContext& m_context;
    std::int32_t m_textBottom;
};

} // namespace

CStringRowPlugin::CStringRowPlugin(const PluginCreationContext* context, bool varying, unsigned ownSwitchName,
                                   const char* savedKey)
    : m_context(context), m_varying(varying), m_savedKey(savedKey)
{
    // A compact graph view starts the height at 20 instead of 32. A null context or a null flag
    // counts as not compact.
    const bool compact = context && context->CompactGraphView && *context->CompactGraphView != 0;
    // The checkbox starts checked only when the document's auto-format flags enable it.
    m_autoFormat = MakeItem<CBooleanProperty>(20022, AutoFormat::IsEnabled(GetAutoFormatSetting()), false);
    m_fillColor = MakeItem<CColorProperty>(20018, DefaultFillColor, false);
    m_height = MakeItem<CIntProperty>(20003, std::int64_t{compact ? 20 : 32}, false);
    auto* display = new CPropertyGroup(plat::LoadString(20002));
    display->AddProperty(m_autoFormat);
    display->AddProperty(m_fillColor);
    display->AddProperty(m_height);
    // Only types with a switch name get the extra checkbox. m_ownSwitch otherwise stays null,
    // which FormatValue and PublishDrawValues treat as switched on.
    if (ownSwitchName != 0) {
        m_ownSwitch = MakeItem<CBooleanProperty>(ownSwitchName, true, false);
        display->AddProperty(m_ownSwitch);
    }
    m_propertyTree.AddGroup(display);
    // Publishing here means a draw context made before any update already sees these defaults.
    PublishDrawValues();
}

BYTE CStringRowPlugin::GetAutoFormatSetting() const
{
    // With no context or no flag source the setting is 0.
    return m_context && m_context->AutoFormatFlags ? m_context->AutoFormatFlags->GetFlags() : BYTE{0};
}

CIntProperty* CStringRowPlugin::GetHeightProperty()
{
    return m_height;
}

std::int32_t CStringRowPlugin::GetMinHeight()
{
    return MinHeight;
}

std::int32_t CStringRowPlugin::GetMaxHeight()
{
    return MaxHeight;
}

CBooleanProperty* CStringRowPlugin::GetAutoFormatProperty()
{
    return m_autoFormat;
}

void* CStringRowPlugin::CreateDrawContext(plat::DC&, const RECT& row, double xOrigin, std::int64_t originTime,
                                          double scale, bool, int, const std::wstring&, CXmlArchive*)
{
    // Reads the published atomics, not the properties, because drawing jobs read these values off
    // the UI thread. The context keeps its own copies for the whole row.
    return new StringDrawContext(xOrigin, originTime, scale, row, m_drawFillColor.load(), m_drawOwnSwitch.load());
}

int CStringRowPlugin::DrawChunk(plat::DC& dc, void* drawContext, int, const void* data, std::size_t dataSize,
                                const std::int64_t* times, int count)
{
    auto* context = static_cast<StringDrawContext*>(drawContext);
    // A missing context or an empty chunk ends the row.
    if (context == nullptr || count <= 0)
        return DrawFinished;
    const RECT& row = context->row;
    // Only the row's first chunk sets boxStart; later chunks continue the box that is still open.
    if (std::isnan(context->boxStart))
        context->boxStart = context->X(times[0]);

    const plat::Pen previousPen = dc.SelectObject(context->boxPen);
    const plat::Brush previousBrush = dc.SelectObject(context->boxBrush);
    const bool printing = dc.IsPrinting();
    plat::Font previousFont;
    if (!printing)
        previousFont = dc.SelectObject(*GetDefaultFont());
    const COLORREF previousText = dc.SetTextColor(ContrastColor(context->boxBrush.GetColor()));
    const int previousMode = dc.SetBkMode(TRANSPARENT);
    plat::TEXTMETRICW metrics;
    dc.GetTextMetrics(&metrics);
    // The box ends below the text line (font height + 2) but not higher than the triangle band,
    // and never below the row. Row 0..32 with a font of 14: max(16, 26) = 26. Row 0..20: max(16,
    // 14) = 16.
    const std::int32_t textBottom =
        std::min(static_cast<std::int32_t>(row.bottom),
                 std::max(static_cast<std::int32_t>(row.top) + metrics.tmHeight + 2,
                          static_cast<std::int32_t>(row.bottom) - TriangleHeight));
    const BoxPainter paint(dc, *context, textBottom);
    // Varying samples are split as far as the loop gets: a row that ends
    // early leaves the rest of a large block alone.
    context->lengths.clear();
    context->offsets.clear();
    std::size_t position = 0;

    bool reachedRight = false;
    int walked = count;
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        if (m_varying) {
            // A length prefix, and the bytes it announces, must lie within
            // the chunk; the walk ends at a sample that does not.
            std::uint32_t length = 0;
            // used is the number of prefix bytes read, and 0 stops the walk below. length is the
            // byte count of the sample.
            const std::size_t used =
                DM::DecodeLeb128(static_cast<const std::uint8_t*>(data) + position, dataSize - position, length);
            // Comparing length with the bytes that remain cannot overflow. Example: with dataSize
            // 10, position 4 and used 1, a length of 6 stops the walk and a length of 5 is
            // accepted.
            if (used == 0 || length > dataSize - position - used) {
                walked = i;
                break;
            }
            position += used;
            context->lengths.push_back(length);
            // Offsets are counted from the start of data and point just past the prefix.
            context->offsets.push_back(static_cast<std::uint32_t>(position));
            position += length;
        }
        const std::int64_t t = times[i];
        const double x = context->X(t);
        const bool withoutValue = (t & kNoValueBit) != 0;
        if (!withoutValue) {
            text = SampleText(data, i, context->lengths.data(), context->offsets.data(), context->ownSwitch);
            ShowControlCharacters(text);
            // Clamping to left - 8 keeps the tip of a triangle that starts left of the row. A
            // triangle is drawn only to the right of the previous one, so samples in the same
            // column draw a single triangle.
            const std::int32_t xt = RoundLimited(x, row.left - 8, row.right + 1);
            if (xt > context->lastTriangle) {
                paint.Triangle(xt);
                context->lastTriangle = xt;
            }
        }
        // A sample continues the open run when both it and the previous sample lack a value, or
        // both have the same text. Any other case closes the run and starts a new one here.
        const bool runsOn = withoutValue ? context->lastWithoutValue
                                         : (!context->lastWithoutValue && text == context->lastText);
        if (!runsOn) {
            // The closing box ends at this sample but reaches at least 7 pixels past the last
            // triangle, so it covers that triangle's width.
            if (!context->lastWithoutValue)
                paint.Box(RoundLimited(context->boxStart, row.left - 1, row.right + 1),
                          std::max(context->lastTriangle + 7, RoundLimited(x, row.left - 1, row.right + 1)),
                          context->lastText);
            context->lastWithoutValue = withoutValue;
            if (!withoutValue)
                context->lastText = text;
            // A run without a value also records its start, but no box is drawn for it.
            context->boxStart = x;
        }
        // The walk stops after the first sample at or beyond the right edge, which has already
        // closed or continued the box that reaches the edge.
        if (x >= row.right) {
            reachedRight = true;
            break;
        }
    }
    if (!context->lastWithoutValue) {
        // Drawn as far as this chunk reaches; the next chunk draws it again
        // as far as it really goes.
        const double end = std::max(context->X(times[walked]), static_cast<double>(context->lastTriangle) + 7.0);
        paint.Box(RoundLimited(context->boxStart, row.left - 1, row.right + 1),
                  RoundLimited(end, row.left - 1, row.right + 1), context->lastText);
    }

    // Restores everything DrawChunk selected or set, so the DC leaves in the state it arrived in.
    dc.SetBkMode(previousMode);
    dc.SetTextColor(previousText);
    if (!printing)
        dc.SelectObject(previousFont);
    dc.SelectObject(previousBrush);
    dc.SelectObject(previousPen);
    // Once a sample at or past the right edge is handled the row is final;
    // going on would only lock the blocks after the window.
    return reachedRight ? DrawFinished : DrawNextChunk;
}

void CStringRowPlugin::FreeDrawContext(void* drawContext)
{
    // Takes only a pointer returned by CreateDrawContext.
    delete static_cast<StringDrawContext*>(drawContext);
}

void CStringRowPlugin::FormatValue(std::wstring& out, const void* data, int index, bool showControlCharacters,
                                   const std::uint32_t* lengths, const std::uint32_t* offsets)
{
    // A varying type cannot be read without lengths and offsets, so it gives an empty text
    // instead.
    if (m_varying && (lengths == nullptr || offsets == nullptr)) {
        out.clear();
        return;
    }
    // This path reads the switch property directly, not the copy published for drawing.
    out = SampleText(data, index, lengths, offsets, m_ownSwitch == nullptr || m_ownSwitch->GetValue());
    if (showControlCharacters)
        ShowControlCharacters(out);
}

bool CStringRowPlugin::FindValueChange(double value0, std::int64_t, double value1, std::int64_t time1, double,
                                       std::int64_t, std::int64_t* featureTime)
{
    // NaN never equals itself: every string sample counts as a change.
    if (value0 == value1)
        return false;
    *featureTime = time1;
    return true;
}

void CStringRowPlugin::UpdateStates()
{
    // The height is brought into MinHeight..MaxHeight before anything else.
    m_height->Clamp(MinHeight, MaxHeight);
    const BYTE setting = GetAutoFormatSetting();
    const bool enabled = AutoFormat::IsEnabled(setting);
    m_autoFormat->SetReadOnly(!enabled);
    // When the document turns auto-format off, a checked Autoformat box is unchecked and locked.
    if (!enabled && m_autoFormat->GetValue())
        m_autoFormat->SetValue(false);
    // The fill colour is read-only only while Autoformat is on and the setting uses colour.
    m_fillColor->SetReadOnly(m_autoFormat->GetValue() && AutoFormat::UsesColor(setting));
    PublishDrawValues();
}

void CStringRowPlugin::SaveSettings(CXmlArchive& writer)
{
    writer.AddElementInt64("AutoFormat", m_autoFormat->GetValue() ? 1 : 0);
    SaveColor(writer, "Color", m_fillColor->GetColor());
    writer.AddElementInt64("Height", m_height->GetValue());
    // In CStringPluginBase a key comes only with a switch name, so m_ownSwitch is set whenever
    // m_savedKey is.
    if (m_savedKey)
        writer.AddElementInt64(m_savedKey, m_ownSwitch->GetValue() ? 1 : 0);
}

void CStringRowPlugin::LoadSettings(CXmlArchive& reader)
{
    std::int64_t number = 0;
    COLORREF colour = 0;
    // A missing AutoFormat entry leaves the box unchecked.
    m_autoFormat->SetValue(ReadInt(reader, "AutoFormat", true, number) && number != 0);
    if (ReadColor(reader, "Color", true, colour))
        m_fillColor->SetColor(colour);
    if (ReadInt(reader, "Height", true, number))
        m_height->SetValue(number);
    // UpdateStates clamps the loaded height and applies the auto-format locks. The switch is read
    // after it, and both are published at the end.
    UpdateStates();
    if (m_savedKey && ReadInt(reader, m_savedKey, true, number))
        m_ownSwitch->SetValue(number != 0);
    PublishDrawValues();
}

void CStringRowPlugin::ApplyAutoFormat(int* styleIndex, IKelvoraDocument* document)
{
    if (!m_autoFormat->GetValue())
        return;
    // -1 asks the document for the next style index. A result that is still negative leaves the
    // colour alone.
    if (*styleIndex == -1)
        *styleIndex = NextAutoFormatIndex(document);
    if (*styleIndex < 0)
        return;
    const BYTE setting = GetAutoFormatSetting();
    if (AutoFormat::UsesColor(setting))
        m_fillColor->SetColor(BlendColor(GetDefaultCurveColor(setting, static_cast<std::uint32_t>(*styleIndex)),
                                         0xFFFFFF, 1));
    PublishDrawValues();
}

void CStringRowPlugin::PublishDrawValues()
{
    // Keeps only the low 24 bits, dropping any byte above the RGB value.
    m_drawFillColor.store(m_fillColor->GetColor() & 0xFFFFFF);
    m_drawOwnSwitch.store(m_ownSwitch == nullptr || m_ownSwitch->GetValue());
}

} // namespace plugins
