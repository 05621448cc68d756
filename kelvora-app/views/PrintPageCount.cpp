#include "kelvora-app/views/PrintPageCount.h"

namespace {

// Only the UI thread prints.
int g_lastPrintPageCount = 0;

} // namespace

int GetLastPrintPageCount() { return g_lastPrintPageCount; }

void SetLastPrintPageCount(int pages) { g_lastPrintPageCount = pages; }
