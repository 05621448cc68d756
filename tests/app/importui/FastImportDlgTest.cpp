/*
 * Tests CFastImportDlg, which turns a legacy trace file into a new trace, using a fake converter
 * whose behaviour each test sets through one shared LegacyRun. DrivenConvertDlg runs a test's
 * script on its first idle turn and laterTurns on every turn after. It presses buttons through the
 * command handler, feeds the dialog a clock that advances 60 per read, and ends a run that never
 * stops with -2. MessageBoxes answers message boxes with a preset button and records them, and
 * ErrorDialogCloser records and closes the import error dialog. The tests cover refusing a target
 * that is the source, modes 0 and 1, the replace prompt, when an existing target is replaced, and
 * when the source is deleted.
 */
#include "DocumentTestSupport.h"

#include "../../core/ScratchDir.h"
#include "../dialogs/DialogTestSupport.h"
#include "ErrorDialogCloser.h"
#include "kelvora-app/importui/CFastImportDlg.h"
#include "exchange/CImportDllInfo.h"
#include "exchange/CImportFilter.h"
#include "kelvora-app/document/CDevice.h"
#include "kelvora-app/document/CDeviceManager.h"
#include "dm/CSharedTraceFile.h"
#include "dm/Trace.h"
#include "platform/MessageLoop.h"
#include "platform/TerminationSignals.h"
#include "ui/CProgressCtrl.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace app_test;
using namespace importui_test;

