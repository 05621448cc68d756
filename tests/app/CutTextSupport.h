#pragma once
// What the layout tests ask of the texts a window had to cut: which of them
// are the names a document shows, and the cuts told in a failure message.

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "core/TextCutWatch.h"
#include "signals/CSignal.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace app_test {

// The names and symbols of the document's signals and the names of its flags.
inline std::set<std::wstring> NamesAndSymbols(CKelvoraDoc& document)
{
    std::set<std::wstring> names;
    for (CSignal* signal : document.GetSignals()) {
        names.insert(signal->GetName());
        names.insert(signal->GetSymbolicName());
    }
    for (const CFlag* flag : document.GetFlagList())
        names.insert(flag->GetName());
    return names;
}

inline std::string Describe(const std::vector<TextCutWatch::Cut>& cuts)
{
    std::ostringstream out;
    for (const TextCutWatch::Cut& cut : cuts) {
        out << " \"";
        for (wchar_t c : cut.original)
            out << static_cast<char>(c < 128 ? c : '?');
        out << "\" as \"";
        for (wchar_t c : cut.shown)
            out << static_cast<char>(c < 128 ? c : '?');
        out << "\";";
    }
    return out.str();
}

} // namespace app_test
