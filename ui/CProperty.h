#pragma once
// One named, typed value of an object's settings, edited in the property grid.
// The model is portable: drawing and editing reach the window system only
// through the platform layer's opaque types.

#include "core/WinTypes.h"

#include <memory>
#include <set>
#include <string>

namespace plat {
class DC;
class Font;
class Wnd;
}

class IPropertyChangeListener;

class CProperty {
public:
    // GetCopyText answers this when the item has no text the user can copy.
    static const wchar_t* const NoCopyText;

    CProperty(std::wstring name, std::wstring description, bool readOnly);
    virtual ~CProperty();
    CProperty(const CProperty&) = delete;
    CProperty& operator=(const CProperty&) = delete;

    virtual std::wstring GetCopyText() const;
    // The grid saves the DC state around the call.
    virtual void DrawValue(plat::DC& dc, const RECT& cell) const = 0;
    // Whether a character typed on the selected row starts editing.
    virtual bool AcceptsChar(UINT ch) const = 0;
    // Start editing (or act at once). The cell is in grid client coordinates;
    // the click point is relative to the cell's top-left corner.
    virtual void OnChar(plat::Wnd& grid, plat::Font* font, RECT cell, UINT ch) = 0;
    virtual void OnClick(plat::Wnd& grid, plat::Font* font, RECT cell, POINT point) = 0;
    // Value only; the kinds that notify tell their listeners here.
    virtual void CopyValueFrom(const CProperty& other) = 0;
    virtual bool EqualsValue(const CProperty& other) const = 0;
    // Same kind and value, empty name and description, editable.
    virtual std::unique_ptr<CProperty> Clone() const = 0;

    void AddListener(IPropertyChangeListener* listener);
    void NotifyListeners(const void* oldValue);

    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetDescription() const { return m_description; }
    bool IsReadOnly() const { return m_readOnly; }
    bool IsValueValid() const { return m_valueValid; }
    bool IsOwnedByGroup() const { return m_ownedByGroup; }
    void SetName(std::wstring name) { m_name = std::move(name); }
    void SetDescription(std::wstring description) { m_description = std::move(description); }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void SetOwnedByGroup(bool owned) { m_ownedByGroup = owned; }

    // Clone plus name, description, value-valid and read-only.
    std::unique_ptr<CProperty> Duplicate() const;
    bool HasSameValue(const CProperty& other) const;
    // Skips read-only targets, invalid sources and other kinds.
    void ApplyValueFrom(const CProperty& source);

protected:
    // Intersection marks clones whose sources disagree.
    friend class CPropertyGroup;
    void SetValueValid(bool valid) { m_valueValid = valid; }
    bool IsSameKind(const CProperty& other) const;

private:
    std::wstring m_name;
    std::wstring m_description;
    bool m_valueValid = true;
    bool m_readOnly;
    std::set<IPropertyChangeListener*> m_listeners;
    bool m_ownedByGroup = true;
};
