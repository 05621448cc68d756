#pragma once
// Reading and writing the single-value elements of plug-in settings. Every
// look-up starts at the scope's first child; a required element that is
// missing or unreadable counts one archive error.

#include "core/WinTypes.h"

#include <cstdint>

class CXmlArchive;

namespace plugins {

// The COLORREF written as an unsigned number.
void SaveColor(CXmlArchive& writer, const char* name, COLORREF colour);

bool ReadInt(CXmlArchive& reader, const char* name, bool required, std::int64_t& value);
bool ReadDouble(CXmlArchive& reader, const char* name, bool required, double& value);
// The low 32 bits of the number.
bool ReadColor(CXmlArchive& reader, const char* name, bool required, COLORREF& colour);

} // namespace plugins
