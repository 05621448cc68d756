/*
 * Builds a dialog's windows from a CDialogTemplate. Prepare creates the layout's font and measures
 * the base units that ToPixels uses to scale dialog units: x and width by a quarter of the
 * horizontal unit, y and height by an eighth of the vertical one. PlaceItems turns items into
 * pixel rectangles and widens short text items whose text would be cut. CreateControls and
 * PaintDecorations both call PlaceItems, so windows and etched lines get the same rectangles.
 * Controls live in m_controls in layout order, which FocusNextControl walks and DestroyControls
 * (also run by the destructor) tears down. Until Prepare runs, the base units stay at 6 by 13.
 */
#include "ui/CDialogLayout.h"

#include "ui/CCheckBox.h"
#include "ui/CCheckListBox.h"
#include "ui/CCheckboxTreeCtrl.h"
#include "ui/CComboBox.h"
#include "ui/CDialogButton.h"
#include "ui/CDialogListBox.h"
#include "ui/CLineEdit.h"
#include "ui/CProgressCtrl.h"
#include "ui/CGroupBox.h"
#include "ui/CStaticCtrl.h"
#include "ui/CTreeCtrl.h"
#include "ui/ControlHelpers.h"
#include "platform/DC.h"
#include "platform/HtmlView.h"
#include "platform/SystemColors.h"

#include <algorithm>

CDialogLayout::CDialogLayout() = default;

CDialogLayout::~CDialogLayout()
{
    DestroyControls();
}

