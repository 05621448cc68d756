#pragma once
// The page count the print dialog computed last, shared by the whole
// program: the dialog keeps it up to date while it is shown and the view
// reads it when it prepares printing.

int GetLastPrintPageCount();
void SetLastPrintPageCount(int pages);
