#include "DocFrameStub.h"
#include "DocumentTestSupport.h"
#include "ProfileFolder.h"
#include "SampleTrace.h"
#include "ViewHostStub.h"

#include "kelvora-app/toolboxes/CPropertyToolBox.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/Clipboard.h"
#include "platform/MessageLoop.h"
#include "platform/Profile.h"
#include "ui/CColorProperty.h"
#include "ui/CFloatProperty.h"
#include "ui/CProperty.h"
#include "ui/CPropertyGroup.h"
#include "ui/CPropertyTree.h"
#include "ui/PropertyEditing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <cstdlib>

namespace {

CFloatProperty* LineWidth(const CPropertyTree* tree)
{
    const CPropertyGroup* display = tree != nullptr ? tree->FindGroup(L"Display") : nullptr;
    return display != nullptr ? dynamic_cast<CFloatProperty*>(display->FindProperty(L"Line Width")) : nullptr;
}

CFloatProperty* LineWidth(CSignal* signal) { return LineWidth(signal->GetPropertyTree()); }

// The menu a right click opens: whether "&Copy" is enabled, and it is chosen
// when it is. A menu left open is closed so that a failure cannot hang.
struct CopyMenuDriver {
    CopyMenuDriver()
    {
        QTimer::singleShot(0, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            for (QAction* action : menu->actions())
                if (action->data().toUInt() == CPropertyToolBox::kCopyCommand) {
                    shown = true;
                    enabled = action->isEnabled();
                    if (enabled)
                        menu->setActiveAction(action);
                }
            if (enabled) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &press);
            } else {
                menu->close();
            }
        });
        QTimer::singleShot(5000, [] {
            if (QWidget* menu = QApplication::activePopupWidget())
                menu->close();
        });
    }
    bool shown = false;
    bool enabled = false;
};

class PropertyToolBoxTest : public app_test::ProfileFolder {
protected:
    void SetUp() override
    {
        ProfileFolder::SetUp();
        const auto trace = Path("sample.kvtrace");
        ASSERT_TRUE(app_test::WriteSampleTrace(trace));
        ASSERT_TRUE(document->OnOpenDocument(trace.wstring()));
        ASSERT_GE(document->GetSignals().size(), 3u);
        frame.document = document.document.get();
        host.activeFrame = &frame;
        ASSERT_TRUE(box.Create(L"Properties", nullptr, 3002, 0));
        box.MoveWindow(0, 0, 300, 400);
        box.ShowWindow(SW_SHOW);
        plat::PumpMessages();
    }
    void TearDown() override
    {
        box.DestroyWindow();
        ProfileFolder::TearDown();
    }

    std::vector<CSignal*> FirstThree() const
    {
        const auto& all = document.document->GetSignals();
        return {all[0], all[1], all[2]};
    }
    void Show(const std::vector<CSignal*>& rows)
    {
        box.SetObjects(nullptr, std::make_unique<std::vector<CSignal*>>(rows));
    }
    // Opens the in-place editor on the line width with the text typed.
    CPropertyCtrl& TypeLineWidth(const std::wstring& text)
    {
        CPropertyCtrl& grid = box.GetGrid();
        grid.SelectRow(grid.FindRow(L"Display", L"Line Width"), true);
        grid.SetFocus();
        for (wchar_t ch : text)
            grid.SendMessage(WM_CHAR, ch);
        plat::PumpMessages();
        return grid;
    }
    void Commit(CPropertyCtrl& grid)
    {
        plat::Wnd* editor = grid.GetDlgItem(InPlaceEditorId);
        ASSERT_NE(editor, nullptr);
        editor->SendMessage(WM_CHAR, L'\r');
        plat::PumpMessages();
    }
    // Where a value cell of a visible property row is, in the grid.
    POINT ValueCell(const std::wstring& group, const std::wstring& property)
    {
        CPropertyCtrl& grid = box.GetGrid();
        const int row = grid.FindRow(group, property);
        return POINT{grid.GetValueX() + 10, row * grid.GetRowHeight() - grid.GetScrollPos() + grid.GetRowHeight() / 2};
    }

    app_test::TestHost documentHost;
    app_test::OpenDocument document;
    app_test::DocFrameStub frame;
    app_test::ViewHostStub host;
    CPropertyToolBox box;
};

