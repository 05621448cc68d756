/*
 * Tests of the import dialog. Each test builds small MDF4 files, or text files that are not MDF4,
 * in a scratch folder. It then runs a DrivenImportDlg modally, and that dialog plays scripted
 * callbacks on its idle turns. The tests check the row states, the progress percents, the .kvtrace
 * files written beside the sources, the documents the host opened and the message boxes shown. The
 * fixture registers the built-in MDF4 import with the manager before any dialog is built. Every
 * DoModal runs until a callback calls EndDialog, or until the turn limit in OnKickIdle ends it.
 */
#include "DocumentTestSupport.h"

#include "../../exchange/Mdf4Fixture.h"
#include "../../core/FileSizeLimit.h"
#include "../../core/ScratchDir.h"
#include "../dialogs/DialogTestSupport.h"
#include "kelvora-app/importui/CImportDlg.h"
#include "exchange/CImportManager.h"
#include "exchange/mdfimport/CMdfImportFilter.h"
#include "platform/Bitmap.h"
#include "platform/Resources.h"
#include "platform/WindowGrab.h"
#include "platform/SystemColors.h"
#include "ui/gfx/GraphExColors.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include "TestPaths.h"

using namespace app_test;
using namespace mdf4_test;

namespace {

// A small MDF4 file: a time master and the two channels, `records` samples.
// With backInTime, the last record's time lies before the others' (the
// import drops it with a warning).
void WriteMdf4(const std::filesystem::path& path, int records = 20, bool backInTime = false)
{
    Mdf4Writer w;
    // The master comes first in the channel chain, so each record starts with its time, followed
    // by one byte per channel.
    const std::uint64_t cn = AddCnChain(w, {Master(), {"Speed", 0, 0, 0, 0, 8, 8}, {"Temp", 0, 0, 0, 0, 9, 8}});
    std::vector<Bytes> rows;
    for (int i = 0; i < records; ++i) {
        // With backInTime and 20 records, the times run 0.00, 0.01 … 0.18 for rows 0 to 18, and
        // row 19 gets -1.0, earlier than every other row.
        const double time = backInTime && i == records - 1 ? -1.0 : 0.01 * i;
        // The static_cast wraps the byte values modulo 256. With 100000 records, row 300 stores 44
        // and 88.
        rows.push_back(Record().F64(time).U8(static_cast<std::uint8_t>(i)).U8(static_cast<std::uint8_t>(2 * i)).bytes);
    }
    // The data group holds one channel group whose record count equals records, and all rows are
    // joined into a single data block.
    ChainDataGroups(w, {AddDg(w, AddCg(w, {0, static_cast<std::uint64_t>(records), 10}, cn), w.AddDT(Concat(rows)))});
    w.Save(path);
}

void WriteText(const std::filesystem::path& path, const char* text)
{
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before any dialog reads it.
    std::ofstream(path) << text;
}

// The dialog as a user drives it: the script runs on the first idle turn,
// afterRun whenever a run has ended (its message answered). Each tick call
// advances the clock by 60 ms, so a slice takes one or two steps.
class DrivenImportDlg : public CImportDlg {
public:
    // The clock callback adds 60 before it returns, so the dialog sees 60, 120, 180… The document
    // may be null, which leaves only the new-trace target.
    DrivenImportDlg(CKelvoraDoc* document, CImportManager& manager)
        : CImportDlg(document, nullptr, manager, [this] { return m_clock += 60; })
    {
    }

    // Runs once, on the first idle turn, after the dialog window exists.
    std::function<void(DrivenImportDlg&)> script;
    // Called before the base idle step on each turn that begins with a run going. This lets a test
    // act in the middle of a run, for example to press Abort.
    std::function<void(DrivenImportDlg&)> whileRunning;
    std::function<void(DrivenImportDlg&, int run)> afterRun;
    // Holds one vector per run, with the progress percent after every idle turn that ends with
    // that run still going.
    std::vector<std::vector<int>> percents;
    // Counts finished runs. afterRun gets the count after it has been raised, so the first run is
    // 1.
    int runs = 0;

