#pragma once
// The value of one analysis-script parameter: a signal (by its id text), a
// number or a text.

#include <string>

class CScriptParamValue {
public:
    enum Kind { Signal = 0, Number = 1, Text = 2 };

    virtual ~CScriptParamValue() = default;

    // False, changing nothing, when the kind is already set; otherwise the
    // number and text start afresh (the signal fields are kept).
    bool SetKind(int kind);

    int kind = Signal;
    double number = 0.0;
    std::wstring text;
    // A trace may omit it; a new value does not show the symbol.
    bool showSymbol = false;
    std::wstring signalId;
};
