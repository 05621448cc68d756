/*
 * Reads and writes single numeric setting elements through the XML archive, storing colours as
 * 64-bit integers.
 */
#include "signals/plugins/PluginSettings.h"

#include "core/CXmlArchive.h"

namespace plugins {

void SaveColor(CXmlArchive& writer, const char* name, COLORREF colour)
{
    // Converting through uint32_t keeps the written number non-negative.
    writer.AddElementInt64(name, static_cast<std::int64_t>(static_cast<std::uint32_t>(colour)));
}

bool ReadInt(CXmlArchive& reader, const char* name, bool required, std::int64_t& value)
{
    return reader.FindElement(name, false, required) && reader.GetInt64(value);
}

bool ReadDouble(CXmlArchive& reader, const char* name, bool required, double& value)
{
    return reader.FindElement(name, false, required) && reader.GetDouble(value);
}

bool ReadColor(CXmlArchive& reader, const char* name, bool required, COLORREF& colour)
{
    std::int64_t value = 0;
    if (!ReadInt(reader, name, required, value))
        return false;
    // Out-of-range numbers wrap, so -1 reads as 0xFFFFFFFF. On failure, colour is left unchanged.
    colour = static_cast<COLORREF>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFu);
    return true;
}

} // namespace plugins
