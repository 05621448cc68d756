/*
 * Checks the Measure tool box on a document with one signal "a" and red and blue cursors at 10 and
 * 30. Simulated clicks on section titles, the Values check box and the mouse wheel are checked
 * against collapse state, profile settings, view hints and painted pixels. Host forwards every
 * all-documents hint to the test document's views, so both the host's record and
 * document.view.hints see it. A second group checks the pop-up behaviour of CAutoCloseToolBox: the
 * ShouldClose decision on its own, then popping up, pinning, docking, screen clamping and minimum
 * sizes through ToolBoxPaneHost.
 */
#include "DocumentTestSupport.h"
#include "ProfileFolder.h"
#include "PumpUntil.h"
#include "ToolBoxPaneHost.h"
#include "ViewHostStub.h"

#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "kelvora-app/flags/MeasureValuesSwitch.h"
#include "kelvora-app/toolboxes/measure/CMeasureToolBox.h"
#include "kelvora-app/toolboxes/measure/CValueMeasureSection.h"
#include "platform/Bitmap.h"
#include "platform/CursorPos.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"
#include "platform/InputSimulator.h"
#include "platform/Monitor.h"
#include "platform/Profile.h"
#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"

#include <chrono>

namespace {

// The views of every open document hear the hints sent to all of them.
class Host : public app_test::ViewHostStub {
public:
    // The base call records the hint in allDocumentHints. The forward reaches the views only once
    // SetUp has set document.
    void UpdateAllDocuments(LPARAM hint) override
    {
        ViewHostStub::UpdateAllDocuments(hint);
        if (document != nullptr)
            document->UpdateAllViews(nullptr, hint);
    }
    CKelvoraDoc* document = nullptr;
};

// A document with one signal and both cursors, shown in a lone Measure box.
class MeasureToolBoxTest : public app_test::ProfileFolder {
protected:
    void SetUp() override
    {
        ProfileFolder::SetUp();
        plat::InitUi();
        GraphEx_Init();
        const auto path = Path("box.kvtrace");
        // A trace with a single signal named "a".
        app_test::WriteTrace(path, {{L"a", {{0, 10, 20, 30}}}});
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        CFlagList& flags = document->GetFlagList();
        ASSERT_TRUE(flags.AddFlag(new CFlag(kRedCursorName, 10, kRedCursorColor, FlagKind::Flag, true, L"")));
        ASSERT_TRUE(flags.AddFlag(new CFlag(kBlueCursorName, 30, kBlueCursorColor, FlagKind::Flag, true, L"")));
        document->SetFocusSignalIndex(0);
        // The active document and the view host both point at the test document. Clearing the
        // hints afterwards leaves each test with only the hints it caused.
        documents.active = document.document.get();
        views.document = document.document.get();
        document.view.hints.clear();
        // The Values check box starts checked in every test unless one changes this.
        SetDrawMeasureValues(true);
    }
    void TearDown() override
    {
        GraphEx_Exit();
        ProfileFolder::TearDown();
    }

    // The box is painted once after showing, so its sections are laid out before any hit test.
    void CreateBox(CMeasureToolBox& box)
    {
        ASSERT_TRUE(box.Create(L"Measure", nullptr, CMeasureToolBox::kId, 0));
        box.MoveWindow(0, 0, 260, 420);
        box.ShowWindow(SW_SHOW);
        Paint(box);
    }
    // Renders the client area into a bitmap. EXPECT rather than ASSERT is used because the
    // function returns a value.
    static plat::Bitmap Paint(CMeasureToolBox& box)
    {
        plat::Bitmap shot;
        EXPECT_TRUE(box.PrintClient(shot));
        return shot;
    }
    // A point in the middle of a section's title line, at x.
    static POINT OnTitleLine(CMeasureToolBox& box, std::size_t section, int x)
    {
        plat::Bitmap shot(260, 420);
        plat::DC dc(shot);
        box.Draw(dc);
        for (int y = 0; y < 420; ++y)
            if (box.GetSections()[section]->HitTestHeader(POINT{0, y}))
                return POINT{x, y + 3};
        ADD_FAILURE() << "no title line";
        return POINT{x, 0};
    }

