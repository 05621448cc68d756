/*
 * Runs the real storage repair through the modal repair dialog, as it happens when a damaged trace
 * is opened as a document. RepairingHost answers the document's repair request by running
 * WatchedRepairDlg. On its first idle turn that dialog presses Enter in the target field. It then
 * watches the progress bar, grabs one picture of itself while the repair runs, and hands what it
 * saw to the host. The tests check that the copy opens with the recovered signals, that the
 * damaged file's bytes never change, and that a file with nothing to recover leaves no copy.
 */
#include "DocumentTestSupport.h"

#include "../dm/BlockFileTestSupport.h"
#include "dm/Block.h"
#include "dm/BlockManager.h"
#include "dm/ByteOrder.h"
#include "SampleTrace.h"

#include "DialogTestSupport.h"
#include "kelvora-app/dialogs/CRepairDlg.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"
#include "platform/WinMessages.h"
#include "platform/WindowGrab.h"
#include "ui/CProgressCtrl.h"
#include "ui/gfx/GraphEx.h"
#include "TestPaths.h"

using namespace app_test;

namespace {

// What a crash leaves: a trace opened for writing reads as not closed on
// disk until it is closed again; the copy is taken meanwhile.
void WriteUnclosedTrace(const std::filesystem::path& path, int signals, int samples)
{
    // Every signal gets the same sample times, one per sample: 1000, 1010, 1020 and so on.
    std::vector<std::vector<std::int64_t>> times(static_cast<std::size_t>(signals));
    for (auto& signal : times)
        for (int k = 0; k < samples; ++k)
            signal.push_back(1000 + 10 * k);
    // The trace is first written closed under a sibling name, run.closed beside run.kvtrace.
    const auto closed = std::filesystem::path(path).replace_extension(".closed");
    WriteTrace(closed, {{L"bench", times}});
    {
        // The copy is taken while the trace is open for writing, so it holds the not-closed state.
        // Leaving the scope closes the original again.
        DM::Trace open;
        ASSERT_EQ(open.Open(closed, false, false), 0u);
        std::filesystem::copy_file(closed, path);
    }
    DM::Trace probe;
    ASSERT_EQ(probe.Open(path, false, true), 3u) << "the copy reads as not closed";
}

// The dialog as the application runs it, driven by the user's Enter key;
// each idle slice does one step, so the progress can be seen on the way.
class WatchedRepairDlg : public CRepairDlg {
public:
    WatchedRepairDlg(int mode, const std::wstring& source)
        : CRepairDlg(mode, source, nullptr, DM::MakeStorageRepairEngine(), [this] { return m_tick += 100; })
    {
    }
    bool OnKickIdle() override
    {
        if (++turns > 100000)
            EndDialog(plat::IDCANCEL);  // a hung repair fails the test instead of the run
        // On the first turn, before any repair, the prompt is kept and Enter in the target field
        // starts the repair.
        if (turns == 1) {
            shownPrompt = GetPrompt();
            if (plat::Wnd* edit = GetDlgItem(IdTarget))
                plat::SimulateKey(*edit, VK_RETURN, L"\r");
        }
        const bool more = CRepairDlg::OnKickIdle();
        auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(IdProgress));
        // Observes only once, at the first turn where the bar has moved and work remains, so the
        // picture shows a repair in progress.
        if (more && !grabbed && bar != nullptr && bar->GetPos() > 0) {
            grabbed = true;
            barShown = bar->IsWindowVisible();
            abortEnabled = GetDlgItem(IdAbort)->IsWindowEnabled();
            cancelEnabled = GetDlgItem(plat::IDCANCEL)->IsWindowEnabled();
            plat::Bitmap picture(1, 1);
            plat::GrabWindow(*this, picture);
            picture.SaveAsPng(kvtest::PicturePath("repair_dialog.png"));
            grabWidth = picture.Width();
        }
        return more;
    }

    int turns = 0;
    std::wstring shownPrompt;
    bool grabbed = false;
    bool barShown = false;
    bool abortEnabled = false;
    // Starts true, so a run that never reaches the grab fails the check that Cancel was disabled.
    bool cancelEnabled = true;
    int grabWidth = 0;

private:
    uint32_t m_tick = 0;
};

class RepairingHost : public TestHost {
public:
    bool RunRepairDialog(bool requested, const std::wstring& path, std::wstring& target) override
    {
        // A repair the user asked for uses mode 1; one found while opening uses mode 0.
        WatchedRepairDlg dialog(requested ? 1 : 0, path);
        dialog.DoModal();
        run = {dialog.shownPrompt, dialog.grabbed, dialog.barShown, dialog.abortEnabled, dialog.cancelEnabled,
               dialog.grabWidth};
        // When no repaired copy was kept, it returns false and leaves target unchanged.
        if (!dialog.IsRepaired())
            return false;
        target = dialog.GetTargetPath();
        return true;
    }
    struct Run {
        std::wstring prompt;
        bool grabbed, barShown, abortEnabled, cancelEnabled;
        int grabWidth;
    } run{};
};

class RepairRunTest : public ScratchFolder {
protected:
    dialog_test::UiStrings ui;
};

