#pragma once
// The data another instance of the program hands to the running one: a
// data word and a payload of bytes (the path to open as UTF-16 text).

#include "core/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Data words of the hand-over.
constexpr std::uintptr_t kCopyDataOpenFile = 0x0BE2F11E;
constexpr std::uintptr_t kCopyDataTakeControl = 0x54031257;

// The path in a payload of zero-terminated UTF-16 text (little-endian).
// A payload is accepted only when its length is even, at least one unit, and
// a terminating zero lies within it; anything else is refused, so a sender
// cannot make the receiver read past the data it sent.
bool ParseCopyDataPath(const void* data, DWORD size, std::wstring& path);
// The payload for a path: its UTF-16 units and the terminating zero.
std::vector<BYTE> MakeCopyDataPath(const std::wstring& path);
