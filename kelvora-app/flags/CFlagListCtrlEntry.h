#pragma once
// A row of the flag list: a flag or a group, shown, sorted and edited alike.

#include "core/WinTypes.h"
#include "kelvora-app/flags/FlagKind.h"

#include <cstdint>
#include <string>

class CFlag;
class CFlagGroup;

class CFlagListCtrlEntry {
public:
    virtual ~CFlagListCtrlEntry() = default;

    virtual bool IsGroup() const = 0;
    virtual void SetName(const std::wstring& name) = 0;
    virtual void SetColor(COLORREF colour) = 0;
    virtual void SetVisible(bool visible) = 0;
    // The name shown: the stored one, or the default text of the kind.
    virtual std::wstring GetName() const = 0;
    virtual std::int64_t GetTime() const = 0;
    // kNoColor when there is no single colour.
    virtual COLORREF GetColor() const = 0;
    virtual bool IsVisible() const = 0;
    virtual FlagKind GetKind() const = 0;
    // A flag's group (or null); a group answers itself.
    virtual CFlagGroup* GetGroup() const = 0;

    const std::wstring& GetDescription() const { return m_description; }
    void SetDescription(const std::wstring& description) { m_description = description; }
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }

    static constexpr COLORREF kNoColor = static_cast<COLORREF>(-1);

protected:
    CFlagListCtrlEntry() = default;
    CFlagListCtrlEntry(const CFlagListCtrlEntry&) = default;
    CFlagListCtrlEntry& operator=(const CFlagListCtrlEntry&) = default;

private:
    std::wstring m_description;
    bool m_selected = false;
};

CFlag* AsFlag(CFlagListCtrlEntry* entry);
CFlagGroup* AsGroup(CFlagListCtrlEntry* entry);
