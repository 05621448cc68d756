/*
 * Drives the import file list box with simulated mouse and keyboard input and checks its rows, its
 * selection, the per-row settings button and the link on a failed row. The fixture creates the
 * list inside the GUI host window and gives it a ListParent that counts change notifications and
 * settings requests. It also writes three ten-byte stub files into a scratch folder. Rows are
 * added with AddEntry against a stub descriptor whose filter reports the shared StubHasSettings
 * flag, so a test can switch the button's enabled state between clicks. TearDown destroys the list
 * window before the base fixture tears down the host.
 */
#include "../../ui/GuiTestSupport.h"
#include "ErrorDialogCloser.h"
#include "ImportTestFilters.h"

#include "../../core/ScratchDir.h"
#include "kelvora-app/importui/CImportErrorDlg.h"
#include "kelvora-app/importui/CImportFileListBox.h"
#include "kelvora-app/importui/IImportFileListBoxParent.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"
#include "platform/WinMessages.h"

#include <filesystem>
#include <fstream>

using namespace importui_test;

namespace {

// Stands in for the owning dialog. It only counts how often the list reports a change and how
// often it asks for a file's settings, so a test can check whether a click reached the parent.
class ListParent : public IImportFileListBoxParent {
public:
    void OnFileListChanged() override { ++changes; }
    int ShowFileSettings() override
    {
        ++settingsShown;
        return 0;
    }
    int changes = 0;
    int settingsShown = 0;
};

class ImportFileListTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The flag is a function-local static shared by every test. Each test sets it back to true
        // here, because a test that turned it off would otherwise leave the button disabled for
        // the next test.
        StubHasSettings() = true;
        // The list reports changes and settings requests to this object, which lives as long as
        // the fixture.
        list.SetListParent(&parent);
        // Gives the per-row button a known size, so its placement inside a row can be checked.
        list.SetRowButtonSize(SIZE{75, 23});
        // ASSERT inside SetUp skips the test body when the window cannot be created.
        ASSERT_TRUE(list.Create(&host, 1189, RECT{0, 0, 380, 280}));
        for (const char* name : {"a.stuba", "b.stuba", "c.stuba"}) {
            // Each file holds ten bytes, which is the weight the first test expects for a.stuba.
            // The temporary stream is flushed and closed at the end of the statement.
            std::ofstream(scratch / name) << "0123456789";
        }
    }
    void TearDown() override
    {
        list.DestroyWindow();
        GuiTest::TearDown();
    }
    // Full path of a file in the scratch folder, in the wide form the list's API takes.
    std::wstring File(const char* name) const { return (scratch / name).wstring(); }
    POINT RowCentre(int index) const
    {
        const RECT row = list.GetItemRect(index);
        // An x of 40 lies in the row's left part, away from the settings button at the right edge,
        // and y is the row's vertical middle.
        return POINT{40, row.top + row.Height() / 2};
    }

    // Made when the fixture is constructed, before SetUp writes files into it.
    std::filesystem::path scratch = MakeScratchDir("importui");
    // Its filter answers the Stub A description. L"Stub" is only the descriptor's internal format
    // name.
    StubDescriptor<StubAText> descriptor{L"Stub"};
    ListParent parent;
    // Declared after parent, so it is destroyed first. TearDown has already destroyed its window
    // by then.
    CImportFileListBox list;
};

