/*
 * Tests the dialog that asks for a file's format when it could not be detected. DrivenFormatDlg
 * runs a test-supplied step on the dialog's first idle turn, while the modal loop is live, so the
 * step can read and work the controls and then end the dialog by pressing a button. A turn limit
 * ends any dialog the step leaves open. Each test registers two stub formats with a manager and
 * passes the dialog a hint filter text, a file name and whether more files follow. It then checks
 * DoModal's answer, the offered names and GetResult.
 */
#include "../dialogs/DialogTestSupport.h"
#include "ImportTestFilters.h"

#include "kelvora-app/importui/CImportFormatDlg.h"
#include "exchange/CImportManager.h"
#include "ui/CCheckBox.h"

#include <functional>

using namespace importui_test;

namespace {

// Runs the step while the dialog is open, then ends it with the answer the
// step left in result.
class DrivenFormatDlg : public CImportFormatDlg {
public:
    using CImportFormatDlg::CImportFormatDlg;
    // Set by each test before DoModal is called.
    std::function<void(DrivenFormatDlg&)> step;
    int turns = 0;

    bool OnKickIdle() override
    {
        // The step runs on the first idle turn only, so its button presses happen once.
        if (++turns == 1 && step)
            step(*this);
        // A step that leaves the dialog open would otherwise hang the test. After 1000 turns the
        // dialog ends with -2, which matches none of the expected answers.
        if (turns > 1000)
            EndDialog(-2);
        return false;
    }
    // Goes through the dialog's command handler, as a button click would.
    void Press(UINT id) { OnDialogCommand(id, 0); }
    bool Enabled(UINT id) const { return GetDlgItem(id)->IsWindowEnabled(); }
    bool Shown(UINT id) const { return GetDlgItem(id)->IsWindowVisible(); }
};

class ImportFormatDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both stubs are registered before any dialog is built.
        manager.Add(&formatA);
        manager.Add(&formatB);
    }
    dialog_test::UiStrings strings;
    StubDescriptor<StubBText> formatB{L"Beta"};
    StubDescriptor<StubAText> formatA{L"Alpha"};
    // Declared after the descriptors, so it is destroyed before them.
    CImportManager manager;
};

TEST_F(ImportFormatDlgTest, OffersTheFormatsNotPickedAndAppliesTheChoiceToLaterFiles)
{
    // The hint carries formatA's name and pattern, so only formatB is offered. Passing true says
    // that more files follow.
    DrivenFormatDlg dialog(nullptr, L"Alpha|*.stuba", L"x.dat", true, manager);
    std::vector<std::wstring> listed;
    bool okAtFirst = true;
    bool checkAtFirst = true;
    bool checkAfterChoice = false;
    dialog.step = [&](DrivenFormatDlg& d) {
        listed = d.GetFormatNames();
        okAtFirst = d.Enabled(plat::IDOK);
        checkAtFirst = d.Enabled(CImportFormatDlg::IdApplyToAll);
        // Choosing a format enables the apply-to-all check box, which was disabled while nothing
        // was chosen.
        d.SelectFormat(0);
        checkAfterChoice = d.Enabled(CImportFormatDlg::IdApplyToAll);
        dynamic_cast<CCheckBox*>(d.GetDlgItem(CImportFormatDlg::IdApplyToAll))->SetCheck(true);
        // OK with a format chosen ends the dialog with IDOK.
        d.Press(plat::IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(dialog.GetPromptText(),
              L"The format of the file x.dat could not be detected.\nPlease specify the format:");
    EXPECT_EQ(listed, std::vector<std::wstring>{L"Stub B File"}) << "the hint's format is left out";
    EXPECT_FALSE(okAtFirst);
    EXPECT_FALSE(checkAtFirst);
    EXPECT_TRUE(checkAfterChoice);
    bool applyToAll = false;
    // GetResult answers the chosen descriptor and writes the apply-to-all flag through the
    // reference.
    EXPECT_EQ(dialog.GetResult(applyToAll), &formatB);
    EXPECT_TRUE(applyToAll);
}

TEST_F(ImportFormatDlgTest, ListIsSortedByDescriptionAndSkipAnswersFive)
{
    // A hint that matches neither stub leaves both formats on offer.
    DrivenFormatDlg dialog(nullptr, L"Gamma|*.g", L"x.dat", true, manager);
    std::vector<std::wstring> listed;
    dialog.step = [&](DrivenFormatDlg& d) {
        listed = d.GetFormatNames();
        // Skip ends the dialog with ResultSkip.
        d.Press(CImportFormatDlg::IdSkip);
    };
    EXPECT_EQ(dialog.DoModal(), CImportFormatDlg::ResultSkip);
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"Stub A File", L"Stub B File"}));
    bool applyToAll = true;
    // Skipping chooses nothing and clears the flag. The flag was set to true beforehand to show
    // that it gets written.
    EXPECT_EQ(dialog.GetResult(applyToAll), nullptr);
    EXPECT_FALSE(applyToAll);
}

TEST_F(ImportFormatDlgTest, LastFileHasNoSkipAndNoApplyToAll)
{
    // Passing false marks this as the last file, so Skip and apply-to-all are not offered.
    DrivenFormatDlg dialog(nullptr, L"Gamma|*.g", L"x.dat", false, manager);
    bool skipShown = true;
    bool checkEnabled = true;
    RECT ok{};
    RECT skip{};
    dialog.step = [&](DrivenFormatDlg& d) {
        skipShown = d.Shown(CImportFormatDlg::IdSkip);
        d.GetDlgItem(plat::IDOK)->GetWindowRect(&ok);
        d.GetDlgItem(CImportFormatDlg::IdSkip)->GetWindowRect(&skip);
        // Even with a format chosen, the check box stays disabled for the last file.
        d.SelectFormat(1);
        checkEnabled = d.Enabled(CImportFormatDlg::IdApplyToAll);
        d.Press(CImportFormatDlg::IdSkip);  // not offered: ignored
        d.Press(plat::IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    EXPECT_FALSE(skipShown);
    EXPECT_FALSE(checkEnabled);
    // OK moves into the hidden Skip button's spot.
    EXPECT_EQ(ok.left, skip.left) << "OK takes the Skip button's place";
    EXPECT_EQ(ok.Width(), skip.Width());
}

TEST_F(ImportFormatDlgTest, WithoutHintNothingIsOffered)
{
    // An empty hint offers no formats at all.
    DrivenFormatDlg dialog(nullptr, L"", L"x.dat", true, manager);
    std::size_t listed = 99;
    dialog.step = [&](DrivenFormatDlg& d) {
        listed = d.GetFormatNames().size();
        d.Press(plat::IDOK);  // nothing chosen: stays open
        d.Press(plat::IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    EXPECT_EQ(listed, 0u);
}

} // namespace
