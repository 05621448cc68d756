/*
 * Drives the repair dialog's handlers directly, with a scripted engine in place of the storage
 * repair. ScriptedEngine records each call in a Log owned by the fixture and writes a short file
 * at the path Begin is given. It answers Step from a queue and advances a fake clock that the
 * dialog reads, so the test sets both the slice lengths and the outcome. Message boxes are
 * recorded and answered Yes. The tests cover the proposed target name, the opening prompt, time
 * slicing, how a repair ends, and which files are kept, replaced or removed.
 */
#include "DocumentTestSupport.h"

#include "DialogTestSupport.h"
#include "../dm/BlockFileTestSupport.h"
#include "../dm/TraceTestSupport.h"
#include "dm/File.h"
#include "kelvora-app/dialogs/CRepairDlg.h"
#include "dm/RepairTarget.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"
#include "ui/gfx/GraphEx.h"

#include <deque>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

using namespace app_test;

namespace {

// A repair engine that answers from a script and moves a fake clock.
struct ScriptedEngine : DM::IRepairEngine {
    // Shared between the test and the engine the dialog owns; the test sets the script before
    // OnRepair and reads the calls and target afterwards.
    struct Log {
        std::vector<std::string> calls;
        std::deque<DM::ResultCode> steps;  // 0 once empty
        DM::ResultCode begin = 0;
        // When false, Begin writes nothing, so any file found later was either there before or
        // made by the dialog.
        bool createTarget = true;
        uint32_t now = 0;
        // At 30 ms per step, a slice of at least 100 ms takes four steps, ending at 30, 60, 90 and
        // 120 ms.
        uint32_t stepMilliseconds = 30;
        std::filesystem::path target;
        DM::RepairedSignals signals{3, 3};
    };
    explicit ScriptedEngine(Log& log) : log(log) {}

    DM::ResultCode Begin(const std::filesystem::path&, const std::filesystem::path& target) override
    {
        log.calls.push_back("Begin");
        log.target = target;
        // Writes the word partial, which shows up at a target once a complete copy has replaced
        // it.
        if (log.createTarget)
            std::ofstream(target) << "partial";
        return log.begin;
    }
    DM::ResultCode Step(int& percent) override
    {
        log.calls.push_back("Step");
        log.now += log.stepMilliseconds;
        // Each step moves the progress by one percent, so the percent after a slice equals the
        // number of steps taken.
        percent += 1;
        // An empty queue answers 0, which keeps the repair running, so a script with no end runs
        // until it is aborted.
        if (log.steps.empty())
            return 0;
        const DM::ResultCode answer = log.steps.front();
        log.steps.pop_front();
        return answer;
    }
    DM::ResultCode End() override
    {
        log.calls.push_back("End");
        return 0;
    }
    DM::RepairedSignals GetRepairedSignals() const override { return log.signals; }

    Log& log;
};

class RepairDialogTest : public ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        source = Path("run.kvtrace").wstring();
        std::ofstream(std::filesystem::path(source)) << "damaged";
    }

    // The engine and the clock both read the fixture's log, so the log must outlive the dialog.
    // Mode 0 gives the prompt used while opening; mode 1 gives the one asking where to save.
    std::unique_ptr<CRepairDlg> Dialog(int mode = 0)
    {
        auto dialog = std::make_unique<CRepairDlg>(mode, source, nullptr, std::make_unique<ScriptedEngine>(log),
                                                   [this] { return log.now; });
        // Records every percent the dialog reports; a final -1 marks the end of the taskbar
        // progress.
        dialog->SetProgressSink([this](const void*, int percent) { progress.push_back(percent); });
        return dialog;
    }
    // 0xF0 masks the icon bits of a message box type, so each entry is the icon alone, such as
    // MB_ICONERROR.
    std::vector<UINT> Icons() const
    {
        std::vector<UINT> icons;
        for (const auto& box : boxes.shown)
            icons.push_back(box.type & 0xF0);
        return icons;
    }

    std::wstring source;
    ScriptedEngine::Log log;
    std::vector<int> progress;
    // Answers Yes, so a question about replacing a target lets the repair go ahead.
    MessageBoxes boxes{plat::IDYES};
    dialog_test::UiStrings ui;
};