    bool OnKickIdle() override
    {
        // The counter rises on every turn, so the script can fire only on turn 1.
        if (++m_turns == 1 && script)
            script(*this);
        // This backstop ends the modal loop with -2 if a test never ends the dialog, instead of
        // spinning forever.
        if (m_turns > 100000)
            EndDialog(-2);
        // This is taken before the base step, so the turn on which that step finishes a run is
        // seen as a change from running to stopped.
        const bool wasRunning = IsImportRunning();
        if (wasRunning && whileRunning)
            whileRunning(*this);
        const bool more = CImportDlg::OnKickIdle();
        if (IsImportRunning()) {
            // m_recordedRun starts at -1, so the first running turn opens the vector for run 0.
            // Once runs has risen, the next run opens a fresh vector.
            if (m_recordedRun != runs) {
                percents.emplace_back();
                m_recordedRun = runs;
            }
            percents.back().push_back(GetProgressPercent());
        }
        // By the time the run shows as ended, the base step has already answered its summary
        // message.
        if (wasRunning && !IsImportRunning()) {
            ++runs;
            if (afterRun)
                afterRun(*this, runs);
            else
                EndDialog(plat::IDCANCEL);
        }
        // The dialog keeps asking for idle turns while a run is going, even if the base step wants
        // none.
        return more || IsImportRunning();
    }
    // The command goes through the dialog's own command handler, as a button click would.
    void Press(UINT id) { OnDialogCommand(id, 0); }
    bool Enabled(UINT id) const { return GetDlgItem(id)->IsWindowEnabled(); }

private:
    std::uint32_t m_clock = 0;
    int m_turns = 0;
    int m_recordedRun = -1;
};

class ImportDlgTest : public ::testing::Test {
protected:
    // Registers the built-in MDF4 import, so each dialog built from this manager can offer and
    // find that filter.
    ImportDlgTest()
    {
        CImportDllInfo* info = nullptr;
        GetBuiltinMdf4ImportDllInfo(&info, 0);
        manager.Add(info);
    }
    std::vector<int> States(DrivenImportDlg& dialog) const
    {
        std::vector<int> states;
        // The states come in list order, so they can be compared with a per-file vector.
        for (int i = 0; i < dialog.GetFileList().GetCount(); ++i)
            states.push_back(dialog.GetFileList().GetEntry(i)->state);
        return states;
    }
    std::vector<std::wstring> Traces() const
    {
        std::vector<std::wstring> names;
        // Only the top level of the scratch folder is listed, with the .kvtrace files written
        // beside the sources.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".kvtrace")
                names.push_back(entry.path().filename().wstring());
        // Sorting keeps comparisons independent of the order the directory returns.
        std::sort(names.begin(), names.end());
        return names;
    }

