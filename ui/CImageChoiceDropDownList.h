#pragma once

#include "ui/CChoiceDropDownList.h"
#include "ui/CImageChoiceProperty.h"

#include <memory>
#include <set>

// The drop-down list of an image choice: one row per image that is not
// excluded, each as high as its image.
class CImageChoiceDropDownList : public CChoiceDropDownList {
public:
    CImageChoiceDropDownList(CImageChoiceProperty& item, std::shared_ptr<CImageChoiceProperty::Images> images,
                             const std::set<std::int32_t>& excluded);

protected:
    std::vector<Entry> BuildEntries() const override;
    void DrawEntry(plat::DC& dc, const RECT& rect, const Entry& entry, bool selected) const override;
    void Choose(std::int32_t data) override;

private:
    CImageChoiceProperty& m_item;
    std::shared_ptr<CImageChoiceProperty::Images> m_images;
    std::set<std::int32_t> m_excluded;
};