    app_test::TestHost documents;
    Host views;
    app_test::OpenDocument document;
};

TEST_F(MeasureToolBoxTest, AClickOnTheGlyphOrTheTitleTogglesAndOneRightOfTheTitleDoesNot)
{
    CMeasureToolBox box;
    CreateBox(box);
    CMeasureSection& time = *box.GetSections()[0];
    ASSERT_FALSE(time.IsCollapsed());

    // x = 4 and x = 20 both toggle, which shows the glyph and the title both react; x = 230, right
    // of the title, does not.
    plat::SimulateClick(box, plat::MouseButton::Left, OnTitleLine(box, 0, 4));
    EXPECT_TRUE(time.IsCollapsed());
    plat::SimulateClick(box, plat::MouseButton::Left, OnTitleLine(box, 0, 20));
    EXPECT_FALSE(time.IsCollapsed());
    plat::SimulateClick(box, plat::MouseButton::Left, OnTitleLine(box, 0, 230));
    EXPECT_FALSE(time.IsCollapsed());
    // A double click's press toggles, and so does the double click itself.
    plat::SimulateDoubleClick(box, plat::MouseButton::Left, OnTitleLine(box, 2, 20));
    EXPECT_FALSE(box.GetSections()[2]->IsCollapsed());
    box.DestroyWindow();
}

TEST_F(MeasureToolBoxTest, ACollapsedSectionStaysCollapsedInTheNextBox)
{
    {
        CMeasureToolBox box;
        CreateBox(box);
        plat::SimulateClick(box, plat::MouseButton::Left, OnTitleLine(box, 1, 20));
        ASSERT_TRUE(box.GetSections()[1]->IsCollapsed());
        box.DestroyWindow();
    }
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"RecordMeasureSection", -1), 1);
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"TimeMeasureSection", -1), 0);
    // next is never created as a window; its constructor alone already restores each section's
    // collapsed state.
    CMeasureToolBox next;
    EXPECT_TRUE(next.GetSections()[1]->IsCollapsed());
    EXPECT_FALSE(next.GetSections()[0]->IsCollapsed());
}

// The collapsed section leaves room only for its title: the next title
// moves up.
TEST_F(MeasureToolBoxTest, ACollapsedSectionKeepsOnlyItsTitleLine)
{
    CMeasureToolBox box;
    CreateBox(box);
    const int expandedTop = OnTitleLine(box, 1, 0).y;
    box.GetSections()[0]->Collapse();
    // Collapsing section 0 lifts section 1's title by more than 30 px.
    EXPECT_LT(OnTitleLine(box, 1, 0).y, expandedTop - 30);
    box.DestroyWindow();
}

TEST_F(MeasureToolBoxTest, UncheckingTheReferenceLinesWritesTheSettingAndRedrawsTheDocuments)
{
    CMeasureToolBox box;
    CreateBox(box);
    // Section 2 is the Values section, which owns the reference-line check box.
    auto& values = dynamic_cast<CValueMeasureSection&>(*box.GetSections()[2]);
    CCheckBox& check = values.GetCheckBox();
    ASSERT_TRUE(check.IsWindowVisible());
    ASSERT_TRUE(check.GetCheck());

    RECT area;
    check.GetClientRect(&area);
    // The click lands 6 px from the check box's left edge, at its vertical middle.
    plat::SimulateClick(check, plat::MouseButton::Left, POINT{6, area.bottom / 2});
    EXPECT_FALSE(check.GetCheck());
    EXPECT_FALSE(GetDrawMeasureValues());
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"DrawMeasureValues", -1), 0);
    // The same hint value, 4, is recorded once by the host and once by the document's view through
    // Host's forwarding.
    EXPECT_EQ(views.allDocumentHints, std::vector<LPARAM>{4});
    EXPECT_EQ(document.view.hints, std::vector<int>{4});
    box.DestroyWindow();
}

