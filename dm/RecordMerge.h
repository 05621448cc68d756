#pragma once

#include <cstdint>
#include <string>

class CXmlArchive;

namespace DM {

// Copies the reader's current element with its attributes and content; an
// element the writer could not write again is left out.
void CopyElement(CXmlArchive& reader, const std::string& name, CXmlArchive& writer);

// What tells an entry from its siblings: a signal's slot, a source entry's
// slot, a settings block's key; empty for elements that have no such mark.
std::string EntryMark(CXmlArchive& element, const std::string& name);

// A number element of a signal's record, read as a whole: the archive takes
// the digits a text starts with, but a text that damage left with more in it
// no longer holds the number that was written. False when it does not read.
bool ReadWholeNumber(CXmlArchive& signal, const char* element, int64_t& value);

// The "Type" a signal's record gives; -1 when it does not read.
int64_t ReadSignalType(CXmlArchive& signal);

// Whether every "Signal" record of a "Source" record gives what the signal
// is known by: its name, its type and how its samples are stored.
bool SignalsDescribed(const std::string& record);

// The rebuilt latest copy of a record, with what damage took from it taken
// from an older copy that reads: entries of signals, sources and settings
// blocks by their slot or key, and the other elements (a source's name and
// type) by name, where the latest copy lost them or holds their text
// mended. A signal's entry that lost its name, type or shape takes them
// from the older entry of its slot, when that names the same index block.
std::string MergeRecords(const std::string& rebuilt, const std::string& older);

} // namespace DM
