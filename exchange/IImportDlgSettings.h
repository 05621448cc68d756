#pragma once
// What a running import dialog tells its filters about the run.

class IImportDlgSettings {
public:
    virtual ~IImportDlgSettings() = default;
    // 0 merges into the current document, 1 makes a new trace beside each
    // source file, 2 makes new traces in a chosen folder.
    virtual int GetTargetMode() const = 0;
};
