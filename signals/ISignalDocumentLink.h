#pragma once
// What signals need of the application around them: the active document and
// its flag list. The application installs its link at start-up; without one,
// offset changes move no flags and automatic formatting has no document.

#include <cstdint>

class CSignal;
class IKelvoraDocument;

class ISignalDocumentLink {
public:
    // The active document, or null.
    virtual IKelvoraDocument* GetActiveDocument() = 0;
    // Moves the flags of the active document bound to the signal by delta
    // nanoseconds and tells the tool boxes of the flag change.
    virtual void ShiftSignalFlags(CSignal& signal, std::int64_t delta) = 0;

protected:
    ~ISignalDocumentLink() = default;
};

// Answers the previous link; null removes it.
ISignalDocumentLink* SetSignalDocumentLink(ISignalDocumentLink* link);
ISignalDocumentLink* GetSignalDocumentLink();
