#pragma once

#include <cstdint>
#include <string>

// The entries of a text drop-down list.
class ITextProvider {
public:
    virtual std::int32_t GetCount() const = 0;
    virtual std::wstring GetText(std::int32_t index) const = 0;

protected:
    ~ITextProvider() = default;
};