    dialog_test::UiStrings strings;
    TestHost host;
    MessageBoxes boxes;
    // Each fixture gets its own scratch folder, so traces from other tests do not show up here.
    std::filesystem::path folder = MakeScratchDir("importui");
    CImportManager manager;
};

TEST_F(ImportDlgTest, NewTracesBesideTheSourcesAFailedFileIsReportedAndRunAlone)
{
    WriteMdf4(folder / "a.mf4");
    WriteText(folder / "b.mf4", "this is no MDF4 file");
    WriteMdf4(folder / "c.mf4");
    std::vector<int> afterFirst;
    std::wstring failedStatus;
    bool failedHasMessages = false;
    std::vector<std::int32_t> failedCodes;
    std::vector<std::wstring> tracesAfterFirst;
    // With no document, merging is impossible and the target must be new traces.
    DrivenImportDlg dialog(nullptr, manager);
    dialog.script = [&](DrivenImportDlg& d) {
        d.AddChosenFiles({(folder / "a.mf4").wstring(), (folder / "b.mf4").wstring(), (folder / "c.mf4").wstring()},
                         L"");
        EXPECT_EQ(d.GetTargetMode(), 1) << "without a document nothing can be merged";
        // While a run is going, only Abort is enabled. Import and Close stay disabled until it
        // ends.
        d.Press(CImportDlg::IdImport);
        EXPECT_FALSE(d.Enabled(CImportDlg::IdImport));
        EXPECT_TRUE(d.Enabled(CImportDlg::IdAbort));
        EXPECT_FALSE(d.Enabled(plat::IDCANCEL));
    };
    dialog.afterRun = [&](DrivenImportDlg& d, int run) {
        // After run 1, the test records what the dialog shows and presses Import again. Run 2 then
        // ends the dialog.
        if (run == 1) {
            afterFirst = States(d);
            const SImportFileEntry* failed = d.GetFileList().GetEntry(1);
            failedStatus = failed->statusText;
            failedHasMessages = failed->hasMessages;
            for (const auto& [code, message] : *failed->filter->GetMessageLog())
                failedCodes.push_back(code);
            tracesAfterFirst = Traces();
            d.Press(CImportDlg::IdImport);
        } else {
            d.EndDialog(plat::IDCANCEL);
        }
    };
    dialog.DoModal();

    // From the summary test's cases: 1 is imported, 2 is imported with warnings, 3 is failed. Here
    // the middle file failed and the others were imported.
    EXPECT_EQ(afterFirst, (std::vector<int>{1, 3, 1}));
    EXPECT_EQ(failedStatus, L"Errors occured during import. The file could not be imported.");
    EXPECT_TRUE(failedHasMessages);
    EXPECT_FALSE(failedCodes.empty());
    EXPECT_EQ(tracesAfterFirst, (std::vector<std::wstring>{L"a.kvtrace", L"c.kvtrace"})) << "none for the failed file";
    // The host opens each new trace in the order of the list.
    EXPECT_EQ(host.opened, (std::vector<std::wstring>{(folder / "a.kvtrace").wstring(), (folder / "c.kvtrace").wstring()}));

    // There is one summary per run. The failed file fails again in run 2, so both summaries have
    // the same text.
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const auto& box : boxes.shown) {
        EXPECT_EQ(box.text, L"1 file(s) caused errors during import.");
        EXPECT_EQ(box.type, plat::MB_OK | plat::MB_ICONEXCLAMATION);
    }
    // The second run takes the failed file alone: nothing else is written and
    // its bar covers that file only.
    EXPECT_EQ(Traces(), tracesAfterFirst);
    // A vector in percents is opened only on a turn that ends with the run still going, so both
    // runs lasted at least one such turn.
    ASSERT_EQ(dialog.percents.size(), 2u);
    EXPECT_EQ(dialog.percents[1].back(), 100);
    // Run 1 spans three files, and its percent never goes down. It starts below 100 and ends at
    // 100.
    EXPECT_TRUE(std::is_sorted(dialog.percents[0].begin(), dialog.percents[0].end()));
    EXPECT_LT(dialog.percents[0].front(), 100);
    EXPECT_EQ(dialog.percents[0].back(), 100);
    EXPECT_FALSE(dialog.IsImportRunning());
}

