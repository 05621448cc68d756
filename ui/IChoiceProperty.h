#pragma once

#include <cstdint>

// An item whose value is one entry of a list, picked in a drop-down list.
class IChoiceProperty {
public:
    // Clamps to the entries, stores, makes the value valid and notifies.
    virtual void SelectIndex(std::int32_t index) = 0;

protected:
    ~IChoiceProperty() = default;
};
