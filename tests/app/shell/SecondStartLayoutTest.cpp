// The program as every user meets it the second time: started as a new user
// on the sample trace, quit, and started again with the profile the first
// start wrote. The Signals box and the Flags box must show their names and
// symbols as whole as the first start did: neither the restored docking
// layout nor restoring a box left minimised or showing one left closed may
// leave their columns at the widths of a passing size.

#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/toolboxes/flags/CFlagToolBox.h"
#include "kelvora-app/toolboxes/signallist/CSignalToolBox.h"
#include "core/TextCutWatch.h"
#include "platform/Bitmap.h"
#include "signals/CSignal.h"
#include "ui/ControlHelpers.h"

#include "CutTextSupport.h"
#include "FirstStartApp.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>
#include <sstream>

namespace {

std::vector<int> ColumnWidths(const CListCtrl& list)
{
    std::vector<int> widths;
    for (int column = 0; column < list.GetColumnCount(); ++column)
        widths.push_back(list.GetColumnWidth(column));
    return widths;
}

std::string Columns(const std::vector<int>& now, const std::vector<int>& first)
{
    std::ostringstream text;
    text << "columns of " << now[0] << " and " << now[1] << " px, at the first start " << first[0] << " and "
         << first[1] << " px";
    return text.str();
}

class SecondStartLayout : public app_test::FirstStartApp {
protected:
    void SetUp() override
    {
        // As the program's entry does: both starts take their fonts from the window system.
        plat::InitUi();
        FirstStartApp::SetUp();
    }
    CSignalToolBox& SignalBox() const
    {
        return dynamic_cast<CSignalToolBox&>(*app->GetMainFrame()->GetToolBox(kSignalsToolBox));
    }
    CSignalListCtrl& SignalList() const { return SignalBox().GetList(); }
    CFlagListCtrl& FlagList() const
    {
        return dynamic_cast<CFlagToolBox&>(*app->GetMainFrame()->GetToolBox(kFlagsToolBox)).GetList();
    }

    // Every signal row's name and symbol against its cell: the name from its
    // text start to the symbol column, the symbol in that column after its
    // margin of 6 pixels.
    std::string CutSignalTexts() const
    {
        CSignalListCtrl& list = SignalList();
        std::ostringstream cut;
        const int nameRight = list.GetColumnWidth(0);
        const int symbolWidth = list.GetColumnWidth(1) - 6;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            const CSignal* signal = list.GetRowSignal(row);
            if (signal == nullptr)
                continue;
            const int nameWidth = GetTextExtentIn(*GetDefaultFont(), signal->GetName()).cx;
            if (list.GetTextStart(*list.GetRowItem(row)) + nameWidth > nameRight)
                cut << " name of row " << row << " (" << nameWidth << " px of text)";
            const int symbol = GetTextExtentIn(*GetDefaultFont(), signal->GetSymbolicName()).cx;
            if (symbol > symbolWidth)
                cut << " symbol of row " << row << " (" << symbol << " px of text)";
        }
        return cut.str();
    }
    int RowOf(const std::wstring& name) const
    {
        for (int row = 0; row < SignalList().GetItemCount(); ++row)
            if (const CSignal* signal = SignalList().GetRowSignal(row); signal != nullptr && signal->GetName() == name)
                return row;
        return -1;
    }

    // The names and symbols of the document the main window had to cut when
    // it was drawn.
    std::string CutNames(const char* picture) const
    {
        const std::set<std::wstring> names = app_test::NamesAndSymbols(*document);
        TextCutWatch watch;
        plat::Bitmap shot;
        EXPECT_TRUE(app->GetMainFrame()->Grab(shot));
        EXPECT_TRUE(shot.SaveAsPng(kvtest::PicturePath(picture)));
        std::vector<TextCutWatch::Cut> cut;
        std::copy_if(watch.GetCuts().begin(), watch.GetCuts().end(), std::back_inserter(cut),
                     [&names](const TextCutWatch::Cut& each) { return names.count(each.original) != 0; });
        return app_test::Describe(cut);
    }
};

// How the user left the Signals box at the quit, and brings it back at the
// second start.
enum class LeftAs { Minimised, Closed };

class SecondStartOfALeftBox : public SecondStartLayout, public ::testing::WithParamInterface<LeftAs> {};

} // namespace

TEST_F(SecondStartLayout, SignalAndFlagColumnsShowTheirTextsWholeAgain)
{
    ASSERT_GE(RowOf(L"EngineSpeed"), 0);
    ASSERT_FALSE(document->GetFlagList().empty());
    EXPECT_EQ(CutSignalTexts(), "") << "at the first start";
    EXPECT_EQ(CutNames("second-start-1.png"), "") << "at the first start";
    const std::vector<int> firstSignalColumns = ColumnWidths(SignalList());
    const std::vector<int> firstFlagColumns = ColumnWidths(FlagList());
    Quit();

    // The same trace again, with the profile the first start wrote.
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(app->GetMainFrame()->IsPaneVisible(kSignalsToolBox));
    ASSERT_GE(RowOf(L"EngineSpeed"), 0);
    const int temperature = RowOf(L"Overtemperature");
    ASSERT_GE(temperature, 0);
    ASSERT_EQ(SignalList().GetRowSignal(temperature)->GetSymbolicName(), L"errOvTemp");
    const std::vector<int> signalColumns = ColumnWidths(SignalList());
    EXPECT_EQ(CutSignalTexts(), "") << Columns(signalColumns, firstSignalColumns);
    EXPECT_EQ(CutNames("second-start-2.png"), "");
    // The box has the width it had when it closed: its columns too.
    EXPECT_EQ(signalColumns, firstSignalColumns);
    EXPECT_EQ(ColumnWidths(FlagList()), firstFlagColumns);
}

TEST_P(SecondStartOfALeftBox, SignalColumnsFitWhenTheBoxComesBack)
{
    const std::vector<int> firstSignalColumns = ColumnWidths(SignalList());
    if (GetParam() == LeftAs::Minimised)
        SignalBox().Minimize();
    else
        app->GetMainFrame()->ShowPane(kSignalsToolBox, false);
    Quit();

    // The same trace again, with the profile the first start wrote.
    ASSERT_NO_FATAL_FAILURE(Start());
    if (GetParam() == LeftAs::Minimised) {
        ASSERT_TRUE(SignalBox().IsMinimized());
        SignalBox().Restore();
    } else {
        ASSERT_FALSE(app->GetMainFrame()->IsPaneVisible(kSignalsToolBox));
        app->GetMainFrame()->ShowToolBox(kSignalsToolBox);
    }
    app_test::PumpFor(std::chrono::milliseconds(100));
    // The rows the columns are measured against: a box shown again by
    // ShowToolBox is not told of the document by itself (one restored from
    // its strip is).
    if (GetParam() == LeftAs::Closed)
        SignalBox().Sync(false, true);
    ASSERT_GE(RowOf(L"EngineSpeed"), 0);
    const std::vector<int> signalColumns = ColumnWidths(SignalList());
    EXPECT_EQ(CutSignalTexts(), "") << Columns(signalColumns, firstSignalColumns);
}

INSTANTIATE_TEST_SUITE_P(Box, SecondStartOfALeftBox, ::testing::Values(LeftAs::Minimised, LeftAs::Closed),
                         [](const ::testing::TestParamInfo<LeftAs>& info) {
                             return info.param == LeftAs::Minimised ? "Minimised" : "Closed";
                         });
