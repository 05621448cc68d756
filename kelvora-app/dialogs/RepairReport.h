#pragma once
// What the user is told after a complete repair, by the repair dialog and by
// the command-line repair alike.

#include "kelvora-app/dialogs/IRepairEngine.h"

#include <string>

// A copy without any signal is not kept.
bool IsRepairKept(const RepairedSignals& counts);

// The words on what a kept copy lacks: the signals, and the samples of the
// signals it holds, that could not be brought back; empty when it holds
// everything the damaged file held.
std::wstring RepairShortfallText(const RepairedSignals& counts);