TEST_F(RepairDialogTest, ProposesTheRepairedNameBesideTheSource)
{
    // _repaired goes before the last extension only: a dot in a folder name is not taken for one,
    // and a.b keeps its inner dot.
    EXPECT_EQ(DM::ProposeRepairTarget(L"/d/run.kvtrace"), L"/d/run_repaired.kvtrace");
    EXPECT_EQ(DM::ProposeRepairTarget(L"/d.x/run"), L"/d.x/run_repaired");
    EXPECT_EQ(DM::ProposeRepairTarget(L"/d/a.b.kvtrace"), L"/d/a.b_repaired.kvtrace");
    EXPECT_EQ(Dialog(0)->GetTargetPath(), Path("run_repaired.kvtrace").wstring());
    EXPECT_EQ(Dialog(0)->GetPrompt().rfind(L"This file was not closed properly", 0), 0u);
    EXPECT_EQ(Dialog(1)->GetPrompt(), L"Where do you want the repaired document to be saved?");
}

// Found while opening, a file its writer left open is "not closed properly";
// one that was closed but does not open is damaged, and is called so, also
// while another program reads it.
TEST_F(RepairDialogTest, TheOpeningPromptTellsAnUnclosedFileFromADamagedOne)
{
    // closed(change) returns a maker that writes a small, properly closed trace and then applies
    // change to its bytes.
    const auto closed = [](std::function<void(blockfile_test::Bytes&)> change) {
        return [change](const std::filesystem::path& p) {
            WriteTrace(p, {{L"src", {{10, 20}}}});
            auto bytes = blockfile_test::ReadAll(p);
            change(bytes);
            blockfile_test::WriteAll(p, bytes);
        };
    };
    const auto damageDirectory = [](blockfile_test::Bytes& b) {
        // Reads a little-endian 64-bit offset from byte 8 and inverts every bit of the first byte
        // past the block header at that offset.
        b[DM::LoadLE64(b.data() + 8) + DM::BlockHeaderSize] ^= 0xFF;
    };
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        bool otherReader;
        UINT prompt;
    } cases[] = {
        {"left open by its writer", closed(trace_test::MarkNotClosed), false, 401},
        {"closed, its directory damaged", closed(damageDirectory), false, 409},
        {"closed, its directory damaged, another program reading it", closed(damageDirectory), true, 409},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Path("probe.kvtrace");
        std::filesystem::remove(path);
        c.make(path);
        DM::File reader;
        // The short-circuit opens the other reader only in the last case; it stays open while the
        // prompt is checked.
        ASSERT_TRUE(!c.otherReader || reader.Open(path, false, true));
        DM::Trace trace;
        // Opening fails with the same code, 3, in all three cases, so the prompt cannot be chosen
        // from this result alone.
        ASSERT_EQ(trace.Open(path, false, true), 3u) << "the storage refuses every one alike";
        EXPECT_EQ(CRepairDlg(0, path.wstring(), nullptr).GetPrompt(), plat::LoadString(c.prompt));
    }
    EXPECT_EQ(plat::LoadString(409).rfind(L"This file is damaged and must be repaired", 0), 0u);
}

TEST_F(RepairDialogTest, SlicesLastAtLeastOneHundredMillisecondsAlsoAcrossTheCountersWrap)
{
    // 0xFFFFFFC4 is 60 below 2^32, so the clock reads 0xFFFFFFE2, 0, 30 and 60 after the four
    // steps. Only an elapsed time taken modulo 2^32 gives 30, 60, 90 and 120 ms here.
    for (const uint32_t start : {1000u, 0xFFFFFFC4u}) {
        // The script and the clock are reset for each start value before the dialog is built to
        // read them.
        log = {};
        log.now = start;
        progress.clear();
        auto dialog = Dialog();
        dialog->OnRepair();
        ASSERT_TRUE(dialog->IsRepairRunning());
        EXPECT_TRUE(dialog->OnKickIdle()) << "more idle turns while running";
        // 30 ms steps: the fourth crosses 100 ms and ends the slice.
        EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "Step"), 4) << start;
        // 0 is reported when the repair starts and 4 after the slice, not one value for each step.
        EXPECT_EQ(progress, (std::vector<int>{0, 4})) << "the bar moves once per slice";
        EXPECT_EQ(dialog->GetPercent(), 4);
        // The abort ends the run, so the next start value begins with no repair running.
        dialog->OnAbort();
    }
}

