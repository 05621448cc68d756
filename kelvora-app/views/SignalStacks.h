#pragma once
// The stacking of a document's signals as graph and table share it: a run of
// shown signals in which every signal but the last has the "Background" flag
// forms one stack (one graph row). Stack numbers are derived from the flags;
// the flags are what is stored. Indices are indices into the document's
// signal array, hidden signals included.

#include <vector>

class CSignal;

struct StackNumbering {
    int Stacks = 0;
    CSignal* FirstSelected = nullptr;
    CSignal* LastSelected = nullptr;
};

// Numbers the stacks over the whole array (stack index -1 outside a stack)
// and notes the first and last selected signal.
StackNumbering NumberStacks(const std::vector<CSignal*>& signals);

// The first shown signal from start + step on in steps of step (+1 or -1);
// -1 when there is none.
int NextShownSignal(const std::vector<CSignal*>& signals, int start, int step);

// Background := the next shown signal has the same stack number (not -1);
// the last shown signal is never stacked.
void RelinkStacks(const std::vector<CSignal*>& signals);

// Moves the selected signals, in order, to the drop position: dropIndex
// counts the shown unselected signals before it. Dropped behind a stacked
// signal they join its stack. Stack numbers must be current (NumberStacks).
// Answers the new index of focused, or -1.
int DropSelectedSignals(std::vector<CSignal*>& signals, int dropIndex, CSignal* focused);

// Gathers the shown, selected signals that can stack, in array order, where
// the last of them stood, and gives them the stack number.
void GatherIntoStack(std::vector<CSignal*>& signals, int stack);

// Walking from the back, every shown, selected signal in a stack leaves it
// and goes right after the rest of its former stack. Stack numbers must be
// current (NumberStacks).
void TakeOutOfStacks(std::vector<CSignal*>& signals);

// Pages for the shown signals (a stack is one entry): a is the room on the
// first page, b on each further page, c the room needed after the last entry,
// d a gap added per entry. Height mode sizes entries by plot heights (15 per
// stacked signal, the last at least 20 in a stack); width mode by column
// width × factor, without stacks.
int CountSignalPages(const std::vector<CSignal*>& signals, int a, int b, int c, int d, bool widthMode,
                     double factor);