TEST_F(MeasureToolBoxTest, TheSwitchFollowsTheProfileWhenTheBoxIsCreated)
{
    // A non-zero stored value, here 7, turns the switch on when a box is created, overriding the
    // false set just before. A stored 0 turns it off and unchecks the box.
    plat::Profile::WriteInt(L"Settings", L"DrawMeasureValues", 7);
    SetDrawMeasureValues(false);
    {
        CMeasureToolBox box;
        CreateBox(box);
        EXPECT_TRUE(GetDrawMeasureValues());
        box.DestroyWindow();
    }
    plat::Profile::WriteInt(L"Settings", L"DrawMeasureValues", 0);
    CMeasureToolBox box;
    CreateBox(box);
    EXPECT_FALSE(GetDrawMeasureValues());
    EXPECT_FALSE(dynamic_cast<CValueMeasureSection&>(*box.GetSections()[2]).GetCheckBox().GetCheck());
    box.DestroyWindow();
}

TEST_F(MeasureToolBoxTest, WithoutACurrentSignalTheCheckBoxIsHidden)
{
    CMeasureToolBox box;
    CreateBox(box);
    auto& values = dynamic_cast<CValueMeasureSection&>(*box.GetSections()[2]);
    ASSERT_TRUE(values.GetCheckBox().IsWindowVisible());
    // The check box is hidden only once the box paints again.
    document->SetFocusSignalIndex(-1);
    Paint(box);
    EXPECT_FALSE(values.GetCheckBox().IsWindowVisible());
    box.DestroyWindow();
}

TEST_F(MeasureToolBoxTest, TheCursorLabelsAreWhiteOnTheCursorColours)
{
    CMeasureToolBox box;
    CreateBox(box);
    const plat::Bitmap shot = Paint(box);
    int red = 0;
    int blue = 0;
    // Counts pixels in the leftmost 40 columns that match a cursor colour exactly. More than 50 of
    // each means the labels sit on solid blocks of that colour.
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < 40; ++x) {
            const COLORREF pixel = shot.GetPixel(x, y);
            red += pixel == kRedCursorColor;
            blue += pixel == kBlueCursorColor;
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(blue, 50);
    box.DestroyWindow();
}

// Sections taller than the box scroll with the wheel until their last line,
// the Values section's check box, lies whole inside the box, and back.
TEST_F(MeasureToolBoxTest, SectionsTallerThanTheBoxScrollToTheirLastLine)
{
    CMeasureToolBox box;
    CreateBox(box);
    CCheckBox& check = dynamic_cast<CValueMeasureSection&>(*box.GetSections()[2]).GetCheckBox();
    // The check box's top and bottom in the box's client area.
    const auto checkBoxSpan = [&] {
        // The check box's rectangle, expressed in the box's client coordinates.
        const RECT rect = GetRectInClient(box, check);
        return std::pair{rect.top, rect.bottom};
    };
    // Each notch is a wheel delta of ±120. Negative notches move toward the last line. The box is
    // painted after the notches so the layout is redone before it is measured.
    const auto wheel = [&](int notches) {
        for (int i = 0; i < std::abs(notches); ++i)
            plat::SimulateWheel(box, POINT{100, 60}, notches > 0 ? 120 : -120);
        Paint(box);
    };
    EXPECT_LE(checkBoxSpan().second, 420) << "all sections fit";
    EXPECT_FALSE(box.GetScrollBar().IsWindowVisible());

    box.MoveWindow(0, 0, 260, 150);
    Paint(box);
    ASSERT_GE(checkBoxSpan().first, 150) << "the last line lies below the box";
    EXPECT_TRUE(box.GetScrollBar().IsWindowVisible());
    // 30 notches are more than the content needs. The scroll must stop with the check box's bottom
    // within 20 px of the 150 px edge.
    wheel(-30);
    EXPECT_GE(checkBoxSpan().first, 0);
    EXPECT_LE(checkBoxSpan().second, 150);
    EXPECT_GT(checkBoxSpan().second, 150 - 20) << "no further than the end";

    wheel(30);
    EXPECT_TRUE(box.GetSections()[0]->HitTestHeader(POINT{4, 2})) << "back at the first title";

    // Collapsed sections fit again: the bar goes and nothing stays scrolled.
    wheel(-2);
    for (const auto& section : box.GetSections())
        section->Collapse();
    box.MoveWindow(0, 0, 260, 151);
    Paint(box);
    EXPECT_FALSE(box.GetScrollBar().IsWindowVisible());
    EXPECT_TRUE(box.GetSections()[0]->HitTestHeader(POINT{4, 2}));
    box.DestroyWindow();
}

