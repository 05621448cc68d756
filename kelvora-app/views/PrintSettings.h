#pragma once
// The print options and range, shared by the whole program: one option mask
// per window kind (bit i is item i of the print dialog's option list) and
// the range chosen last. The print dialogs change them, graph and table
// printing read them, and the application keeps the masks in its profile.

namespace GraphPrintOption {
constexpr int SignalNamesOnEachPage = 0;
constexpr int TimelineOnEachPage = 1;
constexpr int Flags = 2;
constexpr int ValuesAtFlags = 3;
constexpr int Dimensioning = 4;
constexpr int FilingMargin = 5;
constexpr int PageNumbers = 6;
} // namespace GraphPrintOption

namespace TablePrintOption {
constexpr int HeaderOnEachPage = 0;
constexpr int TimeColumnOnEachPage = 1;
constexpr int FlagColumnOnEachPage = 2;
constexpr int Flags = 3;
constexpr int GridLines = 4;
constexpr int FilingMargin = 5;
constexpr int PageNumbers = 6;
} // namespace TablePrintOption

constexpr int kDefaultGraphPrintOptions = 119;
constexpr int kDefaultTablePrintOptions = 121;

// What is printed: the whole document, the span between the cursors "R" and
// "B", or what the window shows.
enum PrintRangeKind { PrintWholeDocument = 0, PrintCursorSpan = 1, PrintVisibleWindow = 2 };

int GetGraphPrintOptions();
void SetGraphPrintOptions(int mask);
int GetTablePrintOptions();
void SetTablePrintOptions(int mask);
// Bit 0 to 31 of the mask.
bool IsGraphPrintOptionSet(int bit);
bool IsTablePrintOptionSet(int bit);

int GetPrintRange();
void SetPrintRange(int range);
