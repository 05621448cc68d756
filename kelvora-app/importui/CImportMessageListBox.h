#pragma once
// The warnings and errors of one import run, one word-wrapped row per
// message with its severity icon; the rows are as tall as the longest
// message needs at the list's width. The rows point into the log; the list
// owns nothing.

#include "ui/COwnerDrawListBox.h"

class CImportMessageLog;
struct SImportMessage;
namespace plat {
class Font;
}

class CImportMessageListBox : public COwnerDrawListBox {
public:
    CImportMessageListBox();

    // The font rows are measured and drawn with; before the rows are filled.
    void SetListFont(const plat::Font* font);
    // One row per message in the log's order.
    void Fill(const CImportMessageLog& log);
    const SImportMessage* GetMessage(int index) const;

protected:
    int OnCreate() override;
    void OnSize(UINT type, int cx, int cy) override;
    void DrawItem(plat::DC& dc, int index, const RECT& rect, bool selected, bool focused) override;

private:
    // Two lines at least, more where a message wraps further at the rows' width.
    void FitRowHeight();

    const plat::Font* m_font = nullptr;
};
