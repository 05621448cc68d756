#pragma once
// Where the filter's match lies once a cell text was cut with "...": the
// range in the full text moved onto the shortened one, running over the
// dots when the match reaches into the part that was cut away.

#include <cstddef>
#include <utility>

// start/end index the full text of length fullLength; the cut text has
// cutLength characters. Answers the range in the cut text.
std::pair<std::size_t, std::size_t> MoveMatchOntoCutText(std::size_t start, std::size_t end, std::size_t fullLength,
                                                         std::size_t cutLength, bool cut, bool ellipsisAtStart);
