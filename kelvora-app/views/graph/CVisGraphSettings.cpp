/*
 * Copies a graph's three column margins and its time scroller's position between the live layout
 * and time objects and an XML archive. Capture and ApplyTo move the values between the graph and
 * this struct. Save writes all four values as children of a "VisGraph" element, and Load reads
 * them back.
 */
#include "kelvora-app/views/graph/CVisGraphSettings.h"

#include "core/CXmlArchive.h"
#include "kelvora-app/views/graph/CVisGraphLayout.h"
#include "kelvora-app/views/graph/CVisGraphTime.h"

namespace {

// Leaves margin as it is when the child is missing or is not a 32-bit integer, so a partial record
// keeps the current or default width.
void ReadMargin(CXmlArchive& element, const char* name, int& margin)
{
    std::int32_t value = 0;
    if (element.FindElement(name, false, false) && element.GetInt32(value))
        margin = value;
}

} // namespace

CVisGraphSettings CVisGraphSettings::Capture(const CVisGraphLayout& layout, const CVisGraphTime& time)
{
    CVisGraphSettings settings;
    settings.HeaderMargin = layout.HeaderMargin;
    settings.InfoMargin = layout.InfoMargin;
    settings.ValueMargin = layout.ValueMargin;
    settings.ScrollPos = time.GetTimePosition();
    return settings;
}

void CVisGraphSettings::ApplyTo(CVisGraphLayout& layout, CVisGraphTime& time) const
{
    layout.HeaderMargin = HeaderMargin;
    layout.InfoMargin = InfoMargin;
    layout.ValueMargin = ValueMargin;
    // Only a loaded position moves the plot, and it becomes the left edge exactly rather than the
    // centre.
    if (ScrollPos)
        time.SetVisibleStart(*ScrollPos, true);
}

bool CVisGraphSettings::Save(CXmlArchive& archive) const
{
    archive.BeginElement("VisGraph", true);
    archive.AddElementInt64("HeaderMargin", HeaderMargin);
    archive.AddElementInt64("InfoMargin", InfoMargin);
    archive.AddElementInt64("ValueMargin", ValueMargin);
    // An absent position is written as 0, so reloading that record yields a position of 0 rather
    // than none.
    archive.AddElementInt64("ScrollPos", ScrollPos.value_or(0));
    return archive.EndElement(true);
}

bool CVisGraphSettings::Load(CXmlArchive& archive)
{
    ScrollPos.reset();
    CXmlArchive element(false);
    if (!archive.FindElement("VisGraph", false, false) || !archive.EnterElement(element, true))
        return false;
    ReadMargin(element, "HeaderMargin", HeaderMargin);
    ReadMargin(element, "InfoMargin", InfoMargin);
    ReadMargin(element, "ValueMargin", ValueMargin);
    std::int64_t position = 0;
    if (element.FindElement("ScrollPos", false, false) && element.GetInt64(position))
        ScrollPos = position;
    return true;
}
