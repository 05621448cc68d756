#pragma once
// What the user is told after a complete repair, by the repair dialog and by
// the command-line repair alike.

#include "dm/IRepairEngine.h"

#include <string>

namespace DM {

// A copy without any signal is not kept.
bool IsRepairKept(const RepairedSignals& counts);

// The words on what a kept copy lacks: the signals, and the samples, that the
// damaged file held and the copy does not; empty when it holds everything the
// damaged file held.
std::wstring RepairShortfallText(const RepairedSignals& counts);

} // namespace DM