// A value typed into the box reaches every selected signal: one that differs
// shows as not valid, a committed one is valid in all, and a signal whose
// property is read-only keeps its own value.
TEST_F(PropertyToolBoxTest, ACommittedValueReachesEverySelectedSignal)
{
    const std::vector<CSignal*> rows = FirstThree();
    struct Case {
        std::vector<double> widths;
        int readOnly; // index of the signal whose width cannot change, or -1
        bool validBefore;
        std::vector<double> widthsAfter;
        bool validAfter;
    };
    const Case cases[] = {
        {{1, 1, 2}, -1, false, {3, 3, 3}, true},
        {{2, 2, 2}, -1, true, {3, 3, 3}, true},
        {{1, 2, 2}, 0, false, {1, 3, 3}, false},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            LineWidth(rows[i])->SetValue(c.widths[i]);
            LineWidth(rows[i])->SetReadOnly(int(i) == c.readOnly);
        }
        Show(rows);
        const CFloatProperty* shown = LineWidth(box.GetGrid().GetTree());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->IsValueValid(), c.validBefore);

        host.toolBoxUpdates.clear();
        Commit(TypeLineWidth(L"3"));
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(LineWidth(rows[i])->GetValue(), c.widthsAfter[i]) << "signal " << i;
        shown = LineWidth(box.GetGrid().GetTree());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->IsValueValid(), c.validAfter);
        EXPECT_EQ(host.toolBoxUpdates, (std::vector<unsigned>{3001, 3005}));
        EXPECT_EQ(document.view.hints.back(), 0);
    }
    for (CSignal* signal : rows)
        LineWidth(signal)->SetReadOnly(false);

    // An empty selection clears the grid and the description pane.
    box.SetObjects(nullptr, std::make_unique<std::vector<CSignal*>>());
    EXPECT_EQ(box.GetGrid().GetTree(), nullptr);
    EXPECT_EQ(box.GetGrid().GetSelectedProperty(), nullptr);
    Show(rows);
    box.SetObjects(nullptr, nullptr);
    EXPECT_EQ(box.GetGrid().GetTree(), nullptr);
}

// Without an active document nothing is applied to the rows, and the grid
// keeps the edited value.
TEST_F(PropertyToolBoxTest, ACommitWithoutADocumentKeepsTheEditedValue)
{
    const std::vector<CSignal*> rows = FirstThree();
    for (CSignal* signal : rows)
        LineWidth(signal)->SetValue(2);
    Show(rows);
    host.activeFrame = nullptr;
    const std::size_t hints = document.view.hints.size();
    Commit(TypeLineWidth(L"7"));
    for (CSignal* signal : rows)
        EXPECT_EQ(LineWidth(signal)->GetValue(), 2);
    const CFloatProperty* shown = LineWidth(box.GetGrid().GetTree());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsValueValid());
    EXPECT_EQ(shown->GetValue(), 7);
    EXPECT_TRUE(host.toolBoxUpdates.empty());
    EXPECT_EQ(document.view.hints.size(), hints);
}

// The document closing while a value is being edited clears the box: the
// editor ends without writing, and Enter afterwards touches nothing freed.
// A selection that is not empty is still dropped during an edit.
TEST_F(PropertyToolBoxTest, ClosingTheDocumentDuringAnEditClearsTheBox)
{
    Show(FirstThree());
    CPropertyCtrl& grid = TypeLineWidth(L"4");
    ASSERT_TRUE(grid.IsEditing());
    plat::Wnd* editor = grid.GetDlgItem(InPlaceEditorId);
    ASSERT_NE(editor, nullptr);

    box.SetObjects(nullptr, std::make_unique<std::vector<CSignal*>>(std::vector<CSignal*>{FirstThree()[0]}));
    EXPECT_EQ(box.GetObjects()->size(), 3u) << "dropped while editing";

    box.SetObjects(nullptr, nullptr);
    document->OnCloseDocument();
    document.document.reset();
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(box.GetObjects(), nullptr);
    EXPECT_EQ(grid.GetTree(), nullptr);
    editor->SendMessage(WM_CHAR, L'\r');
    plat::PumpMessages();
    EXPECT_EQ(grid.GetDlgItem(InPlaceEditorId), nullptr);
    grid.SendMessage(WM_CHAR, L'\r');
    EXPECT_EQ(box.GetObjects(), nullptr);
}

