/*
 * Writes the graph settings as a "VisGraph" element of an XML archive and reads them back. Save
 * writes every field. Load keeps the current value of any margin whose child is missing or
 * unreadable.
 */
#include "kelvora-app/CVisGraphSettings.h"

#include "core/CXmlArchive.h"

namespace {

// Changes margin only when the child exists and reads as a 32-bit integer, so a field's default
// survives a record that lacks it.
void ReadMargin(CXmlArchive& element, const char* name, int& margin)
{
    std::int32_t value = 0;
    if (element.FindElement(name, false, false) && element.GetInt32(value))
        margin = value;
}

} // namespace

bool CVisGraphSettings::Save(CXmlArchive& archive) const
{
    archive.BeginElement("VisGraph", true);
    archive.AddElementInt64("HeaderMargin", HeaderMargin);
    archive.AddElementInt64("InfoMargin", InfoMargin);
    archive.AddElementInt64("ValueMargin", ValueMargin);
    // An absent position is written as 0, so after a round trip Load reports position 0 rather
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
