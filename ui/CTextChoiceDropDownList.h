/*
 * Declares the text drop-down; it keeps references to the choice and the text provider, which must
 * outlive it.
 */
#pragma once

#include "ui/CChoiceDropDownList.h"

class IChoiceProperty;
class ITextProvider;

// The drop-down list of an item whose entries are texts.
class CTextChoiceDropDownList : public CChoiceDropDownList {
public:
    CTextChoiceDropDownList(IChoiceProperty& choice, const ITextProvider& texts);

protected:
    std::vector<Entry> BuildEntries() const override;
    void DrawEntry(plat::DC& dc, const RECT& rect, const Entry& entry, bool selected) const override;
    void Choose(std::int32_t data) override;

private:
    IChoiceProperty& m_choice;
    const ITextProvider& m_texts;
};
