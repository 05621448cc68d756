#include "dm/TypeSampleSize.h"

#include <iterator>

namespace DM {

int32_t SampleSizeOfType(uint32_t type)
{
    // By type code: BOOL, BYTE, WORD (BCD), WORD, DWORD (BCD), DWORD,
    // INT (BCD), INT, DINT (BCD), DINT, REAL, TIME, ALARM, DOUBLE, QWORD,
    // QINT, SIGNED BYTE, CHAR, VIDEO, WCHAR, BLOB, STR8, STR16, STR32.
    static constexpr int32_t Sizes[] = {1, 1, 2, 2, 4, 4, 2, 2, 4, 4, 4, 4, 1, 8, 8, 8, 1, 1, 10, 2, 0, 0, 0, 0};
    return type < std::size(Sizes) ? Sizes[type] : -1;
}

} // namespace DM
