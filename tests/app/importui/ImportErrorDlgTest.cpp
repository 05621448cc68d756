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
                picture.SaveAsPng(std::filesystem::path(kvtest::BuildDir()) / "import_error_dialog.png");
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

} // namespace
