/*
 * Reorders the document's signal array in place and converts between the two forms of stacking:
 * NumberStacks turns Background flags into stack indices, and RelinkStacks turns indices back into
 * flags. CountSignalPages only reads the array.
 */
#include "kelvora-app/views/SignalStacks.h"

#include "signals/CSignal.h"

#include <algorithm>

StackNumbering NumberStacks(const std::vector<CSignal*>& signals)
{
    StackNumbering result;
    const CSignal* previous = nullptr;
    for (CSignal* signal : signals) {
        // A signal is in a stack when it or its predecessor has the flag, and the count rises at
        // each member without the flag, which is the stack's last: flags B, B, N, N, B, N give
        // indices 0, 0, 0, -1, 1, 1 and Stacks = 2.
        const bool inStack = signal->IsBackground() || (previous != nullptr && previous->IsBackground());
        signal->SetStackIndex(inStack ? result.Stacks : -1);
        if (inStack && !signal->IsBackground())
            ++result.Stacks;
        if (signal->IsSelected()) {
            if (result.FirstSelected == nullptr)
                result.FirstSelected = signal;
            result.LastSelected = signal;
        }
        previous = signal;
    }
    return result;
}

int NextShownSignal(const std::vector<CSignal*>& signals, int start, int step)
{
    for (int i = start + step; i >= 0 && i < int(signals.size()); i += step)
        if (signals[std::size_t(i)]->IsShown())
            return i;
    return -1;
}

void RelinkStacks(const std::vector<CSignal*>& signals)
{
    CSignal* previous = nullptr;
    for (CSignal* signal : signals) {
        if (!signal->IsShown())
            continue;
        // Hidden signals are skipped and keep their flags; each shown signal's flag is set only
        // once its next shown signal is known.
        if (previous != nullptr)
            previous->SetBackground(previous->GetStackIndex() != -1 &&
                                    previous->GetStackIndex() == signal->GetStackIndex());
        previous = signal;
    }
    if (previous != nullptr)
        previous->SetBackground(false);
}

int DropSelectedSignals(std::vector<CSignal*>& signals, int dropIndex, CSignal* focused)
{
    std::vector<CSignal*> moved;
    std::vector<CSignal*> rest;
    for (CSignal* signal : signals)
        (signal->IsSelected() ? moved : rest).push_back(signal);

    // The drop index counts shown signals: hidden ones before it move it on.
    int position = std::max(0, dropIndex);
    for (int j = 0; j < position && j < int(rest.size()); ++j)
        if (!rest[std::size_t(j)]->IsShown())
            ++position;
    position = std::min(position, int(rest.size()));
    CSignal* before = nullptr;
    for (int j = position - 1; j >= 0 && before == nullptr; --j)
        if (rest[std::size_t(j)]->IsShown())
            before = rest[std::size_t(j)];

    if (before != nullptr && before->IsBackground())
        for (CSignal* signal : moved) {
            signal->SetBackground(true);
            signal->SetStackIndex(before->GetStackIndex());
        }
    rest.insert(rest.begin() + position, moved.begin(), moved.end());
    signals = std::move(rest);
    RelinkStacks(signals);

    const auto it = std::find(signals.begin(), signals.end(), focused);
    return focused != nullptr && it != signals.end() ? int(it - signals.begin()) : -1;
}

int CountSignalPages(const std::vector<CSignal*>& signals, int a, int b, int c, int d, bool widthMode,
                     double factor)
{
    if (a < 0 || b < c)
        return 0;
    int pages = 1;
    int used = 0;
    int lastSize = 0;
    int stacked = 0;
    for (int i = 0; i < int(signals.size()); ++i) {
        CSignal* signal = signals[std::size_t(i)];
        if (!signal->IsShown())
            continue;
        int size = 0;
        if (widthMode) {
            size = int(signal->GetColumnWidth() * factor);
        } else if (signal->IsBackground() && NextShownSignal(signals, i, 1) != -1) {
            // The entry of a stack ends at its last signal.
            ++stacked;
            continue;
        } else {
            const int height = signal->GetPlotHeight();
            size = 15 * stacked + (stacked > 0 ? std::max(20, height) : height);
            stacked = 0;
        }
        // A page breaks only when it already holds an entry, so an entry larger than the room
        // still gets a page of its own; after the first break the room is b.
        if (used > 0 && used + size > a) {
            ++pages;
            a = b;
            used = 0;
        }
        used += size + d;
        lastSize = size;
    }
    // The closing room can add a page unless the last entry stands alone: with a = b = 100, c =
    // 20, d = 0 and heights 60 and 30, used is 90, 10 < 20 and 90 > 30, so the result is 2 pages.
    if (a - used < c && used > lastSize + d)
        ++pages;
    return pages;
}

void GatherIntoStack(std::vector<CSignal*>& signals, int stack)
{
    std::vector<CSignal*> taken;
    std::size_t insertAt = 0;
    // insertAt takes the index each taken signal had in the shrinking array, so it ends at the
    // place of the last one: A*, B, C*, D becomes B, A, C, D.
    for (std::size_t i = 0; i < signals.size();) {
        CSignal* signal = signals[i];
        if (signal->CanStack() && signal->IsShown() && signal->IsSelected()) {
            taken.push_back(signal);
            signals.erase(signals.begin() + std::ptrdiff_t(i));
            insertAt = i;
        } else {
            ++i;
        }
    }
    for (CSignal* signal : taken)
        signal->SetStackIndex(stack);
    signals.insert(signals.begin() + std::ptrdiff_t(insertAt), taken.begin(), taken.end());
}

void TakeOutOfStacks(std::vector<CSignal*>& signals)
{
    // Walking backwards keeps every earlier index valid, because both the erase and the
    // reinsertion happen at or after i.
    for (std::size_t i = signals.size(); i-- > 0;) {
        CSignal* signal = signals[i];
        const int stack = signal->GetStackIndex();
        if (!signal->IsShown() || !signal->IsSelected() || stack == -1)
            continue;
        signals.erase(signals.begin() + std::ptrdiff_t(i));
        std::size_t after = i;
        while (after < signals.size() && signals[after]->GetStackIndex() == stack)
            ++after;
        signal->SetStackIndex(-1);
        signals.insert(signals.begin() + std::ptrdiff_t(after), signal);
    }
}