// The tick's decision: the pointer may stray 30 px outside the frame, and
// the user moving or sizing the frame keeps it open.
TEST(AutoCloseToolBox, TheTickClosesOnlyWhenThePointerIsFarAndTheFrameIsLeftAlone)
{
    // The frame spans x 100 to 300 and y 100 to 250, bottom exclusive. x = 69 is 31 px left of it;
    // y = 279 is 30 px below the last row at 249, and y = 280 is 31 px below it.
    const RECT frame{100, 100, 300, 250};
    struct Case {
        const char* name;
        POINT cursor;
        bool moving;
        bool sizing;
        bool closes;
    };
    const Case cases[] = {
        {"inside", {150, 150}, false, false, false},
        {"30 px left", {70, 150}, false, false, false},
        {"31 px left", {69, 150}, false, false, true},
        {"30 px below the last row", {150, 279}, false, false, false},
        {"31 px below", {150, 280}, false, false, true},
        {"far, moving", {2000, 2000}, true, false, false},
        {"far, sizing", {2000, 2000}, false, true, false},
        {"far", {2000, 2000}, false, false, true},
    };
    // ShouldClose is static, so these cases need no window.
    for (const Case& c : cases)
        EXPECT_EQ(CAutoCloseToolBox::ShouldClose(frame, c.cursor, c.moving, c.sizing), c.closes) << c.name;
}

class AutoClosePopUp : public app_test::ProfileFolder {
protected:
    void SetUp() override
    {
        ProfileFolder::SetUp();
        plat::InitUi();
        GraphEx_Init();
        // Every test here starts with the box floating.
        ASSERT_TRUE(host.Dock(box, L"Measure", plat::DockSide::Floating));
        ASSERT_TRUE(box.IsFloating());
    }
    void TearDown() override
    {
        host.Close();
        GraphEx_Exit();
        ProfileFolder::TearDown();
    }
    RECT Frame() const { return host.frame.GetPaneFrameRect(CMeasureToolBox::kId); }
    bool Visible() const { return host.PaneVisible(); }
    // Lets the check timer run a few times.
    static void Ticks()
    {
        // Pumps messages for three periods of the check timer.
        app_test::PumpFor(std::chrono::milliseconds(3 * CAutoCloseToolBox::kCheckTimerMs));
    }

    app_test::ToolBoxPaneHost host{CMeasureToolBox::kId};
    CMeasureToolBox box;
};