TEST_F(RepairRunTest, EnterRepairsAnUnclosedTraceWithProgressAndTheCopyOpensWithEverySignal)
{
    const auto damaged = Path("run.kvtrace");
    // Three signals of 20000 samples each, in a file that reads as not closed.
    WriteUnclosedTrace(damaged, 3, 20000);
    const auto before = blockfile_test::ReadAll(damaged);
    RepairingHost host;
    MessageBoxes boxes;
    OpenDocument document;
    // The document gets its repair through the host's RunRepairDialog and opens the copy whose
    // path the host returns.
    ASSERT_TRUE(document->OnOpenDocument(damaged.wstring()));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(host.run.prompt, plat::LoadString(401)) << "opened in mode 0";
    EXPECT_TRUE(host.run.grabbed) << "progress was seen between slices";
    EXPECT_TRUE(host.run.barShown);
    EXPECT_TRUE(host.run.abortEnabled);
    EXPECT_FALSE(host.run.cancelEnabled) << "only Abort while running";
    EXPECT_GT(host.run.grabWidth, 300);

    ASSERT_EQ(document->GetSignals().size(), 3u);
    for (CSignal* signal : document->GetSignals())
        EXPECT_EQ(signal->GetSampleCount(), 20000);
    // Even after the damaged path is set as its name, the document reports the repaired copy's
    // name.
    document->SetPathName(damaged.wstring(), false);
    EXPECT_EQ(std::filesystem::path(document->GetPathName()).filename(), "run_repaired.kvtrace");
    EXPECT_EQ(blockfile_test::ReadAll(damaged), before) << "the damaged file is never changed";
    document->OnCloseDocument();
}

TEST_F(RepairRunTest, ATraceCutShortIsRepairedIntoACopyThatOpensWithoutAskingAgain)
{
    // The sample trace as an interrupted copy leaves it.
    const auto sample = Path("sample.kvtrace");
    ASSERT_TRUE(WriteSampleTrace(sample, "3"));
    const auto whole = blockfile_test::ReadAll(sample);
    const auto cut = Path("cut.kvtrace");
    // Keeps the first 93 percent of the bytes, rounded down: 10000 bytes would become 9300.
    blockfile_test::WriteAll(cut, blockfile_test::Bytes(whole.begin(), whole.begin() + whole.size() * 93 / 100));
    const auto before = blockfile_test::ReadAll(cut);

    RepairingHost host;
    MessageBoxes boxes;
    std::size_t signals = 0;
    {
        OpenDocument document;
        ASSERT_TRUE(document->OnOpenDocument(cut.wstring())) << "the repaired copy opens";
        EXPECT_TRUE(boxes.shown.empty()) << "no message after the repair";
        signals = document->GetSignals().size();
        document->OnCloseDocument();
    }
    EXPECT_EQ(blockfile_test::ReadAll(cut), before) << "the damaged file is never changed";

    OpenDocument copy;
    // A plain TestHost collects repair requests in repairs; opening the repaired copy must add
    // none.
    TestHost plainHost;
    ASSERT_TRUE(copy->OnOpenDocument(Path("cut_repaired.kvtrace").wstring()));
    EXPECT_TRUE(plainHost.repairs.empty()) << "the copy opens without asking for repair";
    EXPECT_EQ(copy->GetSignals().size(), signals);
    EXPECT_TRUE(boxes.shown.empty());
    copy->OnCloseDocument();
}

// A writer killed before its first records: an empty "Trace" record, and
// samples that no record names. The copy would hold no signal, so none is
// kept, the user is told, and no document opens.
TEST_F(RepairRunTest, AFileWithoutASignalToRecoverOpensNoEmptyCopy)
{
    const auto damaged = Path("early.kvtrace");
    {
        DM::BlockManager file;
        ASSERT_EQ(file.OpenFile(damaged, true, false), 0u);
        const std::string trace = "<Trace/>";
        // The text is written with its terminating NUL, size plus one bytes.
        blockfile_test::WritePayload(file, blockfile_test::Bytes(trace.c_str(), trace.c_str() + trace.size() + 1));
        // Twelve bytes of 1, whose first four are then overwritten with 7 in little-endian order.
        blockfile_test::Bytes data(4 + 8, 1);
        DM::StoreLE32(data.data(), 7);
        const std::uint32_t dataId = blockfile_test::WritePayload(file, data, DM::BlockKind::SignalData);
        // The time block names the data block by its id in its first four bytes and holds a 64-bit
        // value at byte 12, with zeros elsewhere.
        blockfile_test::Bytes time(12 + 16, 0);
        DM::StoreLE32(time.data(), dataId);
        DM::StoreLE64(time.data() + 12, 1'700'000'000'000'000'000);
        blockfile_test::WritePayload(file, time, DM::BlockKind::SignalTime);
        ASSERT_EQ(file.CloseFile(true), 0u);
    }
    RepairingHost host;
    MessageBoxes boxes;
    OpenDocument document;
    // No signal can be recovered, so the open fails and the only message shown is the no-signal
    // one.
    EXPECT_FALSE(document->OnOpenDocument(damaged.wstring()));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, plat::LoadString(410));
    EXPECT_FALSE(std::filesystem::exists(Path("early_repaired.kvtrace"))) << "no empty copy is left";
    EXPECT_TRUE(std::filesystem::exists(damaged));
}

} // namespace
