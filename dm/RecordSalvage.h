#pragma once

#include <string>

namespace DM {

// The readable part of a damaged XML record, written again as a well-formed
// record with the declaration. Tags are taken one at a time: a tag that does
// not parse is left out with its text, an end tag that names no open element
// is passed over (an element that holds only text is closed by it: its own
// end tag was the damaged one), one that names an outer element closes the
// elements inside it, and elements still open at the end are closed there.
// A tag on a line of its own may also close what its indent puts it outside
// of; the record is read both with and without that rule, and the reading
// that needed fewer of these steps is kept. Bytes that are no UTF-8 become
// replacement characters.
// Elements after the root's end become the root's, as a damaged end tag may
// have closed it early. Text beside child elements is dropped. Answers an
// empty text when no element could be read. whole, when given, tells whether
// the record read as it stands, without any of these steps.
std::string SalvageXmlRecord(const std::string& text, bool* whole = nullptr);

} // namespace DM
