/*
 * Tests the about window and the licence page: sizes at two resolutions, the rendered image and
 * its clickable zones, how the modal loop disables and re-enables the owner, when a link acts, and
 * how a page opened from the about window takes the mouse and keys and gives them back.
 * ShowAboutBox and DoModal return only once their loop has ended, so the scripted subclasses act
 * from inside that loop. They use a timer or the idle hook to do it. The link opener and page
 * shower are swapped for recorders, so each test reads the targets and pages they were given.
 */
#include "DialogTestSupport.h"

#include "kelvora-app/dialogs/CAboutDlg.h"
#include "kelvora-app/dialogs/CLicenseTermsDlg.h"
#include "platform/Bitmap.h"
#include "platform/HtmlView.h"
#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"
#include "platform/WindowGrab.h"
#include "ui/gfx/GraphEx.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "TestPaths.h"

namespace {

class AboutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every dialog below is given this visible popup as its owner, and the tests check its
        // enabled state during and after each loop.
        ASSERT_TRUE(owner.Create(nullptr, 0, RECT{100, 100, 600, 500}, plat::WS_POPUP | plat::WS_VISIBLE));
    }
    void TearDown() override { owner.DestroyWindow(); }

    dialog_test::UiStrings ui;
    plat::Wnd owner;
};

POINT Centre(const RECT& r)
{
    // Integer halves, e.g. {10,20,31,41} gives (20,30).
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::uint32_t Alpha(const plat::Bitmap& image, POINT p)
{
    // Pixels are read as rows of Width() 32-bit values with alpha in the top byte, e.g. (2,1) in
    // an 820-wide image is index 822.
    return image.Bits()[p.y * image.Width() + p.x] >> 24;
}

// An about window that runs a script once its loop is going and notes what
// the loop looked like from inside.
class ScriptedAbout : public CAboutDlg {
public:
    ScriptedAbout(plat::Wnd& owner, std::function<void(ScriptedAbout&)> script)
        : CAboutDlg(96), m_owner(owner), m_script(std::move(script))
    {
        // Clicks on links and pages are recorded here instead of opening anything.
        SetOpener([this](const std::wstring& target) { opened.push_back(target); });
        SetPageShower([this](const std::wstring& caption, UINT id) { pages.push_back({caption, id}); });
    }
    void Click(int zone) { Click(zone, zone); }
    // The button stays down while the mouse moves to the release point, so pressing on one zone
    // and releasing on another can be tested.
    void Click(int pressZone, int releaseZone)
    {
        const POINT press = Centre(GetZone(pressZone));
        const POINT release = Centre(GetZone(releaseZone));
        plat::SimulateMouseMove(*this, press);
        plat::SimulateMouseDown(*this, plat::MouseButton::Left, press);
        plat::SimulateMouseMove(*this, release, MK_LBUTTON);
        plat::SimulateMouseUp(*this, plat::MouseButton::Left, release);
    }

    std::vector<std::wstring> opened;
    std::vector<std::pair<std::wstring, UINT>> pages;
    bool ownerDisabledMeanwhile = false;

protected:
    int OnCreate() override
    {
        // Set before creation so it fires once the modal loop pumps messages; ShowAboutBox has not
        // returned by then.
        SetTimer(1, 10);
        return CAboutDlg::OnCreate();
    }
    void OnTimer(UINT id) override
    {
        if (id != 1)
            return;
        // Killed first so the script runs once, even though a script may pump messages itself.
        KillTimer(1);
        // Read before the script can end the loop, so it shows the owner's state while the about
        // window runs.
        ownerDisabledMeanwhile = !m_owner.IsWindowEnabled();
        m_script(*this);
    }

private:
    plat::Wnd& m_owner;
    std::function<void(ScriptedAbout&)> m_script;
};

TEST_F(AboutTest, SizesFollowTheScreenResolution)
{
    struct Case {
        int dpi;
        SIZE window;
        int margin;
        SIZE glyph;
        SIZE logo;
    };
    // At 144 dpi each size is about one and a half times the 96 dpi one, e.g. 820 x 572 becomes
    // 1230 x 858.
    for (const Case& c : {Case{96, {820, 572}, 20, {16, 23}, {128, 103}}, Case{144, {1230, 858}, 30, {24, 35}, {192, 154}}}) {
        const CAboutDlg about(c.dpi);
        const AboutGeometry& g = about.GetGeometry();
        EXPECT_EQ(g.window.cx, c.window.cx) << c.dpi;
        EXPECT_EQ(g.window.cy, c.window.cy) << c.dpi;
        EXPECT_EQ(g.margin, c.margin) << c.dpi;
        EXPECT_EQ(g.glyph.cx, c.glyph.cx) << c.dpi;
        EXPECT_EQ(g.glyph.cy, c.glyph.cy) << c.dpi;
        EXPECT_EQ(g.logo.cx, c.logo.cx) << c.dpi;
        EXPECT_EQ(g.logo.cy, c.logo.cy) << c.dpi;
    }
}

TEST_F(AboutTest, RenderingPlacesTheZonesKeepsTextOpaqueAndShadesTheBand)
{
    CAboutDlg about(96);
    about.Render();
    const plat::Bitmap& image = about.GetImage();
    ASSERT_EQ(image.Width(), 820);
    ASSERT_TRUE(image.Bits() != nullptr);
    const RECT& close = about.GetZone(1);
    // The close button sits one pixel inside the 20-pixel margin: 820 - 20 - 1 = 799 on the right,
    // 21 at the top.
    EXPECT_EQ(close.right, 820 - 20 - 1);
    EXPECT_EQ(close.top, 21);
    // Zones are numbered 1 to 5, and each one's centre must hit-test back to it.
    for (int zone = 1; zone <= 5; ++zone) {
        const RECT& r = about.GetZone(zone);
        ASSERT_GT(r.right - r.left, 0) << zone;
        EXPECT_EQ(about.HitTest(Centre(r)), zone);
    }
    EXPECT_EQ(about.GetZone(2).right, close.left) << "licence links end at the close button";
    EXPECT_EQ(about.GetZone(4).right, about.GetZone(5).right) << "the web links share their column";
    // A point in empty space hits no zone and answers 0.
    EXPECT_EQ(about.HitTest({400, 540}), 0);

    // The links' text is drawn on the opaque panel and stays opaque.
    const RECT& link = about.GetZone(5);
    int linkPixels = 0;
    for (int y = link.top; y < link.bottom; ++y)
        for (int x = link.left; x < link.right; ++x) {
            const std::uint32_t p = image.Bits()[y * 820 + x];
            // These are pixels whose low byte is above 0xA0 and whose bits 16 to 23 are below
            // 0x80, the bluish link pixels; each must have full alpha.
            if ((p & 0xFF) > 0xA0 && ((p >> 16) & 0xFF) < 0x80) {
                ++linkPixels;
                EXPECT_EQ(p >> 24, 0xFFu) << x << "," << y;
            }
        }
    EXPECT_GT(linkPixels, 10) << "blue link text";
    // The alpha runs from 0 at the outer edge, through a partial value in the shadow band 16
    // pixels down, to 0xFF on the panel.
    EXPECT_EQ(Alpha(image, {0, 0}), 0u) << "transparent corner";
    EXPECT_EQ(Alpha(image, {410, 0}), 0u) << "transparent edge";
    const std::uint32_t band = Alpha(image, {410, 16});
    EXPECT_GT(band, 0u);
    EXPECT_LT(band, 0x41u) << "the shadow darkens inwards";
    EXPECT_EQ(Alpha(image, {600, 300}), 0xFFu) << "the panel";
    ASSERT_TRUE(image.SaveAsPng(kvtest::PicturePath("about.png")));
}

TEST_F(AboutTest, EveryWayTheLoopEndsEnablesTheOwnerAgain)
{
    // Each entry ends the about window's loop in its own way; the last one posts a quit with code
    // 4.
    const std::vector<std::pair<const char*, std::function<void(ScriptedAbout&)>>> endings = {
        {"Escape", [](ScriptedAbout& a) { plat::SimulateKey(a, VK_ESCAPE); }},
        {"close button", [](ScriptedAbout& a) { a.Click(1); }},
        {"WM_CLOSE", [](ScriptedAbout& a) { a.PostMessage(WM_CLOSE); }},
        {"quit", [](ScriptedAbout&) { plat::PostQuitMessage(4); }},
    };
    for (const auto& [name, ending] : endings) {
        // A new window for each ending, so one ending's state cannot carry into the next.
        ScriptedAbout about(owner, ending);
        about.ShowAboutBox(&owner);
        EXPECT_TRUE(about.ownerDisabledMeanwhile) << name;
        EXPECT_TRUE(owner.IsWindowEnabled()) << name;
        EXPECT_FALSE(about.IsCreated()) << name;
    }
    // The dialog's loop must leave the posted quit in the queue, where the main loop takes it and
    // returns its code.
    int code = 0;
    ASSERT_TRUE(plat::IsQuitPending(&code)) << "the quit request is left for the main loop";
    EXPECT_EQ(code, 4);
    EXPECT_EQ(plat::RunMessageLoop(), 4);
}

TEST_F(AboutTest, ALinkActsOnlyWhenPressedAndReleasedOnIt)
{
    ScriptedAbout about(owner, [](ScriptedAbout& a) {
        // Pressed on 4 and released on 5, so neither acts and no zone stays pressed.
        a.Click(4, 5);
        EXPECT_TRUE(a.opened.empty()) << "released over another link";
        EXPECT_EQ(a.GetPressedZone(), 0);
        // These clicks run in the order 5, 4, 2, 3, so the recorded targets come from 5 then 4,
        // and the pages from 2 then 3.
        a.Click(5);
        a.Click(4);
        a.Click(2);
        EXPECT_EQ(a.GetHotZone(), 0) << "after the licence page";
        a.Click(3);
        plat::SimulateMouseMove(a, {400, 540});
        EXPECT_EQ(a.GetHotZone(), 0);
        // The mouse moves into empty space with no button down.
        EXPECT_NE(plat::Wnd::GetCapture(), &a) << "empty space releases the capture";
        a.Click(1);
    });
    about.ShowAboutBox(&owner);
    EXPECT_EQ(about.opened, (std::vector<std::wstring>{L"https://www.example.com/kelvora", L"mailto:support@example.com"}));
    ASSERT_EQ(about.pages.size(), 2u);
    EXPECT_EQ(about.pages[0], std::make_pair(std::wstring(L"License Agreement"), 455u));
    EXPECT_EQ(about.pages[1], std::make_pair(std::wstring(L"Third-Party Software"), 454u));
}

bool FocusInside(const plat::Wnd& window)
{
    // True when the focused window, or any window above it in the parent chain, is `window`.
    for (const plat::Wnd* wnd = plat::Wnd::GetFocus(); wnd != nullptr; wnd = wnd->GetParent())
        if (wnd == &window)
            return true;
    return false;
}

// A licence page that, once it has the keys, notes who holds the mouse and
// whether its owner takes input, then closes the way the test asks.
class ClosingPage : public CLicenseTermsDlg {
public:
    ClosingPage(plat::Wnd* about, std::function<void(ClosingPage&)> close)
        : CLicenseTermsDlg(L"License Agreement", 455, about), m_about(*about), m_close(std::move(close))
    {
    }
    bool OnKickIdle() override
    {
        // Acts once; later idle turns return at once.
        if (closing)
            return false;
        // Long enough for the window system to hand it the keys.
        if (!FocusInside(*this) && ++m_turns < 2000)
            return false;
        closing = true;
        hadKeys = FocusInside(*this);
        // The page checks that the about window no longer holds the capture it had from the click.
        captureElsewhere = plat::Wnd::GetCapture() != &m_about;
        aboutDisabled = !m_about.IsWindowEnabled();
        m_close(*this);
        return false;
    }
    bool closing = false;
    bool hadKeys = false;
    bool captureElsewhere = false;
    bool aboutDisabled = false;

private:
    plat::Wnd& m_about;
    std::function<void(ClosingPage&)> m_close;
    int m_turns = 0;
};

// A page opened from the about box has the mouse and the keys; its Close
// button, Escape and Return close it, and the about box has them back
// (Escape then closes it too).
TEST_F(AboutTest, ALicencePageTakesTheMouseAndKeysAndGivesThemBack)
{
    const std::vector<std::pair<const char*, std::function<void(ClosingPage&)>>> closings = {
        {"Close button",
         [](ClosingPage& p) {
             plat::Wnd* button = p.GetDlgItem(CLicenseTermsDlg::IdClose);
             RECT r;
             button->GetClientRect(&r);
             plat::SimulateClick(*button, plat::MouseButton::Left, Centre(r));
         }},
        {"Escape", [](ClosingPage&) { plat::SimulateKey(*plat::Wnd::GetFocus(), VK_ESCAPE, L"\x1b"); }},
        {"Return", [](ClosingPage&) { plat::SimulateKey(*plat::Wnd::GetFocus(), VK_RETURN, L"\r"); }},
    };
    for (const auto& [name, closing] : closings) {
        std::unique_ptr<ClosingPage> page;
        bool aboutHasKeysAgain = false;
        bool aboutEnabledAgain = false;
        ScriptedAbout about(owner, [&](ScriptedAbout& a) {
            // Replaced inside the script, so the page runs modally from within the about window's
            // loop, one loop inside the other.
            a.SetPageShower([&](const std::wstring&, UINT) {
                page = std::make_unique<ClosingPage>(&a, closing);
                page->DoModal();
            });
            a.Click(2);
            // Read after Click returns, which happens only once the page's DoModal has ended.
            aboutEnabledAgain = a.IsWindowEnabled();
            // Up to 2000 turns of 2 ms, waiting for the keys to come back to the about window.
            for (int turn = 0; turn < 2000 && !aboutHasKeysAgain; ++turn) {
                plat::PumpMessages();
                plat::Sleep(2);
                aboutHasKeysAgain = plat::Wnd::GetFocus() == &a;
            }
            // Closes the about window, so ShowAboutBox returns and the checks below run.
            plat::SimulateKey(a, VK_ESCAPE);
        });
        about.ShowAboutBox(&owner);
        ASSERT_NE(page, nullptr) << name;
        EXPECT_TRUE(page->closing) << name;
        EXPECT_TRUE(page->hadKeys) << name;
        EXPECT_TRUE(page->captureElsewhere) << name << ": the about box kept the mouse";
        EXPECT_TRUE(page->aboutDisabled) << name;
        EXPECT_FALSE(page->IsCreated()) << name;
        EXPECT_TRUE(aboutEnabledAgain) << name;
        EXPECT_TRUE(aboutHasKeysAgain) << name;
        EXPECT_FALSE(about.IsCreated()) << name;
        EXPECT_TRUE(owner.IsWindowEnabled()) << name;
    }
}

TEST(LicenseTermsFilterTest, OnlyThePagesOwnTargetsAreFollowedInside)
{
    struct Case {
        const wchar_t* target;
        bool inside;
    };
    // Cases: a root target with nothing after the slashes counts as the page, but one with a path
    // does not. An upper-case scheme and the empty text are outside, and an anchor is inside.
    for (const Case& c : {Case{L"http:///", true}, Case{L"http:///x", false}, Case{L"res://kelvora/455", true},
                          Case{L"RES://kelvora", false}, Case{L"#curl", true}, Case{L"https://zlib.net", false},
                          Case{L"mailto:support@example.com", false}, Case{L"", false}}) {
        EXPECT_EQ(IsPageNavigation(c.target), c.inside) << std::wstring(c.target).c_str();
    }
}

// Shows the page, follows an outside link and an anchor, then Escape.
class ScriptedLicenseDlg : public CLicenseTermsDlg {
public:
    using CLicenseTermsDlg::CLicenseTermsDlg;
    bool OnKickIdle() override
    {
        // Acts on the third idle turn only, giving the page time to load first.
        if (++turns != 3)
            return false;
        auto* page = dynamic_cast<plat::HtmlView*>(GetDlgItem(IdPage));
        if (page == nullptr) {
            // Without the page control the dialog ends with 0, so DoModal returns and the test
            // fails instead of hanging.
            EndDialog(0);
            return false;
        }
        text = page->GetPlainText();
        const int top = page->GetScrollPosition();
        page->FollowLink(L"https://zlib.net/zlib_license.html");
        // The scroll change from following an outside link; the test expects 0.
        scrollAfterOutsideLink = page->GetScrollPosition() - top;
        page->FollowLink(L"#curl");
        scrolledByAnchor = page->GetScrollPosition() > top;
        plat::Bitmap picture;
        if (plat::GrabWindow(*this, picture))
            picture.SaveAsPng(kvtest::PicturePath("license_terms.png"));
        // Sent to the page control, so Escape must travel on to the dialog, which then returns
        // IDCANCEL.
        plat::SimulateKey(*page, VK_ESCAPE, L"\x1b");
        return false;
    }
    int turns = 0;
    std::wstring text;
    // Starts at -1, so a script that never got this far cannot pass for one that did not scroll.
    int scrollAfterOutsideLink = -1;
    bool scrolledByAnchor = false;
};

TEST_F(AboutTest, LicencePageShowsItsResourceAndSendsOutsideLinksAway)
{
    // Opened directly with resource 454, whose text must name one of the bundled libraries.
    ScriptedLicenseDlg dialog(L"Third-Party Software", 454, &owner);
    std::vector<std::wstring> opened;
    dialog.SetOpener([&](const std::wstring& target) { opened.push_back(target); });
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL) << "Escape reaches the dialog";
    EXPECT_NE(dialog.text.find(L"RapidJSON"), std::wstring::npos);
    EXPECT_EQ(opened, std::vector<std::wstring>{L"https://zlib.net/zlib_license.html"});
    EXPECT_EQ(dialog.scrollAfterOutsideLink, 0) << "the page stays where it was";
    EXPECT_TRUE(dialog.scrolledByAnchor);
}

} // namespace