// A digit typed on a row opens the editor and reaches it as a posted
// message. Losing the focus before that commits, and the box replaces its
// tree with the applied values: the digit arriving afterwards finds an
// editor that has ended and reaches nothing of the old tree.
TEST_F(PropertyToolBoxTest, AKeyArrivingAfterTheCommitReplacedTheTreeTouchesNothing)
{
    const std::vector<CSignal*> rows = FirstThree();
    for (CSignal* signal : rows)
        LineWidth(signal)->SetValue(2);
    Show(rows);
    CPropertyCtrl& grid = box.GetGrid();
    grid.SelectRow(grid.FindRow(L"Display", L"Line Width"), true);
    grid.SendMessage(WM_CHAR, L'5');
    plat::Wnd* editor = grid.GetDlgItem(InPlaceEditorId);
    ASSERT_NE(editor, nullptr);
    const std::size_t hints = document.view.hints.size();
    editor->SendMessage(WM_KILLFOCUS);
    EXPECT_EQ(document.view.hints.size(), hints + 1) << "the commit reached the document";
    EXPECT_FALSE(grid.IsEditing());
    plat::PumpMessages();
    EXPECT_EQ(grid.GetDlgItem(InPlaceEditorId), nullptr);
    for (CSignal* signal : rows)
        EXPECT_EQ(LineWidth(signal)->GetValue(), 2);
}

// The description pane's height comes from the profile; the divider never
// rises above the least grid height, and 0 leaves no pane at all.
TEST_F(PropertyToolBoxTest, DescriptionHeightFromTheProfilePlacesTheDivider)
{
    RECT client;
    box.GetClientRect(&client);
    EXPECT_EQ(box.GetDivider().GetPosition(), client.Height() - 54 - CPropertyToolBox::kDividerHeight);
    struct Case {
        int stored;
        int expectedHeight;
        bool atMinimum;
    };
    for (const Case& c : {Case{0, 0, false}, Case{-40, 0, false}, Case{100000, 100000, true}, Case{120, 120, false}}) {
        plat::Profile::WriteInt(L"Bars-Toolbox3002", L"DescriptionHeight", c.stored);
        box.LoadState(L"Bars");
        EXPECT_EQ(box.GetDescriptionHeight(), c.expectedHeight) << c.stored;
        box.MoveWindow(0, 0, 300, 401);
        box.MoveWindow(0, 0, 300, 400);
        box.GetClientRect(&client);
        const int position = box.GetDivider().GetPosition();
        if (c.atMinimum) {
            EXPECT_LT(position, client.Height() / 2) << c.stored;
            EXPECT_GT(position, 20) << c.stored;
        } else {
            EXPECT_EQ(position, client.Height() - c.expectedHeight - CPropertyToolBox::kDividerHeight) << c.stored;
        }
        RECT grid;
        box.GetGrid().GetWindowRect(&grid);
        EXPECT_EQ(grid.Height(), position - 3) << c.stored;
    }
    box.SaveState(L"Saved");
    EXPECT_EQ(plat::Profile::GetInt(L"Saved-Toolbox3002", L"DescriptionHeight", -1), 120);
}

// A right click on a value offers "&Copy": it puts exactly the value's text
// on the clipboard, and is greyed where the value has no text.
TEST_F(PropertyToolBoxTest, CopyPutsTheValueTextOnTheClipboard)
{
    const std::vector<CSignal*> rows = FirstThree();
    for (CSignal* signal : rows)
        LineWidth(signal)->SetValue(3.5);
    dynamic_cast<CColorProperty*>(rows[0]->GetPropertyTree()->FindGroup(L"Display")->FindProperty(L"Line Color"))
        ->SetColor(0x0000FF);
    dynamic_cast<CColorProperty*>(rows[1]->GetPropertyTree()->FindGroup(L"Display")->FindProperty(L"Line Color"))
        ->SetColor(0x00FF00);
    Show(rows);
    plat::Clipboard::SetText(L"before");
    {
        CopyMenuDriver menu;
        const POINT cell = ValueCell(L"Display", L"Line Width");
        box.GetGrid().SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(cell.x, cell.y));
        plat::PumpMessages();
        EXPECT_TRUE(menu.shown);
        EXPECT_TRUE(menu.enabled);
    }
    EXPECT_EQ(plat::Clipboard::GetText(), std::optional<std::wstring>(L"3.5"));
    {
        CopyMenuDriver menu;
        const POINT cell = ValueCell(L"Display", L"Line Color");
        box.GetGrid().SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(cell.x, cell.y));
        plat::PumpMessages();
        EXPECT_TRUE(menu.shown);
        EXPECT_FALSE(menu.enabled) << "the colours differ";
        ASSERT_NE(box.GetGrid().GetSelectedProperty(), nullptr);
        EXPECT_EQ(box.GetGrid().GetSelectedProperty()->GetName(), L"Line Color");
        EXPECT_EQ(box.GetGrid().GetCopyText(), L"");
    }
    EXPECT_EQ(plat::Clipboard::GetText(), std::optional<std::wstring>(L"3.5"));
}

} // namespace
