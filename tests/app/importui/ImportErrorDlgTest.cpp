#include "../dialogs/DialogTestSupport.h"

#include "kelvora-app/importui/CImportErrorDlg.h"
#include "kelvora-app/importui/ImportRowDrawing.h"
#include "exchange/CImportMessageLog.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"
#include "platform/WindowGrab.h"

#include <filesystem>
#include "TestPaths.h"

namespace {

// Answers what the open dialog shows, then closes it with a click on Close.
class InspectedErrorDlg : public CImportErrorDlg {
public:
    using CImportErrorDlg::CImportErrorDlg;

    bool OnKickIdle() override
    {
        if (++turns == 1) {
            CImportMessageListBox& list = GetMessageList();
            for (int i = 0; i < list.GetCount(); ++i)
                codes.push_back(list.GetMessage(i)->code);
            caption = GetDlgItem(IdCaption)->GetWindowText();
            plat::Bitmap picture(1, 1);
            if (PrintWindowTree(*this, picture)) {
                picture.SaveAsPng(kvtest::PicturePath("import_error_dialog.png"));
                POINT origin{0, 0};
                list.ClientToScreen(&origin);
                POINT dialog{0, 0};
                ClientToScreen(&dialog);
                // The middle of each row's icon box.
                for (int i = 0; i < list.GetCount(); ++i) {
                    const RECT row = list.GetItemRect(i);
                    iconColours.push_back(picture.GetPixel(origin.x - dialog.x + 16,
                                                           origin.y - dialog.y + row.top + row.Height() / 2 + 6));
                }
            }
            plat::Wnd* close = GetDlgItem(IdClose);
            RECT client;
            close->GetClientRect(&client);
            plat::SimulateClick(*close, plat::MouseButton::Left, POINT{client.Width() / 2, client.Height() / 2});
        }
        if (turns > 1000)
            EndDialog(-2);
        return false;
    }

    int turns = 0;
    std::vector<std::int32_t> codes;
    std::vector<COLORREF> iconColours;
    std::wstring caption;
};

TEST(ImportErrorDialog, ListsTheLogInCodeOrderUnderTheCaptionAndClosesWithEight)
{
    dialog_test::UiStrings strings;
    CImportMessageLog log;
    log.Add(false, 5, false, L"Channel 5 was skipped.");
    log.Add(true, 0, false, L"The source file is damaged.");
    log.Add(false, static_cast<std::int32_t>(0x80000001), true,
            L"The source file could not be imported completely, as the maximum count of signals per data source "
            L"was reached.");

    InspectedErrorDlg dialog(nullptr, &log, L"Errors occured during import.");
    EXPECT_EQ(dialog.DoModal(), 8);
    EXPECT_EQ(dialog.caption, L"Errors occured during import.");
    EXPECT_EQ(dialog.codes, (std::vector<std::int32_t>{static_cast<std::int32_t>(0x80000001), 0, 5}));
    ASSERT_EQ(dialog.iconColours.size(), 3u);
    // Warning, error, warning: the white cross of the error icon sits where
    // the warning's "!" is black; the warning's yellow body differs from both.
    EXPECT_NE(dialog.iconColours[0], dialog.iconColours[1]);
    EXPECT_EQ(dialog.iconColours[0], dialog.iconColours[2]);
}

// The bands of lines holding text (dark pixels) between x0 and x1 in the
// rows top..bottom of the picture.
std::vector<std::pair<int, int>> TextBands(const plat::Bitmap& picture, int x0, int x1, int top, int bottom)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = top; y < bottom; ++y) {
        bool ink = false;
        for (int x = x0; x < x1 && !ink; ++x) {
            const COLORREF c = picture.GetPixel(x, y);
            ink = GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96;
        }
        if (!ink)
            continue;
        if (!bands.empty() && bands.back().second == y)
            bands.back().second = y + 1;
        else
            bands.push_back({y, y + 1});
    }
    return bands;
}

// A message of two paragraphs shows both, whatever the dialog's width: its
// row grows to hold the wrapped text.
TEST(ImportErrorDialog, ARowHoldsEveryParagraphOfItsMessage)
{
    dialog_test::UiStrings strings;
    CImportMessageLog log;
    log.Add(true, 1, false,
            L"Writing to the target document failed.\n\nPlease make sure that there is enough free disk space and "
            L"write access is granted.");
    log.Add(false, 2, false, L"Channel 5 was skipped.");

    class Shot : public CImportErrorDlg {
    public:
        using CImportErrorDlg::CImportErrorDlg;
        bool OnKickIdle() override
        {
            // First size, wider, and back: the rows follow the width both ways.
            if (!widths.empty()) {
                RECT window;
                GetWindowRect(&window);
                const int change = widths.size() == 1 ? 400 : -400;
                MoveWindow(RECT{window.left, window.top, window.right + change, window.bottom});
            }
            CImportMessageListBox& list = GetMessageList();
            RECT client;
            list.GetClientRect(&client);
            widths.push_back(client.Width());
            plat::Bitmap picture(1, 1);
            EXPECT_TRUE(PrintWindowTree(list, picture));
            picture.SaveAsPng(kvtest::PicturePath("import_error_rows_" + std::to_string(widths.size()) + ".png"));
            const RECT row = list.GetItemRect(0);
            bands.push_back(TextBands(picture, row.left + 30, row.right - 4, row.top, row.bottom));
            // The next row's text stays in its own row.
            const RECT next = list.GetItemRect(1);
            nextBands.push_back(TextBands(picture, next.left + 30, next.right - 4, next.top, next.bottom).size());
            if (widths.size() == 3)
                EndDialog(8);
            return false;
        }
        std::vector<int> widths;
        std::vector<std::vector<std::pair<int, int>>> bands;
        std::vector<std::size_t> nextBands;
    };
    Shot dialog(nullptr, &log, L"Errors occured during import.");
    EXPECT_EQ(dialog.DoModal(), 8);
    ASSERT_EQ(dialog.bands.size(), 3u);
    EXPECT_GT(dialog.widths[1], dialog.widths[0]) << "made wider";
    EXPECT_EQ(dialog.widths[2], dialog.widths[0]) << "and back";
    for (std::size_t i = 0; i < dialog.bands.size(); ++i) {
        SCOPED_TRACE(dialog.widths[i]);
        const auto& bands = dialog.bands[i];
        // The first paragraph, a blank line, then the second paragraph (one
        // line or more): the gap between the paragraphs is the widest.
        ASSERT_GE(bands.size(), 2u);
        int widestGap = 0;
        std::size_t gapAfter = 0;
        for (std::size_t b = 1; b < bands.size(); ++b) {
            if (bands[b].first - bands[b - 1].second > widestGap) {
                widestGap = bands[b].first - bands[b - 1].second;
                gapAfter = b;
            }
        }
        EXPECT_EQ(gapAfter, 1u) << "the blank line follows the first paragraph's one line";
        const int lineHeight = bands[0].second - bands[0].first;
        EXPECT_GE(widestGap, lineHeight) << "a blank line lies between the paragraphs";
        EXPECT_EQ(dialog.nextBands[i], 1u);
    }
    EXPECT_EQ(dialog.bands[2], dialog.bands[0]);
}

} // namespace
