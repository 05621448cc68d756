/*
 * Tests the miscellaneous options page and the UI settings it edits, on top of the ProfileFolder
 * fixture. SetUp swaps in a message box handler that records every request and answers OK, and
 * resets the global UiSettings. TearDown restores the handler and resets the settings again, so no
 * values carry over from one test to the next. One test reads the profile through LoadUiSettings;
 * the other applies choices through a real property sheet and simulated clicks.
 */
#include "ProfileFolder.h"

#include "DialogTestSupport.h"
#include "kelvora-app/dialogs/CMiscOptionPage.h"
#include "kelvora-app/views/UiSettings.h"
#include "platform/InputSimulator.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "ui/CCheckBox.h"
#include "ui/CGuiFontPropertySheet.h"
#include "ui/gfx/GraphEx.h"

#include <optional>
#include <vector>

namespace {

class OptionsPageTest : public app_test::ProfileFolder {
protected:
    void SetUp() override
    {
        ProfileFolder::SetUp();
        // The previous handler is kept so TearDown can put it back; the lambda captures this, so
        // it must not be called after the fixture is gone.
        m_previousBoxes = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& request) {
            shown.push_back(request);
            return plat::IDOK;
        });
        GetUiSettings() = UiSettings{};
    }
    void TearDown() override
    {
        plat::SetMessageBoxHandler(m_previousBoxes);
        GetUiSettings() = UiSettings{};
        ProfileFolder::TearDown();
    }

    // Every message box request made during a test, in order; the restart question is checked
    // through it.
    std::vector<plat::MessageBoxRequest> shown;
    dialog_test::UiStrings ui;

private:
    plat::MessageBoxHandler m_previousBoxes;
};

TEST_F(OptionsPageTest, LoadingReadsTheStoredValuesClampedWithAResolutionDefault)
{
    struct Case {
        // An empty optional means nothing is written for that key.
        std::optional<int> largeIcons, rightClick, shade;
        int dpi;
        UiSettings expected;
    };
    // Without stored values the resolution decides large icons: 96 gives 0 and 120 gives 1. A
    // stored value wins over it (0 at 144), and the right-click behaviour is held in range: 5
    // reads as 1 and -3 reads as 0.
    const Case cases[] = {
        {{}, {}, {}, 96, {0, 0, 0}},
        {{}, {}, {}, 120, {1, 0, 0}},
        {0, 5, 1, 144, {0, 1, 1}},
        {1, -3, 0, 96, {1, 0, 0}},
    };
    // Nothing stored in the first two; values are only ever added.
    for (const Case& c : cases) {
        if (c.largeIcons)
            plat::Profile::WriteInt(L"Settings", L"LargeIcons", *c.largeIcons);
        if (c.rightClick)
            plat::Profile::WriteInt(L"Settings", L"RightClickBehaviour", *c.rightClick);
        if (c.shade)
            plat::Profile::WriteInt(L"Settings", L"ShadeBetweenCursors", *c.shade);
        // Reset, so every expected value comes from the profile or the resolution rather than from
        // the previous case.
        GetUiSettings() = UiSettings{};
        LoadUiSettings(c.dpi, c.dpi);
        EXPECT_EQ(GetLargeIcons(), c.expected.largeIcons) << c.dpi;
        EXPECT_EQ(GetUiSettings().rightClickBehaviour, c.expected.rightClickBehaviour) << c.dpi;
        EXPECT_EQ(GetUiSettings().shadeBetweenCursors, c.expected.shadeBetweenCursors) << c.dpi;
    }
}

TEST_F(OptionsPageTest, ApplyTakesTheChoicesAsksForARestartOnlyForTheIconSizeAndLeavesTheLanguage)
{
    plat::Profile::WriteString(L"Settings", L"Language", L"xyz");
    struct Case {
        UINT click;
        bool restart;
        UiSettings expected;
    };
    // The cases build on each other because the settings are not reset between them, so each click
    // turns one more value on: {0,0,1}, then {0,1,1}, then {1,1,1}. Only the large-icon change
    // raises the restart message.
    const Case cases[] = {
        {CMiscOptionPage::IdShade, false, {0, 0, 1}},
        {CMiscOptionPage::IdRightClickShowsMenu, false, {0, 1, 1}},
        {CMiscOptionPage::IdLargeIcons, true, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        shown.clear();
        int applied = 0;
        // The callback counts how often the page reports an applied change.
        CMiscOptionPage page([&] { ++applied; });
        CGuiFontPropertySheet sheet(L"Program Options", nullptr, 0);
        sheet.AddPage(&page);
        ASSERT_TRUE(sheet.Create(nullptr, 0, RECT{50, 50, 700, 600}));
        for (UINT hidden : {CMiscOptionPage::IdGerman, CMiscOptionPage::IdEnglish, CMiscOptionPage::IdLanguageLabel})
            EXPECT_FALSE(page.GetDlgItem(hidden)->IsWindowVisible()) << "the language is not offered";
        plat::Wnd* control = page.GetDlgItem(c.click);
        ASSERT_NE(control, nullptr);
        // Clicks near the control's top-left corner; this must mark the page modified before OK is
        // pressed.
        plat::SimulateClick(*control, plat::MouseButton::Left, {4, 4});
        EXPECT_TRUE(page.IsModified());
        // OK on the sheet applies the page: it writes the settings and the profile, calls the
        // callback once and clears the modified flag.
        sheet.SendMessage(WM_COMMAND, plat::IDOK, 0);
        EXPECT_FALSE(page.IsModified());
        EXPECT_EQ(applied, 1) << "the documents hear of it";
        EXPECT_EQ(shown.size(), c.restart ? 1u : 0u) << c.click;
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].text, plat::LoadString(216));
        }
        EXPECT_EQ(GetUiSettings().largeIcons, c.expected.largeIcons);
        EXPECT_EQ(GetUiSettings().rightClickBehaviour, c.expected.rightClickBehaviour);
        EXPECT_EQ(GetUiSettings().shadeBetweenCursors, c.expected.shadeBetweenCursors);
        // The -1 default shows whether the key was written at all.
        EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"LargeIcons", -1), c.expected.largeIcons);
        EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"RightClickBehaviour", -1), c.expected.rightClickBehaviour);
        EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"ShadeBetweenCursors", -1), c.expected.shadeBetweenCursors);
        sheet.DestroyWindow();
    }
    // The value written before the loop is untouched, because no language control was visible to
    // change it.
    EXPECT_EQ(plat::Profile::GetString(L"Settings", L"Language", L""), L"xyz");
}

} // namespace
