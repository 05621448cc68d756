#pragma once
// What the MDF4 selection page tells its dialog while it reads the file.

class IOptionDlgProgress {
public:
    virtual void SetProgress(int percent) = 0;
    // Reading is over: the pages replace the progress bar.
    virtual void ShowPages() = 0;

protected:
    ~IOptionDlgProgress() = default;
};