// The MDF4 filter has settings; for a file it cannot read, its row's
// "Settings..." says why instead of doing nothing. A file it reads opens the
// settings dialog, without a message.
TEST_F(ImportDlgTest, SettingsOfAFileTheFilterCannotReadSayWhy)
{
    WriteText(folder / "fake.mf4", "this is no MDF4 file");
    WriteMdf4(folder / "real.mf4");
    // The runner lambda captures nothing, so its counter has to be static. It is reset so that
    // only the calls in this test count.
    static int dialogs = 0;
    dialogs = 0;
    // The test runner does not show a dialog: it counts the call and answers IDOK. The previous
    // runner is put back once the loop ends.
    const Mdf4OptionDialogRunner previous =
        SetMdf4OptionDialogRunner([](CMdfImportFilter&, DM::SourceRef*) { return ++dialogs, int(plat::IDOK); });
    std::vector<bool> buttonEnabled;
    std::vector<size_t> boxesAfterClick;
    // Each file gets its own dialog, so the button on the single row belongs to that file.
    for (const char* name : {"fake.mf4", "real.mf4"}) {
        DrivenImportDlg dialog(nullptr, manager);
        dialog.script = [&](DrivenImportDlg& d) {
            d.AddChosenFiles({(folder / name).wstring()}, L"");
            buttonEnabled.push_back(d.GetFileList().IsRowButtonVisible() && d.GetFileList().IsRowButtonEnabled());
            d.GetFileList().ClickRowButton();
            boxesAfterClick.push_back(boxes.shown.size());
            d.EndDialog(plat::IDCANCEL);
        };
        dialog.DoModal();
    }
    SetMdf4OptionDialogRunner(previous);

    EXPECT_EQ(buttonEnabled, (std::vector<bool>{true, true})) << "the filter has settings";
    // The box list is cumulative across both dialogs. It holds 1 after fake.mf4 and still 1 after
    // real.mf4.
    EXPECT_EQ(boxesAfterClick, (std::vector<size_t>{1, 1})) << "a message for the unreadable file only";
    EXPECT_EQ(dialogs, 1) << "the settings dialog for the file the filter reads";
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"The settings of fake.mf4 cannot be shown.\n\nThe file is not an MDF file.");
    EXPECT_EQ(boxes.shown[0].caption, L"Import");
    EXPECT_EQ(boxes.shown[0].type, plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

// The new trace's samples reach the disk mostly when it closes: a disk that
// fills up fails the file with the cause, and its trace is not kept.
TEST_F(ImportDlgTest, ADiskThatFillsUpFailsTheFileWithTheCause)
{
    // 100000 records spread the run over many idle turns, which gives whileRunning time to set the
    // limit before the samples are written.
    WriteMdf4(folder / "a.mf4", 100000);
    int state = -1;
    std::map<std::int32_t, SImportMessage> messages;
    DrivenImportDlg dialog(nullptr, manager);
    std::unique_ptr<FileSizeLimit> limit;
    dialog.script = [&](DrivenImportDlg& d) {
        d.AddChosenFiles({(folder / "a.mf4").wstring()}, L"");
        d.Press(CImportDlg::IdImport);
    };
    dialog.whileRunning = [&](DrivenImportDlg& d) {
        // Once the empty trace is made, nothing more fits.
        if (!limit && d.GetFileList().GetEntry(0)->percent >= 0)
            limit = std::make_unique<FileSizeLimit>(std::filesystem::file_size(folder / "a.kvtrace"));
    };
    dialog.afterRun = [&](DrivenImportDlg& d, int) {
        // The limit is lifted before the checks, and lifted again after DoModal in case afterRun
        // never ran.
        limit.reset();
        const SImportFileEntry* entry = d.GetFileList().GetEntry(0);
        state = entry->state;
        // The filter is checked before its message log is read.
        if (entry->filter)
            messages.insert(entry->filter->GetMessageLog()->begin(), entry->filter->GetMessageLog()->end());
        d.EndDialog(plat::IDCANCEL);
    };
    dialog.DoModal();
    limit.reset();

    EXPECT_EQ(state, SImportFileEntry::Failed);
    ASSERT_EQ(messages.count(static_cast<std::int32_t>(0x80000000u)), 1u);
    // The map is ordered by signed code. 0x80000000 becomes the smallest int32, so begin() is the
    // entry asserted just above.
    EXPECT_TRUE(messages.begin()->second.text.starts_with(L"Writing to the target document failed."));
    const auto cause = messages.find(static_cast<std::int32_t>(0x80000002u));
    ASSERT_NE(cause, messages.end());
    EXPECT_TRUE(cause->second.isError);
    EXPECT_EQ(cause->second.text, L"The trace file a.kvtrace could not be written: File too large");
    // The failed file's trace is removed, and nothing is opened.
    EXPECT_TRUE(Traces().empty());
    EXPECT_TRUE(host.opened.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"1 file(s) caused errors during import.");
}

TEST_F(ImportDlgTest, TheSummaryCountsFailedFilesAndFilesWithWarningsApart)
{
    WriteMdf4(folder / "clean.mf4");
    WriteMdf4(folder / "warned.mf4", 20, true);
    WriteText(folder / "failed.mf4", "this is no MDF4 file");
    const std::wstring failedText = L"1 file(s) caused errors during import.";
    const std::wstring warnedText = L"1 file(s) were imported with warnings. The imported data might be incomplete.";
    struct Case {
        std::vector<const char*> files;
        std::wstring summary;
        UINT icon;
        std::vector<int> states;
    } cases[] = {
        {{"clean.mf4"}, L"The selected files have been imported successfully.", plat::MB_ICONINFORMATION, {1}},
        {{"clean.mf4", "warned.mf4"}, warnedText, plat::MB_ICONEXCLAMATION, {1, 2}},
        {{"warned.mf4", "failed.mf4"}, failedText + L"\n" + warnedText, plat::MB_ICONEXCLAMATION, {2, 3}},
    };
    // The cases reuse the same sources, so each case starts with the traces and boxes of the
    // previous one cleared.
    for (const Case& c : cases) {
        // Labels failures with the case's file count. The last two cases both have two files.
        SCOPED_TRACE(c.files.size());
        // Leftover traces would push new names to numbered forms, as the target path test shows.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".kvtrace")
                std::filesystem::remove(entry.path());
        boxes.shown.clear();
        std::vector<std::wstring> paths;
        for (const char* name : c.files)
            paths.push_back((folder / name).wstring());
        std::vector<int> states;
        DrivenImportDlg dialog(nullptr, manager);
        dialog.script = [&](DrivenImportDlg& d) {
            d.AddChosenFiles(paths, L"");
            d.Press(CImportDlg::IdImport);
        };
        dialog.afterRun = [&](DrivenImportDlg& d, int) {
            states = States(d);
            d.EndDialog(plat::IDCANCEL);
        };
        dialog.DoModal();
        EXPECT_EQ(states, c.states);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.summary);
        EXPECT_EQ(boxes.shown[0].type, plat::MB_OK | c.icon);
    }
}