namespace {

// What the legacy converter does in the next run. By default it writes
// nothing itself, converts in three steps and logs nothing.
struct LegacyRun {
    // Added on each step: 34, 68, then 102, which Step clamps to 100, so three steps.
    int stepPercent = 34;
    // Adds message code 3 as a non-error when the last step ends.
    bool warns = false;
    // Adds message code 4 as an error when the last step ends.
    bool fails = false;
    // Makes Import return false.
    bool refusesToStart = false;
    // A data source made at the start, which the converted trace must hold.
    bool addsSource = false;
    // What the whole-file conversion writes to its target before it answers.
    std::string directBytes;
    // What ConvertFile returns when directWritesTrace is false, whether or not it wrote
    // directBytes.
    bool directSucceeds = false;
    // A whole-file conversion that succeeds writes a trace.
    bool directWritesTrace = false;
    // Runs once: in that whole-file conversion, or else in the first step.
    std::function<void()> whileConverting;
};

// One run shared by the filter and the tests. The fixture's constructor resets it before each
// test.
LegacyRun& Legacy()
{
    static LegacyRun run;
    return run;
}

// Builds a default run with one change applied, for the case tables.
LegacyRun LegacyWith(const std::function<void(LegacyRun&)>& change)
{
    LegacyRun run;
    change(run);
    return run;
}

class LegacyFilter : public CImportFilter {
public:
    using CImportFilter::CImportFilter;
    std::wstring GetFileFilter() override { return L"Old Trace|*.kv2trace"; }
    // A source it was not told to keep goes, as a legacy converter deletes it.
    bool ConvertFile(const std::wstring& target, bool keepSource) override
    {
        // Runs the hook first, deletes the source unless told to keep it, then writes an empty
        // trace at the target. It succeeds only if both Open and Close return 0.
        if (Legacy().directWritesTrace) {
            RunWhileConverting();
            if (!keepSource)
                std::filesystem::remove(std::filesystem::path(GetSourcePath()));
            DM::Trace trace;
            return trace.Open(std::filesystem::path(target), true, false) == 0 && trace.Close() == 0;
        }
        // Otherwise writes directBytes if there are any, so a failed conversion can still leave
        // bytes at its target.
        if (!Legacy().directBytes.empty())
            std::ofstream(std::filesystem::path(target), std::ios::binary) << Legacy().directBytes;
        return Legacy().directSucceeds;
    }
    bool Import() override
    {
        if (Legacy().refusesToStart)
            return false;
        // The device added here is the "Legacy bus" that the replacement test expects among the
        // document's devices.
        if (Legacy().addsSource) {
            CDevice* device = m_targetDevices->AddDevice(L"Legacy bus", L"", 0);
            if (device != nullptr)
                m_targetDevices->AttachDevice(device);
        }
        return true;
    }
    bool Step(int& percent) override
    {
        // The hook runs here only if ConvertFile has not used it up.
        RunWhileConverting();
        percent += Legacy().stepPercent;
        // Returning true asks for another step. The final step clamps the percent, adds the
        // configured messages and returns false.
        if (percent < 100)
            return true;
        percent = 100;
        if (Legacy().warns)
            AddMessage(false, 3, false, L"Some samples were left out.");
        if (Legacy().fails)
            AddMessage(true, 4, false, L"The file ends early.");
        return false;
    }

private:
    static void RunWhileConverting()
    {
        // std::exchange clears the hook before calling it, so it runs at most once even if it
        // reenters the filter.
        if (const auto once = std::exchange(Legacy().whileConverting, nullptr))
            once();
    }
};

// Factory handed to CImportDllInfo; each call creates a filter for the given path.
CImportFilter* MakeLegacy(const wchar_t* path)
{
    return new LegacyFilter(path);
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes. A missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DrivenConvertDlg : public CFastImportDlg {
public:
    // Each read of the clock adds 60 and returns the new value: 60, 120, 180 and so on.
    DrivenConvertDlg(const std::wstring& source, CKelvoraDoc& document, CImportDllInfo& info)
        : CFastImportDlg(source, document, info, nullptr, [this] { return m_clock += 60; })
    {
    }
    std::function<void(DrivenConvertDlg&)> script;
    // Every later idle turn, before the dialog's own.
    std::function<void(DrivenConvertDlg&, int turn)> laterTurns;
    bool OnKickIdle() override
    {
        // The pre-increment means the script runs on the first turn only, and laterTurns on every
        // turn after it.
        if (++m_turns == 1 && script)
            script(*this);
        else if (m_turns > 1 && laterTurns)
            laterTurns(*this, m_turns);
        // Ends a run that never stops with -2, so a stuck dialog ends the test.
        if (m_turns > 10000)
            EndDialog(-2);
        return CFastImportDlg::OnKickIdle();
    }
    // Sends the command as a button click would, with no notification code.
    void Press(UINT id) { OnDialogCommand(id, 0); }

private:
    std::uint32_t m_clock = 0;
    int m_turns = 0;
};

class FastImportDlgTest : public ::testing::Test {
protected:
    // As the open path runs it: the document has not opened a trace yet.
    FastImportDlgTest() { Legacy() = {}; }
    // Closes the fixture's document, which some tests leave holding the new trace.
    ~FastImportDlgTest() override { document->OnCloseDocument(); }

    dialog_test::UiStrings strings;
    TestHost host;
    // By default every message box is answered No and recorded with its text and type.
    MessageBoxes boxes{plat::IDNO};
    std::filesystem::path folder = MakeScratchDir("importui");
    OpenDocument document;
    // Only the factory is given; both other fields are null.
    CImportDllInfo legacy{nullptr, nullptr, &MakeLegacy};
};

TEST_F(FastImportDlgTest, ATargetThatIsTheSourceIsRefusedBeforeAnythingIsTouched)
{
    // The source already has the name mode 0 derives for its target (see the mode 0 test), so
    // target and source are the same file.
    const auto source = folder / "old.kvtrace";
    std::ofstream(source) << "legacy bytes";
    DrivenConvertDlg dialog(source.wstring(), *document.document, legacy);
    bool stillOpen = false;
    dialog.script = [&](DrivenConvertDlg& d) {
        d.SetMode(0);
        d.Press(CFastImportDlg::IdConvert);
        // Read before EndDialog, to show the refusal left the dialog open and idle.
        stillOpen = d.IsRunning() && !d.IsConversionRunning();
        d.EndDialog(plat::IDCANCEL);
    };
    dialog.DoModal();
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The refusal's text is resource string 162, shown with an error icon and an OK button.
    EXPECT_EQ(boxes.shown[0].text, plat::LoadString(162));
    EXPECT_EQ(boxes.shown[0].type, plat::MB_OK | plat::MB_ICONERROR);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(dialog.IsConverted());
    EXPECT_EQ(ReadAll(source), "legacy bytes");
    EXPECT_FALSE(document->GetTraceFile().IsOpen());

    // A "." component names the same file; the test expects it to be refused as well.
    const std::wstring dotted = (folder / "." / "old.kvtrace").wstring();
    DrivenConvertDlg second(source.wstring(), *document.document, legacy);
    second.script = [&](DrivenConvertDlg& d) {
        d.SetTargetPath(dotted);
        d.Press(CFastImportDlg::IdConvert);
        d.EndDialog(plat::IDCANCEL);
    };
    second.DoModal();
    EXPECT_EQ(boxes.shown.size(), 2u) << "another spelling of the same path is refused as well";
    EXPECT_EQ(ReadAll(source), "legacy bytes");
}

TEST_F(FastImportDlgTest, ModeZeroWithAWarningConvertsAndKeepsTheSource)
{
    const auto source = folder / "old.kv2trace";
    std::ofstream(source) << "legacy bytes";
    Legacy().warns = true;
    // Must exist before DoModal so its timer can close the error dialog that the warning opens.
    ErrorDialogCloser closer;
    DrivenConvertDlg dialog(source.wstring(), *document.document, legacy);
    bool editEnabled = true;
    bool convertEnabled = false;
    dialog.script = [&](DrivenConvertDlg& d) {
        d.SetMode(0);
        // In mode 0 the target edit is disabled and its text is not needed, so an empty path still
        // leaves Convert enabled.
        d.SetTargetPath(L"");
        editEnabled = d.GetDlgItem(CFastImportDlg::IdTarget)->IsWindowEnabled();
        convertEnabled = d.GetDlgItem(CFastImportDlg::IdConvert)->IsWindowEnabled();
        d.Press(CFastImportDlg::IdConvert);
    };
    dialog.DoModal();
    EXPECT_FALSE(editEnabled);
    EXPECT_TRUE(convertEnabled) << "mode 0 needs no target text";
    EXPECT_TRUE(dialog.IsConverted());
    EXPECT_FALSE(dialog.IsConvertedDirectly());
    // Mode 0 uses the source's path with the .kvtrace extension.
    EXPECT_EQ(dialog.GetTargetPath(), (folder / "old.kvtrace").wstring());
    EXPECT_TRUE(std::filesystem::exists(folder / "old.kvtrace"));
    EXPECT_TRUE(document->GetTraceFile().IsOpen()) << "the document holds the new trace";
    EXPECT_EQ(ReadAll(source), "legacy bytes") << "a warning keeps the source";
    EXPECT_EQ(closer.closed, 1);
    EXPECT_EQ(closer.listedCodes, std::vector<std::int32_t>{3});
    // The caption is checked exactly as the dialog shows it.
    EXPECT_EQ(closer.caption, L"Warnings occured during import. The imported data might be incomplete.");
}

TEST_F(FastImportDlgTest, ModeZeroWithoutMessagesDeletesTheSource)
{
    const auto source = folder / "old.kv2trace";
    std::ofstream(source) << "legacy bytes";
    DrivenConvertDlg dialog(source.wstring(), *document.document, legacy);
    dialog.script = [&](DrivenConvertDlg& d) {
        d.SetMode(0);
        d.Press(CFastImportDlg::IdConvert);
    };
    dialog.DoModal();
    EXPECT_TRUE(dialog.IsConverted());
    // With no messages, mode 0 deletes the source.
    EXPECT_FALSE(std::filesystem::exists(source));
    EXPECT_TRUE(std::filesystem::exists(folder / "old.kvtrace"));
}

TEST_F(FastImportDlgTest, NoToReplaceKeepsTheExistingFileAndTheDialogOpen)
{
    const auto source = folder / "old.kv2trace";
    std::ofstream(source) << "legacy bytes";
    const auto existing = folder / "taken.kvtrace";
    std::ofstream(existing) << "keep me";
    DrivenConvertDlg dialog(source.wstring(), *document.document, legacy);
    bool stillOpen = false;
    bool emptyRefused = false;
    dialog.script = [&](DrivenConvertDlg& d) {
        // The script never calls SetMode, so the dialog's own default mode applies, which needs a
        // target.
        d.SetTargetPath(L"");
        emptyRefused = !d.GetDlgItem(CFastImportDlg::IdConvert)->IsWindowEnabled();
        d.SetTargetPath(existing.wstring());
        // The target exists, so a Yes/No prompt appears. The fixture's boxes answer No, so nothing
        // is written.
        d.Press(CFastImportDlg::IdConvert);
        stillOpen = d.IsRunning() && !d.IsConversionRunning();
        d.EndDialog(plat::IDCANCEL);
    };
    dialog.DoModal();
    EXPECT_TRUE(emptyRefused) << "mode 1 needs a target";
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].type, plat::MB_YESNO | plat::MB_ICONEXCLAMATION);
    EXPECT_NE(boxes.shown[0].text.find(existing.wstring()), std::wstring::npos);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(ReadAll(existing), "keep me");
    EXPECT_FALSE(dialog.IsConverted());
    EXPECT_FALSE(document->GetTraceFile().IsOpen()) << "nothing was started";
}

