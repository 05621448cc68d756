#pragma once
// The file type the block manager holds.

#include "dm/PosixFile.h"

namespace DM {

class File : public PosixFile {
};

} // namespace DM
