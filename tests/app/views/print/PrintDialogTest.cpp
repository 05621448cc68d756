// The print dialogs shown offscreen and driven by the test: the option
// list and its dependencies, the page-count texts and buttons, the range
// offered, Cancel, Print and Preview against the process-wide masks, the
// thumbnails' geometry, and the message without any printer.

#include "DocumentTestSupport.h"
#include "GraphExSuite.h"

#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "kelvora-app/views/PrintPageCount.h"
#include "kelvora-app/views/PrintSettings.h"
#include "kelvora-app/views/print/CPrintDlgGraph.h"
#include "kelvora-app/views/print/CPrintDlgTable.h"
#include "platform/DC.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Printer.h"
#include "platform/WinMessages.h"
#include "ui/CCheckBox.h"
#include "ui/CCheckListBox.h"
#include "ui/gfx/GraphEx.h"

#include <gtest/gtest.h>

#include <functional>

using namespace app_test;

namespace {

// A private message posted once the dialog is set up, so the script runs inside DoModal's message
// loop with every control created.
constexpr UINT kScript = WM_APP + 7;

// A dialog that runs the test's script once it is up.
template <typename Base>
class Scripted : public Base {
public:
    // Wraps any print dialog Base with the test's page counter and a script that receives the
    // dialog itself; the script has to end the dialog.
    Scripted(CKelvoraDoc* document, PrintPageCounter counter, std::function<void(Scripted&)> script)
        : Base(document, std::move(counter)), m_script(std::move(script))
    {
    }
    // When set, HasPrinter reports no printer, which lets a test reach the message shown without
    // any printer.
    bool noPrinter = false;
    using Base::GetDlgItem;

protected:
    bool HasPrinter() const override { return !noPrinter; }
    // The script is posted, not called here, so the base set-up finishes and its result is
    // returned unchanged before the script touches any control.
    bool OnInitDialogWindow() override
    {
        const bool result = Base::OnInitDialogWindow();
        this->PostMessage(kScript);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The count timer is killed before the script runs, so pages are counted only when the
        // script calls CountPages and each count can be checked.
        if (message == kScript) {
            // The count's timer is the test's: ticks are run by hand.
            this->KillTimer(CPrintDlgEx::CountTimer);
            m_script(*this);
            return 0;
        }
        return Base::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(Scripted&)> m_script;
};

std::wstring TextOf(plat::Wnd& dialog, UINT id)
{
    plat::Wnd* control = dialog.GetDlgItem(id);
    return control != nullptr ? control->GetWindowText() : L"<none>";
}

// A control that cannot be found counts as disabled.
bool IsEnabled(plat::Wnd& dialog, UINT id)
{
    plat::Wnd* control = dialog.GetDlgItem(id);
    return control != nullptr && control->IsWindowEnabled();
}

class PrintDialogTest : public app_test::GraphExSuite<::testing::Test> {
protected:
    // The graph and table masks and the print range are process-wide; each is saved and set to its
    // default here, and TearDown puts the saved ones back so no test leaks its choices into the
    // next.
    void SetUp() override
    {
        graph = GetGraphPrintOptions();
        tableMask = GetTablePrintOptions();
        range = GetPrintRange();
        SetGraphPrintOptions(kDefaultGraphPrintOptions);
        SetTablePrintOptions(kDefaultTablePrintOptions);
        SetPrintRange(PrintWholeDocument);
    }
    void TearDown() override
    {
        SetGraphPrintOptions(graph);
        SetTablePrintOptions(tableMask);
        SetPrintRange(range);
    }

    // Counts pages as the test says.
    PrintPageCounter Counter(int pages, bool more = false)
    {
        // Each count records the graph mask in force and whether the context prints, tells the
        // dialog through going whether counting goes on, and returns the test's page count; the
        // middle argument is ignored.
        return [this, pages, more](plat::DC& dc, bool, bool* going) {
            seenMasks.push_back(GetGraphPrintOptions());
            printing.push_back(dc.IsPrinting());
            *going = more;
            return pages;
        };
    }