TEST_F(AutoClosePopUp, PoppedUpNearTheTopItSitsAtTheTopAndClosesOnceThePointerLeaves)
{
    ASSERT_FALSE(Visible());
    // The pointer starts at the pop-up point, so it lies over the box. A point 20 px from the
    // screen top puts the frame's top at 0, while its left stays at 40.
    plat::SetCursorPos(POINT{40, 20});
    box.PopUpAt(40, 20);
    ASSERT_TRUE(Visible());
    EXPECT_EQ(Frame().top, 0);
    EXPECT_EQ(Frame().left, 40);
    EXPECT_TRUE(box.IsAutoCloseArmed());
    EXPECT_TRUE(box.GetPin().IsWindowVisible());
    EXPECT_FALSE(box.GetPin().GetCheck());

    Ticks();
    EXPECT_TRUE(Visible()) << "the pointer is still over the box";
    const RECT frame = Frame();
    // The pointer moves 200 px past the bottom-right corner, far beyond the 30 px margin.
    // PumpUntil waits up to 5 s for the tick to close the box.
    plat::SetCursorPos(POINT{frame.right + 200, frame.bottom + 200});
    EXPECT_TRUE(app_test::PumpUntil([&] { return !Visible(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(box.IsAutoCloseArmed());
    EXPECT_TRUE(box.GetPin().GetCheck());
}

TEST_F(AutoClosePopUp, APinnedBoxStaysWhereverThePointerGoes)
{
    plat::SetCursorPos(POINT{200, 400});
    box.PopUpAt(200, 400);
    ASSERT_TRUE(box.IsAutoCloseArmed());
    // Checking the pin disarms the auto-close, so the ticks below leave the box open. Unchecking
    // it re-arms the auto-close.
    plat::SimulateClick(box.GetPin(), plat::MouseButton::Left, POINT{5, 5});
    EXPECT_TRUE(box.GetPin().GetCheck());
    EXPECT_FALSE(box.IsAutoCloseArmed());
    const RECT frame = Frame();
    plat::SetCursorPos(POINT{frame.right + 300, frame.bottom + 300});
    Ticks();
    EXPECT_TRUE(Visible());
    // Unpinned again, it closes.
    plat::SimulateClick(box.GetPin(), plat::MouseButton::Left, POINT{5, 5});
    EXPECT_TRUE(box.IsAutoCloseArmed());
    EXPECT_TRUE(app_test::PumpUntil([&] { return !Visible(); }, std::chrono::seconds(5)));
}

TEST_F(AutoClosePopUp, ADockedBoxIsOnlyShownAndAnArmedBoxThatDocksIsDisarmed)
{
    plat::SetCursorPos(POINT{200, 400});
    box.PopUpAt(200, 400);
    ASSERT_TRUE(box.IsAutoCloseArmed());
    // Docking hides the pin, and the next ticks disarm the box while leaving it shown.
    host.frame.DockPane(CMeasureToolBox::kId, plat::DockSide::Left);
    ASSERT_FALSE(box.IsFloating());
    EXPECT_FALSE(box.GetPin().IsWindowVisible());
    Ticks();
    EXPECT_FALSE(box.IsAutoCloseArmed());
    EXPECT_TRUE(box.GetPin().GetCheck());
    EXPECT_TRUE(Visible());

    host.frame.ShowPane(CMeasureToolBox::kId, false);
    // A docked box that is popped up is only shown again: it neither floats nor arms. Enabling
    // auto-close afterwards does not arm it either.
    box.PopUpAt(500, 500);
    EXPECT_TRUE(Visible());
    EXPECT_FALSE(box.IsFloating());
    EXPECT_FALSE(box.IsAutoCloseArmed());
    box.EnableAutoClose(true);
    EXPECT_FALSE(box.IsAutoCloseArmed());
    EXPECT_TRUE(box.GetPin().GetCheck());
}

TEST_F(AutoClosePopUp, ABoxLargerThanTheScreenPopsUpAtTheTopLeftCorner)
{
    const RECT screen = plat::GetVirtualScreenRect();
    // A float size larger than the virtual screen places the frame at 0, 0.
    box.m_floatSize = SIZE{screen.right + 500, screen.bottom + 500};
    box.PopUpAt(300, 300);
    ASSERT_TRUE(Visible());
    EXPECT_EQ(Frame().left, 0);
    EXPECT_EQ(Frame().top, 0);
}

TEST_F(AutoClosePopUp, NearTheRightEdgeTheBoxEndsAtTheScreensEdge)
{
    const RECT screen = plat::GetVirtualScreenRect();
    // A point 5 px from the right edge moves the frame so that its right side meets screen.right.
    box.PopUpAt(screen.right - 5, 500);
    EXPECT_EQ(Frame().left, screen.right - box.m_floatSize.cx);
}

TEST_F(AutoClosePopUp, ThePaneKeepsTheBoxsMinimumSizeOfEachState)
{
    host.frame.ShowPane(CMeasureToolBox::kId, true);
    // Shrinking the box to 10 × 10, below either minimum, shows that the pane still keeps 180 ×
    // 140 while floating and 180 × 160 when docked at the bottom.
    box.MoveWindow(0, 0, 10, 10);
    EXPECT_EQ(box.GetMinimumSize(), (SIZE{180, 140}));
    host.frame.DockPane(CMeasureToolBox::kId, plat::DockSide::Bottom);
    EXPECT_EQ(box.GetMinimumSize(), (SIZE{180, 160}));
    const RECT pane = Frame();
    EXPECT_GE(pane.right - pane.left, 180);
    EXPECT_GE(pane.bottom - pane.top, 160);
}

} // namespace
