#pragma once
// What a selection page tells the dialog that holds it.

class INamespacePageOwner {
public:
    // A check state changed: the selection summary is due.
    virtual void UpdateSelectionSummary() = 0;

protected:
    ~INamespacePageOwner() = default;
};