// After Yes to "replace?" the file at the target keeps its bytes until the
// conversion is complete: one that is aborted, ends with errors, cannot
// start, or is cut short by the program's end leaves it as it was and no
// partial file beside it. A complete one replaces it, and the document holds
// the new trace at the target's path with the source it made.
TEST_F(FastImportDlgTest, AnExistingTargetIsReplacedOnlyByACompleteConversion)
{
    // Aborted presses Abort while the conversion runs. CutShortBySignal raises SIGTERM mid-run.
    // StaysOpen is an end where the dialog goes back to waiting, and laterTurns then cancels it.
    enum class End { Completes, Aborted, CutShortBySignal, StaysOpen };
    struct Case {
        const char* name;
        LegacyRun run;
        End end;
        bool replaced;
        bool direct;
    };
    // The signal case uses 5 percent steps, so the run is still partway when the signal is raised.
    // The last two make the whole-file conversion fail, once with a false result and once with
    // bytes that are not a trace, while Import refuses to start.
    const Case cases[] = {
        {"completes step by step", LegacyWith([](LegacyRun& r) { r.addsSource = true; }), End::Completes, true, false},
        {"converts the whole file at once", LegacyWith([](LegacyRun& r) { r.directWritesTrace = true; }),
         End::Completes, true, true},
        {"is aborted", LegacyWith([](LegacyRun& r) { r.addsSource = true; }), End::Aborted, false, false},
        {"ends with errors", LegacyWith([](LegacyRun& r) { r.fails = r.addsSource = true; }), End::StaysOpen, false,
         false},
        {"is cut short by the program's end", LegacyWith([](LegacyRun& r) { r.stepPercent = 5, r.addsSource = true; }),
         End::CutShortBySignal, false, false},
        {"cannot start after a whole-file conversion that failed halfway",
         LegacyWith([](LegacyRun& r) { r.refusesToStart = true, r.directBytes = "half a trace"; }), End::StaysOpen,
         false, false},
        {"cannot start after a whole-file conversion whose file does not open",
         LegacyWith([](LegacyRun& r) { r.refusesToStart = r.directSucceeds = true, r.directBytes = "no trace"; }),
         End::StaysOpen, false, false},
    };
    const auto source = folder / "old.kv2trace";
    const auto target = folder / "taken.kvtrace";
    std::ofstream(source) << "legacy bytes";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same target bytes.
        std::ofstream(target, std::ios::binary) << "keep me";
        Legacy() = c.run;
        // This case's boxes answer Yes. The prompt is expected to be recorded here once.
        MessageBoxes yes{plat::IDYES};
        ErrorDialogCloser closer;
        OpenDocument shown;
        std::optional<plat::TerminationSignals> endSignals;
        if (c.end == End::CutShortBySignal)
            endSignals.emplace([](int) { plat::PostQuitMessage(0); });
        DrivenConvertDlg dialog(source.wstring(), *shown.document, legacy);
        int percentWhenCut = -1;
        dialog.script = [&](DrivenConvertDlg& d) {
            d.SetTargetPath(target.wstring());
            d.Press(CFastImportDlg::IdConvert);
        };
        dialog.laterTurns = [&](DrivenConvertDlg& d, int) {
            if (d.IsConversionRunning() && c.end == End::Aborted)
                d.Press(CFastImportDlg::IdAbort);
            if (d.IsConversionRunning() && c.end == End::CutShortBySignal && percentWhenCut < 0) {
                // The progress position is read before the signal, to show the run was cut partway
                // through.
                percentWhenCut = dynamic_cast<CProgressCtrl*>(d.GetDlgItem(CFastImportDlg::IdProgress))->GetPos();
                std::raise(SIGTERM);
            }
            // Back to waiting: the user gives up.
            if (!d.IsConversionRunning() && !d.IsConverted())
                d.EndDialog(plat::IDCANCEL);
        };
        dialog.DoModal();
        // Runs the message loop until no quit is pending, so a quit posted by the signal does not
        // carry over to the next case.
        while (plat::IsQuitPending())
            (void)plat::RunMessageLoop();
        endSignals.reset();

        ASSERT_EQ(yes.shown.size(), 1u);
        EXPECT_EQ(yes.shown[0].type, plat::MB_YESNO | plat::MB_ICONEXCLAMATION);
        EXPECT_EQ(dialog.IsConverted(), c.replaced);
        EXPECT_EQ(dialog.IsConvertedDirectly(), c.direct);
        EXPECT_FALSE(dialog.IsConversionRunning());
        // Only the source and the target remain, so no partial file is left beside the target.
        EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"old.kv2trace", "taken.kvtrace"}));
        EXPECT_EQ(ReadAll(source), "legacy bytes");
        if (c.end == End::CutShortBySignal) {
            EXPECT_TRUE(percentWhenCut > 0 && percentWhenCut < 100) << percentWhenCut;
        }
        if (!c.replaced) {
            EXPECT_EQ(ReadAll(target), "keep me");
            EXPECT_FALSE(shown->GetTraceFile().IsOpen());
        } else {
            EXPECT_NE(ReadAll(target), "keep me");
            DM::CSharedTraceFile atTarget;
            // Opened read-only to compare its trace with the one the document holds.
            ASSERT_EQ(atTarget.Open(target, false, true), 0u);
            EXPECT_EQ(atTarget.GetTrace(), shown->GetTraceFile().GetTrace()) << "the document holds the target";
            EXPECT_EQ(atTarget.Close(), 0u);
            std::vector<std::wstring> devices;
            for (const CDevice* device : shown->GetDeviceManager().GetDevices())
                devices.push_back(device->GetName());
            // The document's devices must match what the converter made: Legacy bus when it added
            // a source, none otherwise.
            const std::vector<std::wstring> made =
                c.run.addsSource ? std::vector<std::wstring>{L"Legacy bus"} : std::vector<std::wstring>{};
            EXPECT_EQ(devices, made) << "the document's sources are the converted trace's";
        }
        // Each case closes its own document before the next one.
        shown->OnCloseDocument();
    }
}