TEST_F(ImportFileListTest, EntriesTakeTheFilterDescriptionAndTheFileSizeAsWeight)
{
    // A zero-byte file. Its expected weight of 1 shows that an empty file still counts as one.
    std::ofstream(scratch / "empty.stuba").flush();
    // A folder that carries the stub extension, so there is no file size to read.
    std::filesystem::create_directory(scratch / "folder.stuba");
    // Each case pairs a path with its expected weight: the size in bytes, or 1 when the file is
    // empty, missing or a folder, so no row weighs zero.
    const struct {
        std::wstring path;
        std::int64_t weight;
    } cases[] = {
        {File("a.stuba"), 10},
        {File("empty.stuba"), 1},
        {File("missing.stuba"), 1},
        {File("folder.stuba"), 1},
    };
    for (const auto& c : cases) {
        SImportFileEntry* entry = list.AddEntry(c.path, &descriptor);
        // The file name streamed into the failure message shows which case failed.
        EXPECT_EQ(entry->weight, c.weight) << std::filesystem::path(c.path).filename();
        // The status column starts as the filter's description, the part of the filter text before
        // the bar.
        EXPECT_EQ(entry->statusText, L"Stub A File");
        EXPECT_EQ(entry->percent, -1);
        EXPECT_EQ(entry->state, SImportFileEntry::Pending);
        ASSERT_NE(entry->filter, nullptr);
        // The descriptor's factory makes the filter with the row's path.
        EXPECT_EQ(entry->filter->GetSourcePath(), c.path);
    }
    EXPECT_EQ(list.GetCount(), 4);
    // Every added row joins the selection.
    EXPECT_EQ(list.GetSelCount(), 4);
    // Deleting row 1 (empty.stuba) moves the later rows up, so missing.stuba, added third, is now
    // at index 1.
    list.DeleteEntry(1);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetEntry(1)->sourcePath, File("missing.stuba"));
}

