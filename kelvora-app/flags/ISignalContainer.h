#pragma once
// Resolves the link id text a record stored for a signal ("0000002a 01 0003")
// to the document's signal object.

#include <string>

class CSignal;

class ISignalContainer {
public:
    virtual CSignal* GetSignalByLinkId(const std::wstring& linkId) = 0;

protected:
    ~ISignalContainer() = default;
};
