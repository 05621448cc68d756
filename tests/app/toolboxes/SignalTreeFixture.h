/*
 * Writes a scratch trace of named sources and signals, opens it in the fixture's document and
 * finds the loaded signals by name. Open gives each signal its symbol and one four-byte sample,
 * closes the trace file, lets the document read it, and only then sets the group texts, so Signal
 * is of use only after Open.
 */
#pragma once
// A document whose signals the signal-tree tests name, place into data
// sources and give symbols and group texts.

#include "DocumentTestSupport.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "signals/CSignal.h"

#include <string>
#include <vector>

namespace signal_tree_test {

struct SignalSpec {
    std::wstring name;
    std::wstring symbol;
    std::wstring group;
};
struct SourceOfSignals {
    std::wstring name;
    std::vector<SignalSpec> signals;
};

class SignalTreeFixture : public app_test::ScratchFolder {
protected:
    // Writes the trace, opens it and sets the group texts.
    void Open(const std::vector<SourceOfSignals>& sources)
    {
        const auto path = Path("tree.kvtrace");
        {
            DM::CSharedTraceFile file;
            // A failed assertion returns from Open at once, leaving the document unopened.
            ASSERT_EQ(file.Open(path, true, false), 0u);
            for (const SourceOfSignals& wanted : sources) {
                DM::Source* source = nullptr;
                ASSERT_EQ(file.GetTrace()->AddSource(source, wanted.name, L"Test", 7), 0u);
                DM::SourceRef ref(source);
                for (const SignalSpec& spec : wanted.signals) {
                    DM::SignalRef* signal = nullptr;
                    ASSERT_EQ(ref.AddSignal(signal, spec.name, 9, 4, false), 0u);
                    signal->SetSymbol(spec.symbol);
                    std::int32_t value = 1;
                    ASSERT_EQ(signal->AddSample(&value, 4, 10), 0u);
                }
            }
            ASSERT_EQ(file.Close(), 0u);
        }
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        // Groups go on the document's own signals. An empty text leaves the signal's group alone,
        // and a repeated name sets only the first signal that has it.
        for (const SourceOfSignals& wanted : sources)
            for (const SignalSpec& spec : wanted.signals)
                if (!spec.group.empty())
                    Signal(spec.name)->SetGroup(spec.group);
    }

    CSignal* Signal(const std::wstring& name) const
    {
        for (CSignal* signal : document.document->GetSignals())
            if (signal->GetName() == name)
                return signal;
        ADD_FAILURE() << "no signal named " << std::string(name.begin(), name.end());
        return nullptr;
    }

    app_test::TestHost host;
    app_test::OpenDocument document;
};

} // namespace signal_tree_test
