#pragma once
// The warnings and errors of one import run, at most one per code, ordered by
// the code as a signed number so that the canned codes (0x80000000 and up)
// come first.

#include "exchange/SImportMessage.h"

#include <cstdint>
#include <map>

class CImportMessageLog {
public:
    using Messages = std::map<std::int32_t, SImportMessage>;

    // Stores the message when its code is new. A stored message of the code
    // is replaced when replace is asked or when an error meets a warning,
    // but never by a warning once it is an error.
    void Add(bool isError, std::int32_t code, bool replace, std::wstring text);
    void Clear() { m_messages.clear(); }

    bool HasErrors() const;
    bool HasWarnings() const;
    bool HasMessages() const { return !m_messages.empty(); }

    Messages::const_iterator begin() const { return m_messages.begin(); }
    Messages::const_iterator end() const { return m_messages.end(); }
    std::size_t size() const { return m_messages.size(); }

private:
    Messages m_messages;
};
