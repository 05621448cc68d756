#pragma once

#include "core/WinTypes.h"

#include <string>

// The face that a text-edited item shows to the in-place editor: it vets
// typed characters and parses the final text.
class IInPlaceEditInputFilter {
public:
    virtual void CommitText(std::wstring text) = 0;
    virtual bool AcceptsChar(UINT ch) const = 0;

protected:
    ~IInPlaceEditInputFilter() = default;
};