TEST_F(ImportFileListTest, RowButtonOnlyForOneSelectedPendingRow)
{
    list.AddEntry(File("a.stuba"), &descriptor);
    list.AddEntry(File("b.stuba"), &descriptor);
    // Both added rows are selected, so the button stays hidden after the update.
    list.UpdateRowButton();
    EXPECT_FALSE(list.IsRowButtonVisible()) << "two rows selected";

    // A plain click selects row 0 alone, and that shows the button.
    plat::SimulateClick(list, plat::MouseButton::Left, RowCentre(0));
    ASSERT_TRUE(list.IsRowButtonVisible());
    EXPECT_TRUE(list.IsRowButtonEnabled());
    const RECT button = list.GetRowButtonRect();
    const RECT row = list.GetItemRect(0);
    // The gap between the button's right edge and the row's right edge must equal the gap from the
    // row's top to the button's top.
    EXPECT_EQ(row.right - button.right, button.top - row.top) << "as far from the right as from the top";
    // The click changed the selection, which the list reports to its parent.
    EXPECT_GT(parent.changes, 0);

    // Clicking the button asks the dialog for the file's settings.
    const POINT onButton{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    // The click lands in the centre of the button's rectangle.
    plat::SimulateClick(list, plat::MouseButton::Left, onButton);
    EXPECT_EQ(parent.settingsShown, 1);
    // Row 0 stays the only selected row, because the click on the button goes to the settings
    // request and not to selection.
    EXPECT_EQ(list.GetSelItems(), std::vector<int>{0}) << "the button click does not select";

    // MK_CONTROL adds row 1 to the selection instead of replacing it.
    plat::SimulateClick(list, plat::MouseButton::Left, RowCentre(1), MK_CONTROL);
    EXPECT_FALSE(list.IsRowButtonVisible()) << "ctrl-click added a second row";

    // A drag over two rows hides it even though it ends on a single row.
    plat::SimulateMouseDown(list, plat::MouseButton::Left, RowCentre(0));
    // Moving with the left button held extends the selection over both rows. Moving back to row 0
    // does not bring the button back before the mouse is released.
    plat::SimulateMouseMove(list, RowCentre(1), MK_LBUTTON);
    plat::SimulateMouseMove(list, RowCentre(0), MK_LBUTTON);
    EXPECT_FALSE(list.IsRowButtonVisible());
    plat::SimulateMouseUp(list, plat::MouseButton::Left, RowCentre(0));
    // After the release, a plain click on row 1 selects it alone again.
    plat::SimulateClick(list, plat::MouseButton::Left, RowCentre(1));
    EXPECT_TRUE(list.IsRowButtonVisible()) << "back after a click on a single pending row";

    // The state is set directly on the entry, so the list sees it only when UpdateRowButton is
    // called.
    list.GetEntry(1)->state = SImportFileEntry::Imported;
    list.UpdateRowButton();
    EXPECT_FALSE(list.IsRowButtonVisible()) << "an imported row has no settings to change";

    // From here on, every stub filter reports no settings.
    StubHasSettings() = false;
    plat::SimulateClick(list, plat::MouseButton::Left, RowCentre(0));
    EXPECT_TRUE(list.IsRowButtonVisible());
    EXPECT_FALSE(list.IsRowButtonEnabled()) << "the filter has no settings";
    // A disabled button ignores the call, so the count stays at 1 from the earlier click.
    list.ClickRowButton();
    EXPECT_EQ(parent.settingsShown, 1);
}

TEST_F(ImportFileListTest, ControlAAndControlISelectAllAndInvert)
{
    for (const char* name : {"a.stuba", "b.stuba", "c.stuba"})
        list.AddEntry(File(name), &descriptor);
    plat::SimulateClick(list, plat::MouseButton::Left, RowCentre(1));
    plat::SimulateKey(list, 'I', L"", MK_CONTROL);
    EXPECT_EQ(list.GetSelItems(), (std::vector<int>{0, 2}));
    // Ctrl+A selects all three rows.
    plat::SimulateKey(list, 'A', L"", MK_CONTROL);
    EXPECT_EQ(list.GetSelItems(), (std::vector<int>{0, 1, 2}));
    // Three rows are selected, so the settings button stays hidden.
    EXPECT_FALSE(list.IsRowButtonVisible());
}

TEST_F(ImportFileListTest, FailedRowLinkOpensItsMessagesCannedCodesFirst)
{
    list.AddEntry(File("a.stuba"), &descriptor);
    SImportFileEntry* failed = list.AddEntry(File("b.stuba"), &descriptor);
    failed->state = SImportFileEntry::Failed;
    failed->hasMessages = true;
    failed->statusText = L"Errors occured during import. The file could not be imported.";
    // The filter records one message with code 12 and then a canned target write error. Both
    // appear in the error dialog.
    failed->filter->AddMessage(true, 12, false, L"The source file is damaged.");
    failed->filter->AddTargetWriteError();
    // Forces a repaint with the failed row's new status text.
    list.UpdateWindow();

    const RECT row = list.GetItemRect(1);
    const RECT first = list.GetItemRect(0);
    // A point 4 pixels below the row's top lies on the first line, the path.
    EXPECT_LT(list.HitTestStatusLink(POINT{40, row.top + 4}), 0) << "the path line is no link";
    // Row 0 has its status line at the same height but no messages, so it has no link either.
    EXPECT_LT(list.HitTestStatusLink(POINT{40, first.top + first.Height() - 8}), 0) << "a row without messages";

    // The link lies on the second line, from 30 pixels on.
    const POINT link{34, row.bottom - row.Height() / 4 - 2};
    // HitTestStatusLink answers the index of the row whose link is under the point, or a negative
    // value when there is none.
    ASSERT_EQ(list.HitTestStatusLink(link), 1);
    plat::SimulateMouseMove(list, link);
    // Hovering over the link switches the cursor to the hand.
    EXPECT_EQ(list.GetCursor(), plat::IDC_HAND);

    plat::Bitmap picture(1, 1);
    ASSERT_TRUE(list.PrintClient(picture));
    // Counts pixels of the link colour in the failed row's lower half, from 30 to 200 pixels in.
    // More than 20 such pixels means the status text was drawn in that colour.
    int blue = 0;
    for (int x = row.left + 30; x < row.left + 200; ++x)
        for (int y = row.top + row.Height() / 2; y < row.bottom; ++y)
            blue += picture.GetPixel(x, y) == CImportFileListBox::LinkColour;
    EXPECT_GT(blue, 20) << "the status text is drawn as a blue link";

    // Records how many error dialogs it closed, the codes they listed and their caption, so the
    // click below does not block on a modal dialog.
    ErrorDialogCloser closer;
    plat::SimulateClick(list, plat::MouseButton::Left, link);
    EXPECT_EQ(closer.closed, 1);
    // The code added by AddTargetWriteError is listed before the message's code 12, even though it
    // was added after it.
    EXPECT_EQ(closer.listedCodes, (std::vector<std::int32_t>{static_cast<std::int32_t>(0x80000000), 12}));
    // The dialog's caption is the row's status text.
    EXPECT_EQ(closer.caption, failed->statusText);
}

} // namespace