TEST_F(ImportDlgTest, MergingIntoTheDocumentAddsItsChannels)
{
    WriteMdf4(folder / "a.mf4");
    // The document starts with one source. Merging must add the two MDF4 channels to its signals.
    WriteTrace(folder / "doc.kvtrace", {{L"rec", {{10, 20}}}});
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument((folder / "doc.kvtrace").wstring()));
    const std::size_t before = document->GetSignals().size();
    // Passing a writable document makes merge, mode 0, the default target.
    DrivenImportDlg dialog(document.document.get(), manager);
    dialog.script = [&](DrivenImportDlg& d) {
        d.AddChosenFiles({(folder / "a.mf4").wstring()}, L"");
        EXPECT_EQ(d.GetTargetMode(), 0);
        d.Press(CImportDlg::IdImport);
    };
    // The host reports this document as the active one while the dialog runs.
    host.active = document.document.get();
    dialog.DoModal();

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"The selected files have been imported successfully.");
    EXPECT_EQ(boxes.shown[0].type, plat::MB_OK | plat::MB_ICONINFORMATION);
    // Merging adds the two channels of the MDF4 file, Speed and Temp.
    EXPECT_EQ(document->GetSignals().size(), before + 2);
    EXPECT_EQ(Traces(), std::vector<std::wstring>{L"doc.kvtrace"}) << "no new trace in merge mode";
    EXPECT_NE(std::find(host.documentHints.begin(), host.documentHints.end(), 4), host.documentHints.end());
    EXPECT_NE(std::find(host.toolBoxKinds.begin(), host.toolBoxKinds.end(), 3005), host.toolBoxKinds.end());
    // Closed by hand, because the document was opened here.
    document->OnCloseDocument();
}

TEST_F(ImportDlgTest, MergingNeedsAWritableDocument)
{
    WriteTrace(folder / "doc.kvtrace", {{L"rec", {{10, 20}}}});
    struct Case {
        const char* name;
        bool document;
        bool viewing;
        bool mergeEnabled;
        int mode;
    } cases[] = {
        {"no document", false, false, false, 1},
        {"viewing mode", true, true, false, 1},
        {"writable", true, false, true, 0},
    };
    for (const Case& c : cases) {
        OpenDocument document;
        if (c.document) {
            // Viewing mode is set before the document is opened.
            document->SetOpenForViewing(c.viewing);
            ASSERT_TRUE(document->OnOpenDocument((folder / "doc.kvtrace").wstring()));
        }
        DrivenImportDlg dialog(c.document ? document.document.get() : nullptr, manager);
        // Both results start at values that fail, so a script that never ran cannot pass.
        bool mergeEnabled = !c.mergeEnabled;
        int mode = -1;
        dialog.script = [&](DrivenImportDlg& d) {
            // The test asks for merge. When merging is impossible, the dialog keeps mode 1.
            d.SetTargetMode(0);
            mergeEnabled = d.Enabled(CImportDlg::IdModeMerge);
            mode = d.GetTargetMode();
            d.EndDialog(plat::IDCANCEL);
        };
        dialog.DoModal();
        EXPECT_EQ(mergeEnabled, c.mergeEnabled) << c.name;
        EXPECT_EQ(mode, c.mode) << c.name;
        if (c.document)
            document->OnCloseDocument();
    }
}

