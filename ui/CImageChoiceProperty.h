#pragma once

#include "ui/CProperty.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class CGdiPlusBitmap;

// One of a set of pictures (line or marker styles), picked from an image
// drop-down list. The pictures are shared by every item that holds them;
// the last item to go deletes them.
class CImageChoiceProperty : public CProperty {
public:
    using Images = std::vector<CGdiPlusBitmap*>;

    CImageChoiceProperty(std::wstring name, std::wstring description, std::int32_t index, bool readOnly);
    ~CImageChoiceProperty() override;

    void SetImages(std::shared_ptr<Images> images);
    const std::shared_ptr<Images>& GetImages() const { return m_images; }
    // Images left out of the drop-down list; the index may still name them.
    void SetExcludedIndices(const std::set<std::int32_t>& excluded);
    const std::set<std::int32_t>& GetExcludedIndices() const { return m_excluded; }
    std::int32_t GetSelectedIndex() const { return m_index; }
    // Clamped to the images when there are any; notifies.
    void SetSelectedIndex(std::int32_t index);

    void DrawValue(plat::DC& dc, const RECT& cell) const override;
    bool AcceptsChar(UINT ch) const override;
    void OnChar(plat::Wnd& grid, plat::Font* font, RECT cell, UINT ch) override;
    void OnClick(plat::Wnd& grid, plat::Font* font, RECT cell, POINT point) override;
    void CopyValueFrom(const CProperty& other) override;
    bool EqualsValue(const CProperty& other) const override;
    std::unique_ptr<CProperty> Clone() const override;

private:
    void OpenList(plat::Wnd& grid, const RECT& cell, std::int32_t preselect, bool openedByPress);

    std::int32_t m_index;
    std::shared_ptr<Images> m_images;
    std::set<std::int32_t> m_excluded;
};
