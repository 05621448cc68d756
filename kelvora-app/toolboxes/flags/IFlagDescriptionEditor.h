#pragma once
// The Flag Description tool box as the flag list, the Flags tool box and
// the document windows reach it: which entry it edits, and popping it up.

class CFlagListCtrlEntry;

class IFlagDescriptionEditor {
public:
    // Places the floating box near the screen point and shows it.
    virtual void PopUpAt(int x, int y) = 0;
    // Shows and edits this entry's description; null shows none.
    virtual void SetEntry(CFlagListCtrlEntry* entry) = 0;
    virtual CFlagListCtrlEntry* GetEntry() const = 0;
    // Asked only while an entry is shown.
    virtual bool IsEntryGroup() const = 0;

protected:
    ~IFlagDescriptionEditor() = default;
};