TEST_F(ImportDlgTest, AbortLeavesNoTraceAndEnablesTheControls)
{
    // 200 records give the run several idle turns, so Abort lands while the row is still going.
    WriteMdf4(folder / "a.mf4", 200);
    DrivenImportDlg dialog(nullptr, manager);
    bool aborted = false;
    dialog.script = [&](DrivenImportDlg& d) {
        d.AddChosenFiles({(folder / "a.mf4").wstring()}, L"");
        d.Press(CImportDlg::IdImport);
    };
    std::vector<std::wstring> tracesWhileRunning;
    dialog.whileRunning = [&](DrivenImportDlg& d) {
        // The row has started: its new trace exists.
        if (d.GetFileList().GetEntry(0)->percent >= 0 && !aborted) {
            tracesWhileRunning = Traces();
            aborted = true;
            d.Press(CImportDlg::IdAbort);
        }
    };
    bool importEnabled = false;
    bool abortEnabled = true;
    bool closeEnabled = false;
    dialog.afterRun = [&](DrivenImportDlg& d, int) {
        importEnabled = d.Enabled(CImportDlg::IdImport);
        abortEnabled = d.Enabled(CImportDlg::IdAbort);
        closeEnabled = d.Enabled(plat::IDCANCEL);
        d.EndDialog(plat::IDCANCEL);
    };
    dialog.DoModal();
    ASSERT_TRUE(aborted);
    EXPECT_EQ(tracesWhileRunning, std::vector<std::wstring>{L"a.kvtrace"});
    // The aborted row's half-written trace is deleted.
    EXPECT_TRUE(Traces().empty());
    EXPECT_TRUE(importEnabled);
    EXPECT_FALSE(abortEnabled);
    EXPECT_TRUE(closeEnabled);
    // An aborted run ends without any summary box.
    EXPECT_TRUE(boxes.shown.empty()) << "an aborted run ends without a summary";
}