    // Filled by every count in call order, so back() is the latest count's mask.
    std::vector<int> seenMasks;
    std::vector<bool> printing;
    int graph = 0;
    int tableMask = 0;
    int range = 0;
};

} // namespace

TEST_F(PrintDialogTest, ListsStartFromTheMasksAndDependentItemsFollowTheirItem)
{
    std::vector<std::wstring> items;
    std::vector<bool> checks;
    std::wstring caption;
    // A null document is enough for the option list; the script reads the caption and every item
    // with its check, then cancels.
    Scripted<CPrintDlgGraph> dialog(nullptr, Counter(1), [&](auto& d) {
        caption = d.GetWindowText();
        CCheckListBox* list = d.GetOptionList();
        for (int i = 0; i < list->GetCount(); ++i) {
            items.push_back(list->GetText(i));
            checks.push_back(list->GetCheck(i));
        }
        // "Flags" off disables and unchecks "Signal values at cursors/flags";
        // on again enables it, still unchecked.
        list->SetCheck(3, true);
        ASSERT_TRUE(list->Toggle(2));
        EXPECT_FALSE(list->IsEnabled(3));
        EXPECT_FALSE(list->GetCheck(3));
        EXPECT_FALSE(list->Toggle(3)) << "a disabled item does not toggle";
        ASSERT_TRUE(list->Toggle(2));
        EXPECT_TRUE(list->IsEnabled(3));
        EXPECT_FALSE(list->GetCheck(3));
        d.EndDialog(plat::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(nullptr), plat::IDCANCEL);
    EXPECT_EQ(caption, L"Print - Graph");
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[0], L" Signal names on each page");
    EXPECT_EQ(items[6], L" Page numbers and document name");
    // The default graph mask leaves only item 3 unchecked.
    EXPECT_EQ(checks, (std::vector<bool>{true, true, true, false, true, true, true}));

    items.clear();
    checks.clear();
    Scripted<CPrintDlgTable> table(nullptr, Counter(1), [&](auto& d) {
        caption = d.GetWindowText();
        CCheckListBox* list = d.GetOptionList();
        for (int i = 0; i < list->GetCount(); ++i) {
            items.push_back(list->GetText(i));
            checks.push_back(list->GetCheck(i));
        }
        // In the table list, item 2 depends on item 3: toggling item 3 off disables item 2.
        EXPECT_TRUE(list->IsEnabled(2)) << "flag column follows Flags, which is on";
        ASSERT_TRUE(list->Toggle(3));
        EXPECT_FALSE(list->IsEnabled(2));
        d.EndDialog(plat::IDCANCEL);
    });
    EXPECT_EQ(table.DoModal(nullptr), plat::IDCANCEL);
    EXPECT_EQ(caption, L"Print - Table");
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[1], L" Time column on each page");
    EXPECT_EQ(checks, (std::vector<bool>{true, false, false, true, true, true, true}));
}

TEST_F(PrintDialogTest, TheCountSaysHowManyPagesAndHoldsTheButtonsUntilItIsDone)
{
    struct Case {
        int pages;
        bool more;
        const wchar_t* text;
        bool enabled;
    };
    // Zero pages gives the paper-format text with the buttons disabled; 12 pages with more to
    // count keeps them disabled; 10,001 pages with more still enables them because the text
    // already caps at 10,000.
    const Case cases[] = {
        {0, false, L"Inappropriate paper format!", false},
        {1, false, L"makes 1 page(s)", true},
        {12, true, L"makes 12 page(s)", false},
        {10001, true, L"makes more than 10,000 pages", true},
    };
    for (const Case& c : cases) {
        std::wstring text;
        bool enabled = false;
        Scripted<CPrintDlgTable> dialog(nullptr, Counter(c.pages, c.more), [&](auto& d) {
            // The timer is killed again after RefreshPreview, so the one count in this case is the
            // CountPages call below.
            d.RefreshPreview();
            d.KillTimer(CPrintDlgEx::CountTimer);
            EXPECT_FALSE(IsEnabled(d, CPrintDlgEx::IdPrint)) << "not before the count";
            d.CountPages();
            text = TextOf(d, CPrintDlgEx::IdPageCount);
            enabled = IsEnabled(d, CPrintDlgEx::IdPrint);
            EXPECT_EQ(IsEnabled(d, CPrintDlgEx::IdPreview), enabled);
            d.EndDialog(plat::IDCANCEL);
        });
        dialog.DoModal(nullptr);
        EXPECT_EQ(text, c.text) << c.pages;
        EXPECT_EQ(enabled, c.enabled) << c.pages;
        // Each count also stores its page count process-wide.
        EXPECT_EQ(GetLastPrintPageCount(), c.pages);
    }
    // Across all four cases every count ran on a printing context.
    EXPECT_TRUE(std::all_of(printing.begin(), printing.end(), [](bool p) { return p; }))
        << "counted on a printer context";
}

TEST_F(PrintDialogTest, CancelKeepsTheMasksWhilePrintAndPreviewStoreTheCheckedOnes)
{
    // Each button gets a fresh dialog and a reset mask, so a store made by Print or Preview cannot
    // affect the next case.
    for (UINT button : {UINT(plat::IDCANCEL), UINT(CPrintDlgEx::IdPrint), UINT(CPrintDlgEx::IdPreview)}) {
        SetGraphPrintOptions(kDefaultGraphPrintOptions);
        seenMasks.clear();
        Scripted<CPrintDlgGraph> dialog(nullptr, Counter(3), [&](auto& d) {
            // Toggling item 0 clears bit 1, so the options on screen are the default mask without
            // that bit.
            d.GetOptionList()->Toggle(0);
            d.CountPages();
            // The count runs with the options on screen but puts the stored mask back once it
            // returns.
            EXPECT_EQ(GetGraphPrintOptions(), kDefaultGraphPrintOptions) << "restored after the tick";
            d.SendMessage(WM_COMMAND, button, 0);
        });
        const int answer = dialog.DoModal(nullptr);
        ASSERT_FALSE(seenMasks.empty());
        EXPECT_EQ(seenMasks.back(), kDefaultGraphPrintOptions & ~1) << "the count uses the options on screen";
        if (button == plat::IDCANCEL) {
            EXPECT_EQ(answer, plat::IDCANCEL);
            EXPECT_EQ(GetGraphPrintOptions(), kDefaultGraphPrintOptions);
        } else {
            // Print ends the dialog with IDOK; Preview ends it with IDCANCEL but flags the
            // preview; both store the checked options.
            EXPECT_EQ(answer, button == CPrintDlgEx::IdPrint ? plat::IDOK : plat::IDCANCEL);
            EXPECT_EQ(dialog.IsPreviewRequested(), button == CPrintDlgEx::IdPreview);
            EXPECT_EQ(GetGraphPrintOptions(), kDefaultGraphPrintOptions & ~1);
        }
    }
}

class PrintRangeTest : public app_test::GraphExSuite<ScratchFolder> {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        saved = GetPrintRange();
        path = Path("range.kvtrace");
        // One signal with two stamps one second apart, so the flags added later fall within the
        // trace.
        WriteTrace(path, {{L"bench", {{1'768'464'000'000'000'000, 1'768'464'001'000'000'000}}}});
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
    }
    void TearDown() override { SetPrintRange(saved); }

