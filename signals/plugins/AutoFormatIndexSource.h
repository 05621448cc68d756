#pragma once
// How a plug-in reaches a document's running automatic-format counter. The
// document layer, which sits above the signal layer, installs the function
// at start-up; without it no new index can be taken.

#include <cstdint>

class IKelvoraDocument;

namespace plugins {

using NextAutoFormatIndexFunction = std::int32_t (*)(IKelvoraDocument& document);

void SetNextAutoFormatIndexFunction(NextAutoFormatIndexFunction function);

// The document's next index; -1 without a document or an installed function.
std::int32_t NextAutoFormatIndex(IKelvoraDocument* document);

} // namespace plugins
