/*
 * Maps a match range [start, end) found in a cell's full text onto the text as drawn after it was
 * shortened with three dots, either at the end or at the start.
 */
#include "kelvora-app/toolboxes/signallist/MatchMark.h"

#include <algorithm>

std::pair<std::size_t, std::size_t> MoveMatchOntoCutText(std::size_t start, std::size_t end, std::size_t fullLength,
                                                         std::size_t cutLength, bool cut, bool ellipsisAtStart)
{
    if (!cut)
        return {std::min(start, fullLength), std::min(end, cutLength)};
    if (!ellipsisAtStart) {
        // With dots at the end, the first cutLength − 3 characters stay; a match starting after
        // them begins at the dots, and one ending past them runs to the end of the dots.
        const std::size_t visible = cutLength >= 3 ? cutLength - 3 : 0;
        return {std::min(start, visible), end > visible ? cutLength : end};
    }
    // The dots stand for the first `hidden` characters of the full text.
    const std::size_t hidden = fullLength + 3 >= cutLength ? fullLength + 3 - cutLength : 0;
    // Example: full 20, cut 10 gives hidden 13, so full index 15 lands at 15 − 13 + 3 = 5, and a
    // start inside the hidden part lands on 0, the first dot.
    const std::size_t first = start >= hidden ? start - hidden + 3 : 0;
    const std::size_t last = end > hidden ? end - hidden + 3 : 3;
    return {first, last};
}