    TestHost host;
    MessageBoxes boxes;
    std::filesystem::path path;
    OpenDocument document;
    int saved = 0;
};

TEST_F(PrintRangeTest, TheCursorSpanIsOfferedOnlyWithBothCursors)
{
    // Opens the graph dialog on the document, reports whether the cursor-span box is enabled and
    // checked, optionally checks it and refreshes, and returns whether the dialog left
    // PD_NOSELECTION out of its flags.
    const auto run = [&](bool* spanEnabled, bool* spanChecked, bool chooseSpan) {
        Scripted<CPrintDlgGraph> dialog(document.document.get(), [](plat::DC&, bool, bool* more) {
            *more = false;
            return 1;
        },
                                        [&](auto& d) {
                                            *spanEnabled = IsEnabled(d, CPrintDlgEx::IdCursorSpan);
                                            auto* span = dynamic_cast<CCheckBox*>(d.GetDlgItem(CPrintDlgEx::IdCursorSpan));
                                            *spanChecked = span != nullptr && span->GetCheck();
                                            if (chooseSpan && span != nullptr) {
                                                span->SetCheck(true);
                                                d.RefreshPreview();
                                            }
                                            d.EndDialog(plat::IDCANCEL);
                                        });
        dialog.DoModal(nullptr);
        return (dialog.m_pd.flags & plat::PD_NOSELECTION) == 0;
    };
    CFlagList& flags = document->GetFlagList();
    // Only the red "R" flag exists, so the stored cursor-span range cannot be offered and falls
    // back to the whole document.
    ASSERT_TRUE(flags.AddFlag(new CFlag(L"R", 1'768'464'000'500'000'000, kRedCursorColor, FlagKind::Flag, true, L"")));
    bool enabled = true;
    bool checked = true;
    SetPrintRange(PrintCursorSpan);
    EXPECT_FALSE(run(&enabled, &checked, false)) << "no \"B\": no span";
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(checked) << "a range the dialog does not offer is not kept";
    EXPECT_EQ(GetPrintRange(), PrintWholeDocument);

    // With the blue "B" flag the span is offered; checking it and refreshing stores the range even
    // though the dialog is then cancelled.
    ASSERT_TRUE(flags.AddFlag(new CFlag(L"B", 1'768'464'000'700'000'000, kBlueCursorColor, FlagKind::Flag, true, L"")));
    EXPECT_TRUE(run(&enabled, &checked, true));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(GetPrintRange(), PrintCursorSpan) << "every refresh stores the range";
}

