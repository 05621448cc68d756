#pragma once

#include <cstddef>
#include <string_view>

// Position just past the next ">" at or after pos that is not inside quotes
// (attribute values may hold ">"); end of text when there is none.
std::size_t PastXmlTagEnd(std::string_view text, std::size_t pos);