TEST_F(ImportDlgTest, FilesAlreadyListedAreNamedEightAtMost)
{
    std::vector<std::wstring> paths;
    for (int i = 0; i < 12; ++i) {
        const auto path = folder / ("f" + std::to_string(i) + ".mf4");
        WriteMdf4(path);
        paths.push_back(path.wstring());
    }
    DrivenImportDlg dialog(nullptr, manager);
    int rows = 0;
    dialog.script = [&](DrivenImportDlg& d) {
        // The second call adds nothing, because all 12 files are already listed. It raises a
        // single box that names them.
        d.AddChosenFiles(paths, L"");
        d.AddChosenFiles(paths, L"");
        rows = d.GetFileList().GetCount();
        d.EndDialog(plat::IDCANCEL);
    };
    dialog.DoModal();
    EXPECT_EQ(rows, 12);
    ASSERT_EQ(boxes.shown.size(), 1u);
    const std::wstring& text = boxes.shown[0].text;
    EXPECT_TRUE(text.starts_with(L"The import list already contains the following files:\n\n")) << text;
    std::size_t lines = 0;
    // Each named file takes one line ending in three spaces and a newline. Counting those lines
    // gives 8 names out of 12, f0 to f7.
    for (std::size_t at = text.find(L"   \n"); at != std::wstring::npos; at = text.find(L"   \n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 8u);
    EXPECT_NE(text.find(L"f7.mf4"), std::wstring::npos);
    EXPECT_EQ(text.find(L"f8.mf4"), std::wstring::npos);
    // The names past the eighth are replaced by a trailing "...".
    EXPECT_TRUE(text.ends_with(L"   \n...")) << text;
    EXPECT_EQ(boxes.shown[0].caption, L"Import");
}

TEST_F(ImportDlgTest, RowsShowTheirStateProgressAndLinks)
{
    std::vector<std::wstring> paths;
    for (const char* name : {"pending.mf4", "running.mf4", "imported.mf4", "warned.mf4", "failed.mf4"}) {
        WriteMdf4(folder / name);
        paths.push_back((folder / name).wstring());
    }
    std::vector<COLORREF> iconCentres;
    std::vector<int> barPixels;
    COLORREF background = 0;
    DrivenImportDlg dialog(nullptr, manager);
    dialog.script = [&](DrivenImportDlg& d) {
        d.AddChosenFiles(paths, L"");
        CImportFileListBox& list = d.GetFileList();
        // Every row is deselected, so no selection highlight changes the sampled pixels.
        for (int i = 0; i < list.GetCount(); ++i)
            list.SetSel(i, false);
        // The rows are given their shown state directly, without running an import. The second
        // row's percent of 40 makes it a running row.
        list.GetEntry(1)->percent = 40;
        list.GetEntry(2)->state = SImportFileEntry::Imported;
        list.GetEntry(3)->state = SImportFileEntry::ImportedWithWarnings;
        list.GetEntry(3)->statusText = plat::LoadString(377);
        list.GetEntry(3)->hasMessages = true;
        list.GetEntry(4)->state = SImportFileEntry::Failed;
        list.GetEntry(4)->statusText = plat::LoadString(378);
        list.GetEntry(4)->hasMessages = true;
        list.Invalidate();
        list.UpdateWindow();
        plat::Bitmap picture(1, 1);
        ASSERT_TRUE(PrintWindowTree(d, picture));
        picture.SaveAsPng(kvtest::PicturePath("import_dialog.png"));
        plat::Bitmap rows(1, 1);
        ASSERT_TRUE(list.PrintClient(rows));
        for (int i = 0; i < list.GetCount(); ++i) {
            const RECT row = list.GetItemRect(i);
            // x = 16 at mid-row is where a row's icon would sit.
            iconCentres.push_back(rows.GetPixel(16, row.top + row.Height() / 2));
            int bar = 0;
            // Counts the pixels between x = 40 and 199, a quarter of the row height above the
            // row's bottom, that have the progress bar's colour.
            for (int x = 40; x < 200; ++x)
                bar += rows.GetPixel(x, row.bottom - row.Height() / 4) ==
                       BlendColor(plat::GetSysColor(COLOR_HIGHLIGHT), plat::GetSysColor(COLOR_BTNFACE), 1);
            barPixels.push_back(bar);
        }
        // The background is sampled near the top-left corner of the first row, away from any icon
        // or bar.
        background = rows.GetPixel(2, list.GetItemRect(0).top + 2);
        d.EndDialog(plat::IDCANCEL);
    };
    dialog.DoModal();
    ASSERT_EQ(iconCentres.size(), 5u);
    EXPECT_EQ(iconCentres[0], background) << "a pending row has no icon";
    EXPECT_EQ(iconCentres[1], background);
    EXPECT_NE(iconCentres[2], background);
    EXPECT_NE(iconCentres[3], iconCentres[2]);
    EXPECT_NE(iconCentres[4], iconCentres[3]);
    EXPECT_GT(barPixels[1], 20) << "the running row shows its progress";
    EXPECT_EQ(barPixels[0], 0);
}

TEST_F(ImportDlgTest, TargetPathsAreNumberedPastTakenNames)
{
    WriteText(folder / "a.kvtrace", "x");
    WriteText(folder / "a (2).kvtrace", "x");
    const std::wstring dir = folder.wstring();
    // a.kvtrace and a (2).kvtrace are taken, so the next free name is a (3).kvtrace.
    EXPECT_EQ(CImportDlg::BuildTargetPath(L"/src/a.mf4", dir), dir + L"/a (3).kvtrace");
    // A trailing slash on the folder is not doubled.
    EXPECT_EQ(CImportDlg::BuildTargetPath(L"/src/b.mf4", dir + L"/"), dir + L"/b.kvtrace");
    // Only the last extension is replaced, so a.b.mf4 gives a.b.kvtrace.
    EXPECT_EQ(CImportDlg::BuildTargetPath(L"/src/a.b.mf4", dir), dir + L"/a.b.kvtrace");
}

TEST_F(ImportDlgTest, FiltersAreFoundByTheChosenTypeThenByExtension)
{
    DrivenImportDlg dialog(nullptr, manager);
    const std::wstring filter = dialog.BuildFileTypeFilter();
    CImportDllInfo* mdf = static_cast<CImportDllInfo*>(manager.GetDlls().front());
    // The filter lists pairs of label and pattern, each ended by "|". The combined entry comes
    // first, then one entry per registered import.
    EXPECT_EQ(filter, L"All Supported Formats|*.mf4|" + mdf->m_internalName + L" (*.mf4)|*.mf4|");
    EXPECT_EQ(dialog.FindImportDllInfo(L"/x/A.MF4", L""), mdf) << "extensions ignore case";
    EXPECT_EQ(dialog.FindImportDllInfo(L"/x/a.dat", L""), nullptr);
    // The chosen file type picks the filter even when the file's extension matches none.
    EXPECT_EQ(dialog.FindImportDllInfo(L"/x/a.dat", mdf->m_internalName + L" (*.mf4)|*.mf4"), mdf)
        << "the chosen type names the format";
}

} // namespace