// The step's answer, and for a complete repair the signals and samples it
// brought back of those it found: a copy without any signal is not kept.
TEST_F(RepairDialogTest, TheStepsAnswerAndTheSignalsBroughtBackDecideHowTheRepairEnds)
{
    struct Case {
        const char* what;
        DM::ResultCode answer;
        DM::RepairedSignals signals;
        bool repaired;
        std::wstring message;  // empty: none
        UINT icon;
    };
    // A complete repair keeps the copy while at least one signal came back. Each kind of loss adds
    // a paragraph, signals before samples, under an exclamation icon. No signal at all removes the
    // copy and shows an error. 9'000'000'000 checks that sample counts above 32 bits print in
    // full.
    const Case cases[] = {
        {"complete", 18, {3, 3}, true, L"", 0},
        {"complete, some signals lost", 18, {2, 3}, true,
         L"Only 2 of 3 signals could be recovered from this file.\n\nThe repaired document holds these signals only.",
         plat::MB_ICONEXCLAMATION},
        {"complete, some samples lost", 18, {3, 3, 9'000'000'000, 9'000'000'123}, true,
         L"Only 9000000000 of 9000000123 samples could be recovered from this file.\n\nThe repaired document holds "
         L"these samples only.",
         plat::MB_ICONEXCLAMATION},
        {"complete, signals and samples lost", 18, {2, 3, 40, 60}, true,
         L"Only 2 of 3 signals could be recovered from this file.\n\nThe repaired document holds these signals "
         L"only.\n\nOnly 40 of 60 samples could be recovered from this file.\n\nThe repaired document holds these "
         L"samples only.",
         plat::MB_ICONEXCLAMATION},
        {"complete, every signal lost", 18, {0, 3}, false, plat::LoadString(410), plat::MB_ICONERROR},
        {"complete, no signal found", 18, {0, 0}, false, plat::LoadString(410), plat::MB_ICONERROR},
        {"reading failed", 17, {}, false, plat::LoadString(405), plat::MB_ICONERROR},
        {"writing failed", 5, {}, false, plat::LoadString(406), plat::MB_ICONERROR},
    };
    EXPECT_EQ(plat::LoadString(410), L"No signal could be recovered from this file.\n\nNo repaired document has been saved.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log = {};
        boxes.shown.clear();
        std::filesystem::remove(Path("run_repaired.kvtrace"));
        // The first step answers 0 and the repair goes on; the second ends it with the case's
        // answer.
        log.steps = {0, c.answer};
        log.signals = c.signals;
        auto dialog = Dialog();
        dialog->OnRepair();
        // Two steps take 60 ms, less than one slice, so the repair ends within this idle turn and
        // asks for no more.
        EXPECT_FALSE(dialog->OnKickIdle());
        EXPECT_FALSE(dialog->IsRepairRunning());
        EXPECT_EQ(dialog->IsRepaired(), c.repaired);
        EXPECT_EQ(log.calls, (std::vector<std::string>{"Begin", "Step", "Step", "End"}));
        // log.target is where the engine wrote, a different path from the proposed target, so a
        // kept copy now carries the name run_repaired.kvtrace instead.
        EXPECT_FALSE(std::filesystem::exists(log.target)) << "the copy is never left beside the target";
        EXPECT_EQ(std::filesystem::exists(Path("run_repaired.kvtrace")), c.repaired) << "a copy not kept is removed";
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, c.message);
            EXPECT_EQ(boxes.shown[0].caption, L"Repair");
            EXPECT_EQ(Icons(), std::vector<UINT>{c.icon});
        }
        EXPECT_EQ(progress.back(), -1) << "the taskbar progress ends";
        // The damaged source remains in every outcome.
        EXPECT_TRUE(std::filesystem::exists(source));
    }
}