TEST_F(PrintDialogTest, WithoutAnyPrinterTheMessageIsShownAndNothingPrints)
{
    std::vector<std::wstring> messages;
    // The handler collects each message's text and answers IDOK; the previous handler is put back
    // once the dialog returns.
    const plat::MessageBoxHandler previous = plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& request) {
        messages.push_back(request.text);
        return plat::IDOK;
    });
    bool shown = false;
    Scripted<CPrintDlgGraph> dialog(nullptr, Counter(1), [&](auto& d) {
        shown = true;
        d.EndDialog(plat::IDOK);
    });
    dialog.noPrinter = true;
    // Without a printer DoModal returns IDCANCEL before the dialog is up, so the script never runs
    // and exactly one message is shown.
    EXPECT_EQ(dialog.DoModal(nullptr), plat::IDCANCEL);
    plat::SetMessageBoxHandler(previous);
    EXPECT_FALSE(shown);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(L"No printer driver found.", 0), 0u);
}

TEST(PrintThumbnails, FourPagesCentredInTheAreaWiderInLandscape)
{
    struct Case {
        RECT area;
        bool portrait;
        RECT topLeft;
    };
    // H = 120, c = 6, H / 40 = 3, centre (100, 60).
    const Case cases[] = {
        // portrait: height (120 - 6) / 2 = 57, width 0.8 x 57 = 45.
        {RECT{0, 0, 200, 120}, true, RECT{97 - 45, 57 - 57, 97, 57}},
        // landscape: height (120 - 30) / 2 = 45, width 1.4 x 45 = 62.99..., truncated.
        {RECT{0, 0, 200, 120}, false, RECT{97 - 62, 57 - 45, 97, 57}},
    };
    // Page 1 sits right of page 0 after a gap of 6, page 2 below it after the same gap, and page 3
    // lines up with page 0's left edge.
    for (const Case& c : cases) {
        const std::array<RECT, 4> pages = LayOutPrintThumbnails(c.area, c.portrait);
        EXPECT_EQ(pages[0], c.topLeft) << c.portrait;
        EXPECT_EQ(pages[1].left, c.topLeft.right + 6);
        EXPECT_EQ(pages[2].top, c.topLeft.bottom + 6);
        EXPECT_EQ(pages[3].left, c.topLeft.left);
        // Two thumbnails and one gap span the block, and only landscape pages are wider than tall.
        EXPECT_EQ(pages[2].right - pages[0].left, 2 * (c.topLeft.right - c.topLeft.left) + 6);
        EXPECT_EQ(pages[1].Width() > pages[1].Height(), !c.portrait);
    }
}