// In mode 0 the source goes only once the new trace has replaced the
// target. A target that a trace holds open for writing meanwhile is not
// replaced, whether the file is converted at once or step by step: the
// source stays, and the target keeps what its writer wrote.
TEST_F(FastImportDlgTest, ModeZeroDeletesTheSourceOnlyOnceTheTargetIsReplaced)
{
    struct Case {
        const char* name;
        bool direct;
        bool targetInUse;
    };
    const Case cases[] = {
        {"whole file, target in use", true, true},
        {"step by step, target in use", false, true},
        {"whole file", true, false},
    };
    const auto source = folder / "old.kv2trace";
    // The name mode 0 derives from the source.
    const auto target = folder / "old.kvtrace";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(source) << "legacy bytes";
        std::filesystem::remove(target);
        DM::Trace recorder;
        DM::Source* recording = nullptr;
        Legacy() = {};
        Legacy().directWritesTrace = c.direct;
        if (c.targetInUse)
            Legacy().whileConverting = [&] {
                EXPECT_EQ(recorder.Open(target, true, false), 0u);
                EXPECT_EQ(recorder.AddSource(recording, L"Recorder", L"CAN", 1), 0u);
            };
        ErrorDialogCloser closer;
        OpenDocument shown;
        DrivenConvertDlg dialog(source.wstring(), *shown.document, legacy);
        dialog.script = [](DrivenConvertDlg& d) {
            d.SetMode(0);
            d.Press(CFastImportDlg::IdConvert);
        };
        // When the run returns to waiting without a result, the test gives up as the user would.
        dialog.laterTurns = [](DrivenConvertDlg& d, int) {
            if (!d.IsConversionRunning() && !d.IsConverted())
                d.EndDialog(plat::IDCANCEL);
        };
        dialog.DoModal();
        shown->OnCloseDocument();

        // Only a target not in use is replaced, and only then is the source deleted.
        EXPECT_EQ(dialog.IsConverted(), !c.targetInUse);
        EXPECT_EQ(std::filesystem::exists(source), c.targetInUse);
        if (c.targetInUse) {
            EXPECT_EQ(ReadAll(source), "legacy bytes");
            // The recorder is closed before the target is reopened to check it.
            ASSERT_EQ(recorder.Close(), 0u);
            DM::Trace atTarget;
            ASSERT_EQ(atTarget.Open(target, false, true), 0u);
            // The target's first source is the recorder's, not one made by the converter.
            ASSERT_NE(atTarget.GetSource(0), nullptr) << "the target is the recorder's trace";
            EXPECT_EQ(atTarget.GetSource(0)->GetName(), L"Recorder");
        }
        const std::vector<std::string> left =
            c.targetInUse ? std::vector<std::string>{"old.kv2trace", "old.kvtrace"} : std::vector<std::string>{"old.kvtrace"};
        EXPECT_EQ(FolderNames(folder), left);
    }
}

} // namespace
