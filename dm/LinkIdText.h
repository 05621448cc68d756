#pragma once
// The text form of a link id: index-block id, source slot and signal slot in
// lowercase hexadecimal, zero-filled to 8, 2 and 4 digits ("0000002a 01 0003").

#include <string>

#include "dm/LinkId.h"

namespace DM {

std::string FormatSignalLinkId(const LinkId& id);

// Each number is read as strtoul with base 16 reads it: the first becomes
// the index-block id, a second the source slot, a third the signal slot.
// Fields the text holds no number for keep their values, so an empty text
// changes nothing and callers start from a zeroed id.
LinkId ParseSignalLinkId(LinkId id, const std::string& text);
LinkId ParseSignalLinkIdA(LinkId id, const char* text);
LinkId ParseSignalLinkIdW(LinkId id, const wchar_t* text);

} // namespace DM