TEST_F(RepairDialogTest, AbortEndsTheRepairAndRemovesTheCopyWithoutAMessage)
{
    auto dialog = Dialog();
    dialog->OnRepair();
    // One slice runs first, so the abort stops a repair that has already stepped.
    dialog->OnKickIdle();
    dialog->OnAbort();
    // End is the engine's last call, so the abort closes the engine rather than leaving it
    // mid-step.
    EXPECT_EQ(log.calls.back(), "End");
    EXPECT_FALSE(dialog->IsRepairRunning());
    EXPECT_FALSE(dialog->IsRepaired());
    EXPECT_FALSE(std::filesystem::exists(log.target));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(progress.back(), -1);
    EXPECT_FALSE(dialog->OnKickIdle()) << "no work after the abort";
    // The user may start again.
    dialog->OnRepair();
    EXPECT_TRUE(dialog->IsRepairRunning());
    dialog->OnAbort();
}

// What a start does to the chosen target: refused before anything is
// written, or deleted afterwards only when the repair made it.
TEST_F(RepairDialogTest, TargetsThatAreRefusedAndFilesThatAreNeverDeleted)
{
    // existing and open are rewritten each round, so no earlier case can change what a later one
    // finds.
    const auto folder = Path("folder");
    std::filesystem::create_directory(folder);
    const auto existing = Path("existing.kvtrace");
    const auto open = Path("open.kvtrace");
    struct Case {
        const char* name;
        std::wstring target;
        DM::ResultCode begin;
        int answer;
        UINT message;   // the first message shown, 0: none
        bool begins;
        bool exists;    // the target afterwards
    };
    // From the table: 408 for no path; 406 for a target that cannot be written (a folder, a
    // missing folder, an open document, a failed start at a new file); 407 for the source however
    // it is spelt. 403, the replace question, comes first for an existing file, and answering No
    // ends the case before Begin.
    const Case cases[] = {
        {"empty", L"", 0, plat::IDYES, 408, false, false},
        {"folder", folder.wstring(), 0, plat::IDYES, 406, false, true},
        {"missing folder", Path("none/x.kvtrace").wstring(), 0, plat::IDYES, 406, false, false},
        {"the source", source, 0, plat::IDYES, 407, false, true},
        {"the source spelt otherwise", (folder / ".." / "run.kvtrace").wstring(), 0, plat::IDYES, 407, false, true},
        {"an open document", open.wstring(), 0, plat::IDYES, 406, false, true},
        {"existing, not replaced", existing.wstring(), 0, plat::IDNO, 403, false, true},
        {"new, failed start", Path("new.kvtrace").wstring(), 9, plat::IDYES, 406, true, false},
        {"existing, failed start", existing.wstring(), 17, plat::IDYES, 403, true, true},
    };
    for (const Case& c : cases) {
        std::ofstream(existing) << "keep";
        std::ofstream(open) << "keep";
        log = {};
        log.begin = c.begin;
        // By default Begin writes no file, so whatever exists afterwards was there before the
        // start.
        log.createTarget = false;
        MessageBoxes answers(c.answer);
        auto dialog = Dialog();
        // Only the open path counts as a document already open in the program.
        dialog->SetOpenDocumentCheck([&](const std::wstring& path) { return path == open.wstring(); });
        dialog->SetTargetPath(c.target);
        // Only the new-target failed start lets Begin create a file, which checks that a file made
        // by a failed start is removed.
        if (c.begins && !std::filesystem::exists(std::filesystem::path(c.target)))
            log.createTarget = true;
        dialog->OnRepair();
        // Begin runs only for the two failed starts; every other target is refused before it.
        EXPECT_EQ(!log.calls.empty(), c.begins) << c.name;
        ASSERT_FALSE(answers.shown.empty()) << c.name;
        EXPECT_EQ(answers.shown[0].text.substr(0, 9), plat::LoadString(c.message).substr(0, 9)) << c.name;
        EXPECT_EQ(std::filesystem::exists(std::filesystem::path(c.target)), c.exists) << c.name;
        EXPECT_FALSE(dialog->IsRepairRunning()) << c.name;
        // The source keeps its content in every case, including those that named it as the target.
        std::ifstream kept{std::filesystem::path(source)};
        std::string content;
        kept >> content;
        EXPECT_EQ(content, "damaged") << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    std::ifstream kept(existing);
    std::string content;
    kept >> content;
    EXPECT_EQ(content, "keep") << "a failed start leaves a file that was there before";
}

// A file at the target is replaced only by a complete copy: a repair that
// fails, is aborted or is cut short by the program's end leaves it whole.
TEST_F(RepairDialogTest, AReplacedTargetKeepsItsBytesUntilTheCopyIsComplete)
{
    const auto existing = Path("existing.kvtrace");
    // Reads the first word of the existing file.
    const auto content = [&] {
        std::ifstream in(existing);
        std::string text;
        in >> text;
        return text;
    };
    // Three ways to leave a running repair without completing it: a step that fails, an abort, and
    // destroying the dialog while it runs.
    const std::function<void(CRepairDlg&)> ends[] = {
        [](CRepairDlg& dialog) { dialog.OnKickIdle(); },
        [](CRepairDlg& dialog) { dialog.OnAbort(); },
        [](CRepairDlg&) {},
    };
    for (const auto& end : ends) {
        std::ofstream(existing) << "old";
        log = {};
        log.steps = {6};
        boxes.shown.clear();
        auto dialog = Dialog();
        dialog->SetTargetPath(existing.wstring());
        dialog->OnRepair();
        ASSERT_FALSE(boxes.shown.empty()) << "asked whether to replace it";
        // 0x0F masks the button part of the message box type; the fixture's Yes to this question
        // lets the repair start.
        EXPECT_EQ(boxes.shown[0].type & 0x0F, plat::MB_YESNO);
        ASSERT_TRUE(dialog->IsRepairRunning());
        EXPECT_EQ(content(), "old") << "the copy is written beside it";
        end(*dialog);
        // In the third case nothing ends the repair before this, so destroying the dialog must
        // leave the old file and remove the copy, as an abort does.
        dialog.reset();
        EXPECT_EQ(content(), "old");
        EXPECT_FALSE(std::filesystem::exists(log.target));
    }
    log = {};
    // A complete step with the default signals {3,3} keeps the copy, and the copy then takes the
    // old file's place.
    log.steps = {18};
    auto dialog = Dialog();
    dialog->SetTargetPath(existing.wstring());
    dialog->OnRepair();
    dialog->OnKickIdle();
    EXPECT_TRUE(dialog->IsRepaired());
    EXPECT_EQ(content(), "partial") << "the complete copy took its place";
}

// The user was asked nothing about a target that had no file: one that
// comes there while the repair runs is the user's and stays, and the repair
// ends with the message for a target that cannot be written.
TEST_F(RepairDialogTest, AFileThatComesAtANewTargetMeanwhileStays)
{
    const auto target = Path("new.kvtrace");
    log.steps = {18};
    auto dialog = Dialog();
    dialog->SetTargetPath(target.wstring());
    dialog->OnRepair();
    ASSERT_TRUE(dialog->IsRepairRunning());
    // No replace question is shown, because the target had no file when the repair started.
    EXPECT_TRUE(boxes.shown.empty());
    // Another writer creates the target while the repair runs.
    std::ofstream(target) << "mine";
    dialog->OnKickIdle();
    EXPECT_FALSE(dialog->IsRepaired());
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The repair does not overwrite that file; it ends with the message for a target that cannot
    // be written, and the copy is removed.
    EXPECT_EQ(boxes.shown[0].text, plat::LoadString(406));
    std::ifstream kept(target);
    std::string content;
    kept >> content;
    EXPECT_EQ(content, "mine");
    EXPECT_FALSE(std::filesystem::exists(log.target));
}

} // namespace
