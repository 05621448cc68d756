#pragma once

#include "ui/CProperty.h"

#include <cstdint>
#include <vector>

class CXmlArchive;

// A list of doubles, edited in a dialog and kept in the settings as the XML
// element "FloatListProperty". It never tells listeners.
class CFloatListProperty : public CProperty {
public:
    CFloatListProperty(std::wstring name, std::wstring description, bool readOnly);

    bool GetAt(std::int32_t index, double& value) const;
    const std::vector<double>& GetValues() const { return m_values; }
    void SetValues(std::vector<double> values);

    void Save(CXmlArchive& archive) const;
    // A missing element counts one archive error and leaves the list empty.
    void Load(CXmlArchive& archive);

    std::wstring GetCopyText() const override;
    void DrawValue(plat::DC& dc, const RECT& cell) const override;
    bool AcceptsChar(UINT ch) const override;
    void OnChar(plat::Wnd& grid, plat::Font* font, RECT cell, UINT ch) override;
    void OnClick(plat::Wnd& grid, plat::Font* font, RECT cell, POINT point) override;
    void CopyValueFrom(const CProperty& other) override;
    bool EqualsValue(const CProperty& other) const override;
    std::unique_ptr<CProperty> Clone() const override;

private:
    void Edit(plat::Wnd& grid);

    std::vector<double> m_values;
};
