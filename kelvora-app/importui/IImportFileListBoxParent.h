#pragma once
// What the import file list asks of the dialog that holds it.

class IImportFileListBoxParent {
public:
    virtual ~IImportFileListBoxParent() = default;
    // The selection or the rows changed.
    virtual void OnFileListChanged() = 0;
    // The row button was clicked: the selected file's settings; the modal
    // result (2 = cancelled), or 0 when nothing was shown.
    virtual int ShowFileSettings() = 0;
};
