#pragma once

class CProperty;

// Told of every committed change of an item that notifies. The old value
// points at a copy of the value before the change, typed by the item's kind
// (byte, COLORREF, double, absl::int128, or a signed 32-bit index); the new
// value is read from the property itself.
class IPropertyChangeListener {
public:
    virtual void OnPropertyChanged(CProperty* property, const void* oldValue) = 0;

protected:
    ~IPropertyChangeListener() = default;
};
