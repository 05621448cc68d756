#pragma once

#include "ui/CProperty.h"
#include "ui/IInPlaceEditInputFilter.h"

#include <absl/numeric/int128.h>

#include <cstdint>

// A signed 128-bit integer, edited as decimal text of at most 38 characters
// (which cannot overflow).
class CIntProperty : public CProperty, public IInPlaceEditInputFilter {
public:
    static constexpr int MaxTextLength = 38;

    CIntProperty(std::wstring name, std::wstring description, std::int64_t value, bool readOnly);

    // The low 64 bits.
    std::int64_t GetValue() const;
    absl::int128 GetValue128() const { return m_value; }
    void SetValue(std::int64_t value);
    bool Clamp(std::int64_t min, std::int64_t max);

    std::wstring GetCopyText() const override;
    void DrawValue(plat::DC& dc, const RECT& cell) const override;
    bool AcceptsChar(UINT ch) const override;
    void OnChar(plat::Wnd& grid, plat::Font* font, RECT cell, UINT ch) override;
    void OnClick(plat::Wnd& grid, plat::Font* font, RECT cell, POINT point) override;
    void CopyValueFrom(const CProperty& other) override;
    bool EqualsValue(const CProperty& other) const override;
    std::unique_ptr<CProperty> Clone() const override;

    void CommitText(std::wstring text) override;

private:
    // Digits with one leading minus; blanks are skipped and the first other
    // character ends the number ("5-3" gives 5, "00-5" gives -5). Only for
    // texts of at most MaxTextLength characters.
    static absl::int128 ParseText(const std::wstring& text);
    std::wstring TextForm() const;
    void Store(absl::int128 value);

    absl::int128 m_value;
};
