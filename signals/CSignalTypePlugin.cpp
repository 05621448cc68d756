/*
 * Implements the generic plug-in that the base class stands for when no module supplies one for a
 * data type. It offers no properties, keeps its row at a fixed height, and maps no values to
 * pixels or back. Its only drawing is a hatch across the whole row, made when the draw context is
 * created; chunk drawing then ends at once. Values read as NaN and format as empty text.
 * DrawValueLine is written against ValueToPixel, so a subclass that overrides only ValueToPixel
 * gets working value lines.
 */
#include "signals/CSignalTypePlugin.h"

#include "ui/gfx/PixelFilters.h"
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/SystemColors.h"

#include <limits>

CSignalTypePlugin::~CSignalTypePlugin() = default;

CPropertyTree* CSignalTypePlugin::GetPropertyTree()
{
    return &m_propertyTree;
}

CIntProperty* CSignalTypePlugin::GetHeightProperty()
{
    return nullptr;
}

// Minimum and maximum are both GenericRowHeight, so the row is fixed at 50 pixels; with no height
// property there is nothing to adjust it.
std::int32_t CSignalTypePlugin::GetMinHeight()
{
    return GenericRowHeight;
}

std::int32_t CSignalTypePlugin::GetMaxHeight()
{
    return GenericRowHeight;
}

COLORREF CSignalTypePlugin::GetCurveColor()
{
    return plat::GetSysColor(COLOR_WINDOWTEXT);
}

CPropertyGroup* CSignalTypePlugin::GetValueRangeGroup()
{
    return nullptr;
}

CFloatProperty* CSignalTypePlugin::GetMinProperty()
{
    return nullptr;
}

CFloatProperty* CSignalTypePlugin::GetMaxProperty()
{
    return nullptr;
}

CBooleanProperty* CSignalTypePlugin::GetAutoScaleProperty()
{
    return nullptr;
}

CBooleanProperty* CSignalTypePlugin::GetFillProperty()
{
    return nullptr;
}

CBooleanProperty* CSignalTypePlugin::GetAutoFormatProperty()
{
    return nullptr;
}

CEnumTypeProperty* CSignalTypePlugin::GetEnumerationProperty()
{
    return nullptr;
}

CBooleanProperty* CSignalTypePlugin::GetHexadecimalProperty()
{
    return nullptr;
}

// All drawing happens here, before any chunk arrives. The returned context is null, so DrawChunk
// and FreeDrawContext get null and ignore it.
void* CSignalTypePlugin::CreateDrawContext(plat::DC& dc, const RECT& row, double, std::int64_t, double, bool, int,
                                           const std::wstring&, CXmlArchive*)
{
    // The hatch gaps take the background colour: white on paper.
    const plat::Brush hatch(HS_BDIAGONAL, GenericHatchColor);
    dc.SetBkColor(dc.IsPrinting() ? RGB(255, 255, 255) : plat::GetSysColor(COLOR_WINDOW));
    dc.FillRect(row, hatch);
    return nullptr;
}

int CSignalTypePlugin::DrawChunk(plat::DC&, void*, int, const void*, std::size_t, const std::int64_t*, int)
{
    // Answers DrawFinished on the first call and draws nothing, since the hatch already covers the
    // row.
    return DrawFinished;
}

void CSignalTypePlugin::FreeDrawContext(void*) {}

bool CSignalTypePlugin::ValueToPixel(const RECT&, double, int*)
{
    return false;
}

bool CSignalTypePlugin::PixelToValue(const RECT&, int, double*)
{
    return false;
}

bool CSignalTypePlugin::DrawValueLine(plat::DC& dc, const RECT& row, double value, COLORREF colour)
{
    int y = 0;
    // The base ValueToPixel always fails, so the base draws nothing and returns false. An override
    // of ValueToPixel is enough to make this work.
    if (!ValueToPixel(row, value, &y))
        return false;
    // Tints the pixels under the line instead of covering them.
    FillRectWithPixelFilter(dc, RECT{row.left, y, row.right, y + 1}, CShade25Filter(colour), RGB(255, 255, 255));
    return true;
}

void CSignalTypePlugin::FormatValue(std::wstring& out, const void*, int, bool, const std::uint32_t*,
                                    const std::uint32_t*)
{
    out.clear();
}

double CSignalTypePlugin::GetValue(const void*, int)
{
    // NaN stands for "no numeric value"; every comparison with it is false, so it never passes a
    // range or threshold test.
    return std::numeric_limits<double>::quiet_NaN();
}

double CSignalTypePlugin::GetRawValue(const void*, int)
{
    return std::numeric_limits<double>::quiet_NaN();
}

bool CSignalTypePlugin::HasValueRange()
{
    return false;
}

void CSignalTypePlugin::UpdateStates() {}

void CSignalTypePlugin::SaveSettings(CXmlArchive&) {}

void CSignalTypePlugin::LoadSettings(CXmlArchive&) {}

// Never reports a change, and featureTime is left untouched.
bool CSignalTypePlugin::FindValueChange(double, std::int64_t, double, std::int64_t, double, std::int64_t,
                                        std::int64_t*)
{
    return false;
}

void CSignalTypePlugin::SetDataRange(double, double) {}

void CSignalTypePlugin::ResetDataRange() {}

void CSignalTypePlugin::ApplyAutoFormat(int*, IKelvoraDocument*) {}

void CSignalTypePlugin::Reserved() {}