void CDialogLayout::Prepare(const CDialogTemplate& layout)
{
    // CreatePointFont takes tenths of a point, so an 8-point template asks for 80.
    m_font.CreatePointFont(layout.GetPointSize() * 10, layout.GetFaceName());
    const plat::TEXTMETRICW metrics = GetFontMetrics(m_font);
    // The horizontal unit is the rounded mean width of the 52 Latin letters,
    // not the font's own average: that one counts narrow glyphs such as
    // spaces and digits in, so labels laid out in dialog units were cut.
    const SIZE letters = GetTextExtentIn(m_font, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters' width divided by 26 is twice the mean letter width, and (n + 1) / 2 rounds
    // it half up. For example, 312 px gives 312 / 26 = 12, and (12 + 1) / 2 = 6. Both units are at
    // least 1, so a zero measurement cannot make every rectangle empty.
    m_baseUnits = {std::max((letters.cx / 26 + 1) / 2, 1), std::max(metrics.tmHeight, 1)};
}

RECT CDialogLayout::ToPixels(int x, int y, int width, int height) const
{
    // Each value is truncated on its own, so the right edge is left plus scaled width rather than
    // scaled (x + width). With cx 6, x 10 and width 3, left is 15 and right is 15 + 4 = 19.
    const int left = x * m_baseUnits.cx / 4;
    const int top = y * m_baseUnits.cy / 8;
    return {left, top, left + width * m_baseUnits.cx / 4, top + height * m_baseUnits.cy / 8};
}

SIZE CDialogLayout::GetPixelSize(const CDialogTemplate& layout) const
{
    const RECT rect = ToPixels(0, 0, layout.GetSize().cx, layout.GetSize().cy);
    return {rect.Width(), rect.Height()};
}

namespace {

bool IsTextItem(DialogControlKind kind)
{
    return kind == DialogControlKind::Static || kind == DialogControlKind::CheckBox ||
           kind == DialogControlKind::RadioButton;
}

// The width the item's text needs as it is drawn: the mnemonic marks and
// trailing blanks take no room; a button's box or circle and its gap come
// first, and a pixel more holds the fractions the measure rounds away (a
// label exactly as wide as its measured text wraps its last word).
int TextWidth(const DialogControlTemplate& item, const plat::Font& font)
{
    constexpr int kButtonMark = 13 + 4;
    std::wstring shown = item.text;
    shown.erase(std::remove(shown.begin(), shown.end(), L'&'), shown.end());
    // For an all-blank text, find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // string is erased and the width is 0.
    shown.erase(shown.find_last_not_of(L' ') + 1);
    const int mark = item.kind == DialogControlKind::Static ? 0 : kButtonMark;
    // A check box "&Yes" whose text measures 20 px needs 17 + 20 + 1 = 38 px; as a label it would
    // need 21.
    return shown.empty() ? 0 : mark + GetTextExtentIn(font, shown).cx + 1;
}

bool Overlap(int top1, int bottom1, int top2, int bottom2) { return top1 < bottom2 && top2 < bottom1; }

} // namespace

std::vector<RECT> CDialogLayout::PlaceItems(const CDialogTemplate& layout) const
{
    constexpr int kGap = 3;
    const std::vector<DialogControlTemplate>& items = layout.GetControls();
    std::vector<RECT> rects;
    // rects stays parallel to items: rects[i] is always item i, etched lines included.
    for (const DialogControlTemplate& item : items)
        rects.push_back(ToPixels(item.x, item.y, item.width, item.height));
    const int rightEdge = GetPixelSize(layout).cx;
    for (std::size_t i = 0; i < items.size(); ++i) {
        RECT& rect = rects[i];
        // Taller items hold paragraphs that wrap on purpose.
        if (!IsTextItem(items[i].kind) || rect.Height() >= 2 * m_baseUnits.cy)
            continue;
        // needed is an absolute right edge, so it compares directly with rect.right.
        const int needed = rect.left + TextWidth(items[i], m_font);
        if (needed <= rect.right)
            continue;
        // The nearest item beginning to its right in its band; an etched line
        // gives way.
        int limit = rightEdge;
        for (std::size_t k = 0; k < items.size(); ++k) {
            const RECT& other = rects[k];
            // Only items starting at or beyond the current right edge can stop the growth.
            // Extending the other item's bottom by one pixel also counts an item that ends exactly
            // where this one starts.
            if (k == i || other.left < rect.right || !Overlap(rect.top, rect.bottom, other.top, other.bottom + 1))
                continue;
            // Each real neighbour leaves kGap pixels free; etched lines are moved later instead of
            // limiting.
            if (items[k].kind != DialogControlKind::EtchedLine)
                limit = std::min<int>(limit, other.left - kGap);
        }
        // The rectangle never shrinks. With right 100, needed 140 and limit 120, the new right is
        // 120; if a neighbour forces limit below 100, the max keeps 100.
        rect.right = std::max<int>(rect.right, std::min(needed, limit));
        for (std::size_t k = 0; k < items.size(); ++k)
            if (items[k].kind == DialogControlKind::EtchedLine && rects[k].left >= rect.left &&
                Overlap(rect.top, rect.bottom, rects[k].top, rects[k].bottom + 1))
                rects[k].left = std::min<int>(rects[k].right, std::max<int>(rects[k].left, rect.right + kGap));
    }
    return rects;
}

void CDialogLayout::CreateControls(plat::Wnd& parent, const CDialogTemplate& layout)
{
    int radioGroup = 0;
    // Starting from a non-radio kind makes a leading radio button open group 1. Check boxes get
    // group 0.
    DialogControlKind previous = DialogControlKind::EtchedLine;
    const std::vector<RECT> rects = PlaceItems(layout);
    std::size_t index = 0;
    for (const DialogControlTemplate& item : layout.GetControls()) {
        // The index advances for every item, etched lines too, keeping rects aligned with the
        // controls.
        const RECT& rect = rects[index++];
        if (item.kind == DialogControlKind::RadioButton && previous != DialogControlKind::RadioButton)
            ++radioGroup;
        // previous is updated before an etched line's continue, so a line between radio buttons
        // splits them into two groups.
        previous = item.kind;
        std::unique_ptr<plat::Wnd> control;
        switch (item.kind) {
        case DialogControlKind::Edit: {
            auto edit = std::make_unique<CLineEdit>();
            edit->SetFont(&m_font);
            edit->SetBorderStyle();
            control = std::move(edit);
            break;
        }
        case DialogControlKind::Button:
        case DialogControlKind::DefaultButton:
            control = std::make_unique<CDialogButton>(item.text, item.kind == DialogControlKind::DefaultButton, &m_font);
            break;
        case DialogControlKind::ListBox:
            control = std::make_unique<CDialogListBox>(&m_font);
            break;
        case DialogControlKind::ProgressBar: control = std::make_unique<CProgressCtrl>(); break;
        case DialogControlKind::HtmlView: control = std::make_unique<plat::HtmlView>(); break;
        case DialogControlKind::Static: control = std::make_unique<CStaticCtrl>(&m_font); break;
        case DialogControlKind::GroupBox: control = std::make_unique<CGroupBox>(&m_font); break;
        case DialogControlKind::CheckBox: control = std::make_unique<CCheckBox>(0, &m_font); break;
        case DialogControlKind::RadioButton: control = std::make_unique<CCheckBox>(radioGroup, &m_font); break;
        case DialogControlKind::DropDownList: {
            auto combo = std::make_unique<CComboBox>(&m_font);
            for (const std::wstring& entry : layout.GetListItems(item.id))
                combo->AddString(entry);
            control = std::move(combo);
            break;
        }
        case DialogControlKind::TreeView: {
            auto tree = std::make_unique<CTreeCtrl>();
            tree->SetFont(&m_font);
            control = std::move(tree);
            break;
        }
        case DialogControlKind::CheckListBox: control = std::make_unique<CCheckListBox>(&m_font); break;
        case DialogControlKind::CheckboxTreeView: {
            auto tree = std::make_unique<CCheckboxTreeCtrl>();
            tree->SetFont(&m_font);
            control = std::move(tree);
            break;
        }
        case DialogControlKind::EtchedLine:
            // Etched lines get no window; PaintDecorations draws them.
            continue;
        }
        control->Create(&parent, item.id, rect);
        // This relies on the enum order: Static, GroupBox, CheckBox and RadioButton are
        // consecutive, so only these four get their text here. Buttons take their text in the
        // constructor. Reordering the enum changes which kinds are labelled.
        if (item.kind >= DialogControlKind::Static && item.kind <= DialogControlKind::RadioButton)
            control->SetWindowText(item.text);
        if (item.disabled)
            control->EnableWindow(false);
        m_controls.push_back(std::move(control));
    }
}

void CDialogLayout::FocusNextControl()
{
    const std::size_t count = m_controls.size();
    // With no focused control, current is the last one, so the search starts at index 0. With no
    // controls at all, neither loop runs.
    std::size_t current = count - 1;
    for (std::size_t i = 0; i < count; ++i) {
        if (m_controls[i].get() == plat::Wnd::GetFocus())
            current = i;
    }
    for (std::size_t step = 1; step <= count; ++step) {
        // The last step reaches the current control itself, so a sole focusable control that
        // already has the focus keeps it.
        plat::Wnd* next = m_controls[(current + step) % count].get();
        // Labels and frames take no focus.
        const bool label = dynamic_cast<CStaticCtrl*>(next) != nullptr || dynamic_cast<CGroupBox*>(next) != nullptr ||
                           dynamic_cast<CProgressCtrl*>(next) != nullptr;
        if (next->IsWindowEnabled() && !label) {
            next->SetFocus();
            return;
        }
    }
}

void CDialogLayout::DestroyControls()
{
    // Windows are destroyed first; clearing the vector then frees the objects.
    for (auto& control : m_controls)
        control->DestroyWindow();
    m_controls.clear();
}

void CDialogLayout::PaintDecorations(plat::DC& dc, const CDialogTemplate& layout) const
{
    // The rectangles are recomputed exactly as in CreateControls, so lines pushed right by a
    // widened label are drawn where they were placed.
    const std::vector<RECT> rects = PlaceItems(layout);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (layout.GetControls()[i].kind != DialogControlKind::EtchedLine)
            continue;
        const RECT& line = rects[i];
        // Each line is a one-pixel shadow row over a one-pixel highlight row at the item's top,
        // whatever the item's height.
        dc.FillSolidRect(RECT{line.left, line.top, line.right, line.top + 1}, plat::GetSysColor(COLOR_BTNSHADOW));
        dc.FillSolidRect(RECT{line.left, line.top + 1, line.right, line.top + 2}, plat::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
}
