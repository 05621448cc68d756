#include "DocFrameStub.h"
#include "DocumentTestSupport.h"
#include "LoneToolBoxFixture.h"
#include "ViewHostStub.h"

#include "core/ResourceString.h"
#include "kelvora-app/toolboxes/signallist/CSignalItem.h"
#include "kelvora-app/toolboxes/signallist/CSignalToolBox.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/InputSimulator.h"
#include "platform/MainFrameWnd.h"
#include "platform/MessageLoop.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "signals/CSignal.h"
#include "ui/gfx/GraphEx.h"

#include <cstdlib>
#include "TestPaths.h"

namespace {

class Host : public app_test::ViewHostStub {
public:
    bool HasPropertiesToolBox() override { return true; }
    const void* GetPropertiesOwner() override { return owner; }
    void SetPropertyObjects(const void* newOwner, const std::vector<CSignal*>& signals) override
    {
        owner = newOwner;
        properties = signals;
    }

    const void* owner = nullptr;
    std::vector<CSignal*> properties;
};

// The document host lets the box go of a dying document, as the
// application's does.
class DocumentHost : public app_test::TestHost {
public:
    void OnDocumentDestroyed(CKelvoraDoc& document) override
    {
        if (box != nullptr && box->GetDocument() == &document)
            box->Sync(true, true);
    }
    CSignalToolBox* box = nullptr;
};

class SignalToolBoxTest : public app_test::LoneToolBoxFixture {
protected:
    void SetUp() override
    {
        LoneToolBoxFixture::SetUp();
        OpenSample(first, "first.kvtrace");
        OpenSample(second, "second.kvtrace");
        frame.document = first.document.get();
        host.activeFrame = &frame;
        documentHost.box = &box;
        ASSERT_TRUE(box.Create(L"Signals", nullptr, 3005, 0));
        box.MoveWindow(0, 0, 320, 500);
        box.ShowWindow(SW_SHOW);
        box.Sync(false, true);
        plat::PumpMessages();
    }
    void TearDown() override
    {
        documentHost.box = nullptr;
        box.DestroyWindow();
        plat::PumpMessages();
        LoneToolBoxFixture::TearDown();
    }
    CKelvoraDoc& Document() { return *first.document; }
    CSignal* Signal(const std::wstring& name)
    {
        for (CSignal* signal : Document().GetSignals())
            if (signal->GetName() == name)
                return signal;
        ADD_FAILURE() << "no signal";
        return nullptr;
    }
    int RowOfSignal(const std::wstring& name)
    {
        for (int row = 0; row < box.GetList().GetItemCount(); ++row)
            if (CSignal* signal = box.GetList().GetRowSignal(row); signal != nullptr && signal->GetName() == name)
                return row;
        return -1;
    }
    int RowOfGroup(const std::wstring& key)
    {
        for (int row = 0; row < box.GetList().GetItemCount(); ++row)
            if (const CSignalGroupItem* group = box.GetList().GetRowGroup(row); group != nullptr && group->GetKey() == key)
                return row;
        return -1;
    }
    void Select(std::initializer_list<int> rows)
    {
        CSignalListCtrl& list = box.GetList();
        list.SetItemState(-1, 0, LVIS_SELECTED);
        for (int row : rows) {
            ASSERT_GE(row, 0);
            list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        plat::PumpMessages();
    }
    void Click(UINT id) { box.SendMessage(WM_COMMAND, id, 0); }
    bool Enabled(UINT id)
    {
        plat::CommandState state;
        EXPECT_TRUE(box.OnCmdMsg(id, &state));
        return state.enabled;
    }

    DocumentHost documentHost;
    app_test::OpenDocument first;
    app_test::OpenDocument second;
    app_test::DocFrameStub frame;
    Host host;
    CSignalToolBox box;
};

// The sample trace shows its data sources with the engine's nested groups.
TEST_F(SignalToolBoxTest, ShowsTheActiveDocumentGroupedBySource)
{
    CSignalListCtrl& list = box.GetList();
    EXPECT_EQ(box.GetDocument(), &Document());
    EXPECT_TRUE(box.GetFilterEdit().IsWindowEnabled());
    ASSERT_GE(RowOfGroup(L"00"), 0);
    EXPECT_TRUE(list.GetRowGroup(RowOfGroup(L"00"))->IsDataSource());
    EXPECT_GE(RowOfGroup(L"00\tPowertrain"), 0);
    EXPECT_GE(RowOfSignal(L"EngineSpeed"), 0);
    EXPECT_TRUE(box.GetButton(CSignalToolBox::kSourcesButton).GetCheck());
    EXPECT_TRUE(box.GetButton(CSignalToolBox::kGroupsButton).GetCheck());

    // Without a document: an empty, disabled edit and disabled buttons.
    box.Sync(true, true);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_FALSE(box.GetFilterEdit().IsWindowEnabled());
    EXPECT_TRUE(box.GetFilterEdit().GetEditText().empty());
    EXPECT_FALSE(box.GetButton(CSignalToolBox::kSourcesButton).IsWindowEnabled());
    EXPECT_FALSE(box.GetButton(CSignalToolBox::kSourcesButton).GetCheck());
    EXPECT_FALSE(Enabled(32875));
    host.activeFrame = nullptr;
    box.Sync(false, true);
    EXPECT_EQ(box.GetDocument(), nullptr);
}

// Every character rebuilds the list; leaving the edit drops the marks but
// keeps the filter, and each document keeps its own.
TEST_F(SignalToolBoxTest, FilterFollowsTypingAndTheDocument)
{
    CSignalListCtrl& list = box.GetList();
    CSignalFilterEdit& edit = box.GetFilterEdit();
    const int all = list.GetItemCount();
    edit.SetFocus();
    plat::PumpMessages();
    EXPECT_TRUE(list.IsMatchHighlight());
    plat::SimulateKey(edit, 'T', L"t");
    const int afterT = list.GetItemCount();
    EXPECT_EQ(Document().GetSignalFilterText(), L"t");
    plat::SimulateKey(edit, 'O', L"o");
    const int afterTo = list.GetItemCount();
    EXPECT_EQ(Document().GetSignalFilterText(), L"to");
    EXPECT_LT(afterT, all);
    EXPECT_LT(afterTo, afterT);
    EXPECT_GE(RowOfSignal(L"Torque"), 0);
    EXPECT_EQ(RowOfSignal(L"EngineSpeed"), -1);
    EXPECT_TRUE(list.IsMatchHighlight());

    list.SetFocus();
    plat::PumpMessages();
    EXPECT_FALSE(list.IsMatchHighlight());
    EXPECT_EQ(list.GetItemCount(), afterTo);

    // Another document shows its own filter and grouping.
    second->GetSignalListSettings().IncludeSources = false;
    frame.document = second.document.get();
    box.Sync(false, true);
    EXPECT_TRUE(edit.GetEditText().empty());
    EXPECT_EQ(RowOfGroup(L"00"), -1);
    EXPECT_GE(RowOfGroup(L"Powertrain"), 0);
    EXPECT_FALSE(box.GetButton(CSignalToolBox::kSourcesButton).GetCheck());
    frame.document = first.document.get();
    box.Sync(false, true);
    EXPECT_EQ(edit.GetEditText(), L"to");
    EXPECT_EQ(list.GetItemCount(), afterTo);
}

// Unchecking hides the signal in the views (hint 7) and drops it from the
// views' selection; the Measure and Video boxes hear of it.
TEST_F(SignalToolBoxTest, UncheckingHidesAndDeselects)
{
    Document().SelectSignals(-4, 0);
    Signal(L"Torque")->SetSelected(true);
    Signal(L"Gear")->SetSelected(true);
    box.ShowDocumentSelection(&Document());
    CSignalListCtrl& list = box.GetList();
    ASSERT_TRUE(list.GetItemState(RowOfSignal(L"Torque"), LVIS_SELECTED));
    ASSERT_TRUE(list.GetItemState(RowOfSignal(L"Gear"), LVIS_SELECTED));
    first.view.hints.clear();
    host.toolBoxUpdates.clear();

    list.ToggleCheck(RowOfSignal(L"Torque"), CSignalListCtrlItem::Mixed);
    EXPECT_FALSE(Signal(L"Torque")->IsShown());
    EXPECT_FALSE(Signal(L"Gear")->IsShown());
    EXPECT_FALSE(Signal(L"Torque")->IsSelected());
    EXPECT_TRUE(Signal(L"EngineSpeed")->IsShown());
    EXPECT_NE(std::find(first.view.hints.begin(), first.view.hints.end(), 7), first.view.hints.end());
    EXPECT_EQ(host.toolBoxUpdates, (std::vector<unsigned>{3001, 3004}));
}

// The list's selection reaches the document only while SyncSelection is on.
TEST_F(SignalToolBoxTest, SelectionSyncCanBeSwitchedOff)
{
    EXPECT_TRUE(box.IsSyncSelection());
    Select({RowOfSignal(L"Torque")});
    EXPECT_TRUE(Signal(L"Torque")->IsSelected());
    EXPECT_EQ(Document().GetCurrentSignal(), Signal(L"Torque"));
    EXPECT_EQ(host.properties, (std::vector<CSignal*>{Signal(L"Torque")}));

    box.SendMessage(WM_COMMAND, CSignalToolBox::kSyncButton, 0);
    EXPECT_FALSE(box.IsSyncSelection());
    Select({RowOfSignal(L"Gear")});
    EXPECT_TRUE(Signal(L"Torque")->IsSelected());
    EXPECT_FALSE(Signal(L"Gear")->IsSelected());
    EXPECT_EQ(Document().GetCurrentSignal(), Signal(L"Torque"));

    // The choice lives in the profile.
    box.SaveState(L"Test");
    EXPECT_EQ(plat::Profile::GetInt(L"Test-Toolbox3005", L"SyncSelection", 7), 0);
    plat::Profile::WriteInt(L"Test-Toolbox3005", L"SyncSelection", 1);
    box.LoadState(L"Test");
    EXPECT_TRUE(box.IsSyncSelection());
}

TEST_F(SignalToolBoxTest, NewGroupsAreNumberedPerParent)
{
    auto create = [this](std::initializer_list<int> rows) {
        Select(rows);
        Click(CSignalToolBox::kNewGroupButton);
        // The new group's name opens for editing; left as it is.
        if (box.GetList().IsRenaming())
            box.GetList().GetEditor().EndEdit(false);
        plat::PumpMessages();
    };
    create({RowOfSignal(L"Ignition"), RowOfSignal(L"Odometer")});
    EXPECT_EQ(Signal(L"Ignition")->GetGroup(), L"New signal group");
    EXPECT_EQ(Signal(L"Odometer")->GetGroup(), L"New signal group");
    EXPECT_GE(RowOfGroup(L"00\tNew signal group"), 0);
    // Another data source has its own first new group.
    create({RowOfSignal(L"StationCode")});
    EXPECT_EQ(Signal(L"StationCode")->GetGroup(), L"New signal group");
    // The second one under the same parent.
    create({RowOfSignal(L"PartCounter")});
    EXPECT_EQ(Signal(L"PartCounter")->GetGroup(), L"New signal group (2)");
    // Signals of different groups: nothing happens.
    Select({RowOfSignal(L"Mode"), RowOfSignal(L"Ignition")});
    EXPECT_FALSE(box.GetButton(CSignalToolBox::kNewGroupButton).IsWindowEnabled());
    Click(CSignalToolBox::kNewGroupButton);
    EXPECT_EQ(Signal(L"Mode")->GetGroup(), L"");
    EXPECT_EQ(Signal(L"Ignition")->GetGroup(), L"New signal group");
}

// Removing a group together with its subgroup puts every signal below both
// into the outer group's parent.
TEST_F(SignalToolBoxTest, DissolvingNestedGroups)
{
    CSignalListCtrl& list = box.GetList();
    list.Expand(RowOfGroup(L"00\tPowertrain"), nullptr, nullptr);
    const int outer = RowOfGroup(L"00\tPowertrain");
    const int inner = RowOfGroup(L"00\tPowertrain\tThermal");
    ASSERT_GE(inner, 0);
    Select({outer, inner});
    EXPECT_TRUE(box.GetButton(CSignalToolBox::kDissolveButton).IsWindowEnabled());
    EXPECT_FALSE(box.GetButton(CSignalToolBox::kNewGroupButton).IsWindowEnabled());
    Click(CSignalToolBox::kDissolveButton);
    for (const wchar_t* name : {L"EngineSpeed", L"Torque", L"Gear", L"OilTemperature"})
        EXPECT_EQ(Signal(name)->GetGroup(), L"") << std::string(name, name + 3);
    EXPECT_EQ(RowOfGroup(L"00\tPowertrain"), -1);

    // The subgroup alone moves up into its group.
    Signal(L"OilTemperature")->SetGroup(L"Powertrain\tThermal");
    Signal(L"Torque")->SetGroup(L"Powertrain");
    box.Sync(false, false);
    list.Expand(RowOfGroup(L"00\tPowertrain"), nullptr, nullptr);
    Select({RowOfGroup(L"00\tPowertrain\tThermal")});
    Click(CSignalToolBox::kDissolveButton);
    EXPECT_EQ(Signal(L"OilTemperature")->GetGroup(), L"Powertrain");
    // A data-source group is never dissolved.
    Select({RowOfGroup(L"00")});
    EXPECT_FALSE(box.GetButton(CSignalToolBox::kDissolveButton).IsWindowEnabled());
}

TEST_F(SignalToolBoxTest, SelectionCommandsFollowTheSelectedSignals)
{
    Select({RowOfSignal(L"EngineSpeed"), RowOfSignal(L"Torque")});
    EXPECT_FALSE(Enabled(32889));
    EXPECT_TRUE(Enabled(32890));
    EXPECT_TRUE(Enabled(32898));
    EXPECT_TRUE(Enabled(32870));
    EXPECT_FALSE(Enabled(32868));

    // Same data source: everything of source 00 becomes selected.
    box.OnCmdMsg(32890, nullptr);
    EXPECT_TRUE(Signal(L"Odometer")->IsSelected());
    EXPECT_FALSE(Signal(L"Mode")->IsSelected());

    // Select All selects group rows too; only shown signals reach the document.
    Signal(L"Mode")->SetShown(false);
    box.Sync(false, false);
    box.OnCmdMsg(32875, nullptr);
    CSignalListCtrl& list = box.GetList();
    EXPECT_EQ(list.GetSelectedCount(), list.GetItemCount());
    EXPECT_FALSE(Signal(L"Mode")->IsSelected());
    EXPECT_TRUE(Signal(L"Message")->IsSelected());
    EXPECT_EQ(host.owner, static_cast<const void*>(static_cast<const plat::Wnd*>(&box)));
    box.OnCmdMsg(32876, nullptr);
    EXPECT_EQ(list.GetSelectedCount(), 0);

    // Hide unchecks the selected signal rows.
    Select({RowOfSignal(L"Gear")});
    box.OnCmdMsg(32898, nullptr);
    EXPECT_FALSE(Signal(L"Gear")->IsShown());
    EXPECT_FALSE(Enabled(32898));
}

// The box as a person sees it, kept for review: data sources, the nested
// group open, eyes, one hidden signal and a filter mark.
TEST_F(SignalToolBoxTest, PictureWithMarksAndEyes)
{
    Signal(L"Gear")->SetShown(false);
    box.Sync(false, false);
    box.GetList().Expand(RowOfGroup(L"00\tPowertrain\tThermal"), nullptr, nullptr);
    CSignalFilterEdit& edit = box.GetFilterEdit();
    edit.SetFocus();
    plat::SimulateKey(edit, 'E', L"e");
    ASSERT_GE(RowOfSignal(L"OilTemperature"), 0);
    // The box's children drawn where they sit.
    RECT boxRect;
    box.GetWindowRect(&boxRect);
    plat::Bitmap image(boxRect.Width(), boxRect.Height());
    image.Fill(0xFFFFFF);
    {
        plat::DC dc(image);
        for (plat::Wnd* child : std::initializer_list<plat::Wnd*>{
                 &box.GetButton(CSignalToolBox::kSourcesButton), &box.GetButton(CSignalToolBox::kGroupsButton),
                 &box.GetButton(CSignalToolBox::kSyncButton), &edit, &box.GetList()}) {
            plat::Bitmap part;
            ASSERT_TRUE(child->PrintWindow(part));
            RECT at;
            child->GetWindowRect(&at);
            plat::DC source(part);
            dc.BitBlt(at.left - boxRect.left, at.top - boxRect.top, part.Width(), part.Height(), &source, 0, 0, SRCCOPY);
        }
    }
    image.SaveAsPng(kvtest::PicturePath("signals-toolbox.png"));
    // The marks' yellow shows in the list; the hidden signal's row shows
    // the pale eye (its check state is unchecked).
    auto near = [](COLORREF a, COLORREF b) {
        auto close = [](int x, int y) { return std::abs(x - y) <= 16; };
        return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) &&
               close(GetBValue(a), GetBValue(b));
    };
    int marked = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            marked += near(image.GetPixel(x, y), 0x8FE4FF) ? 1 : 0;
    EXPECT_GT(marked, 50);
    EXPECT_EQ(box.GetList().GetRowItem(RowOfSignal(L"Gear"))->GetCheckState(), CSignalListCtrlItem::Unchecked);
}

// Closing a document the box shows, with groups switched off, leaves the
// box empty and stores no tree into the dying document.
TEST_F(SignalToolBoxTest, ClosingTheShownDocument)
{
    Document().GetSignalListSettings().IncludeGroups = false;
    box.Sync(false, false);
    ASSERT_GT(box.GetList().GetItemCount(), 0);
    frame.document = nullptr;
    first.document->RemoveView(&first.view);
    first.document.reset();
    EXPECT_EQ(box.GetDocument(), nullptr);
    EXPECT_EQ(box.GetList().GetItemCount(), 0);
    EXPECT_EQ(box.GetList().GetContext(), nullptr);
}

// Each button and the filter edit tell what they do when the mouse rests on
// them, the disabled buttons of a box without a document too.
TEST_F(SignalToolBoxTest, ButtonsAndFilterShowTheirTips)
{
    CToolTipCtrl& tips = box.GetToolTips();
    tips.SetDelayTime(CToolTipCtrl::TTDT_AUTOMATIC, 0);
    EXPECT_EQ(tips.GetToolCount(), 8);
    struct Case {
        plat::Wnd* window;
        UINT text;
    };
    const Case cases[] = {{&box.GetButton(CSignalToolBox::kSourcesButton), 494},
                          {&box.GetButton(CSignalToolBox::kGroupsButton), 495},
                          {&box.GetButton(CSignalToolBox::kSyncButton), 500},
                          {&box.GetFilterEdit(), 501}};
    for (const bool withDocument : {true, false}) {
        box.Sync(!withDocument, true);
        EXPECT_EQ(box.GetButton(CSignalToolBox::kSourcesButton).IsWindowEnabled(), withDocument);
        for (const Case& c : cases) {
            plat::SimulateMouseMove(box, POINT{-50, -50});
            plat::SimulateMouseMove(*c.window, POINT{4, 4});
            plat::PumpMessages();
            EXPECT_TRUE(tips.IsTipShown()) << c.text << " " << withDocument;
            EXPECT_EQ(tips.GetShownText(), plat::LoadString(c.text)) << withDocument;
        }
    }
    EXPECT_FALSE(plat::LoadString(494).empty());
}

} // namespace
