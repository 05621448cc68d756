/*
 * Keeps the two option masks and the print range in file-scope variables that start at the
 * defaults; the Set functions store any value unchecked.
 */
#include "kelvora-app/views/PrintSettings.h"

namespace {

// Only the UI thread prints.
int g_graphOptions = kDefaultGraphPrintOptions;
int g_tableOptions = kDefaultTablePrintOptions;
int g_range = PrintWholeDocument;

bool IsBitSet(int mask, int bit)
{
    // Bits outside 0 to 31 read as unset, and shifting the mask as unsigned lets bit 31 be tested
    // like any other.
    return bit >= 0 && bit < 32 && (static_cast<unsigned>(mask) >> bit & 1u) != 0;
}

} // namespace

int GetGraphPrintOptions() { return g_graphOptions; }
void SetGraphPrintOptions(int mask) { g_graphOptions = mask; }
int GetTablePrintOptions() { return g_tableOptions; }
void SetTablePrintOptions(int mask) { g_tableOptions = mask; }
bool IsGraphPrintOptionSet(int bit) { return IsBitSet(g_graphOptions, bit); }
bool IsTablePrintOptionSet(int bit) { return IsBitSet(g_tableOptions, bit); }
int GetPrintRange() { return g_range; }
void SetPrintRange(int range) { g_range = range; }
