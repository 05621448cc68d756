/*
 * Exercises the trace document's handling of signals: the view hints it sends as a trace grows,
 * storage error reports, the cache budget split, selection and lookup, visibility, mapping blocks,
 * saved view positions, the close check, automatic formatting, relative times, range changes,
 * requests to the main window and flags. Each test writes a small trace into the scratch folder
 * and opens it through OpenDocument, whose view records hints, growth, scrolls and zooms. The
 * fixture's TestHost and MessageBoxes capture what the document asks of the host and which boxes
 * it shows. Several tests open a second DM::CSharedTraceFile on the same path to change the trace
 * behind the document's back, then call UpdateSignals so the document notices.
 */
#include "DocumentTestSupport.h"

#include "dm/StorageSettings.h"
#include "dm/TraceStatus.h"
#include "kelvora-app/document/CDeviceVoidImpl.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagGroup.h"
#include "platform/Resources.h"
#include "platform/Wnd.h"

using namespace app_test;

namespace {

// Each test gets its own scratch folder and a fresh host and message box recorder, so recorded
// calls never carry over between tests.
class DocumentSignalsTest : public ScratchFolder {
protected:
    // Two sources: "a" with signals at 10..30 and 15..25, "b" with one at 20..40.
    std::filesystem::path MakeTrace(const std::wstring& typeName = L"Test")
    {
        // Every MakeTrace call writes the same file name, which lets the close-check test reopen
        // the trace by that name. The stamps are small, so the document treats the signals as
        // relative.
        const auto path = Path("signals.kvtrace");
        WriteTrace(path, {{L"a", {{10, 20, 30}, {15, 25}}, typeName}, {L"b", {{20, 40}}, typeName}});
        return path;
    }

    TestHost host;
    MessageBoxes boxes;
};

TEST_F(DocumentSignalsTest, NewSignalsGrowthAndOffsetsSendTheirHints)
{
    const auto path = MakeTrace(L"MDF4 Import");
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
    // Signals added, full refresh (again whenever the value scan widened a
    // range), then opened.
    ASSERT_GE(document.view.hints.size(), 3u);
    // Hints are compared as raw numbers: the first is 3, the last 1, and any hints between them
    // must be 0.
    EXPECT_EQ(document.view.hints[0], 3);
    EXPECT_EQ(document.view.hints.back(), 1);
    for (size_t i = 1; i + 1 < document.view.hints.size(); ++i)
        EXPECT_EQ(document.view.hints[i], 0) << i;
    ASSERT_EQ(document->GetSignals().size(), 3u);
    // The start is the earliest stamp (10), and the end is one past the latest: the last stamp of
    // 40 gives 41.
    EXPECT_EQ(document->GetStartTime(), 10);
    EXPECT_EQ(document->GetEndTime(), 41);

    // A quiet second: no hint.
    document.view.hints.clear();
    document->UpdateSignals(false);
    EXPECT_TRUE(document.view.hints.empty());

    // Another holder of the same trace adds a signal: the listener flags it.
    DM::CSharedTraceFile writer;
    // A second writer on the same file; the document only sees its changes at the next
    // UpdateSignals.
    ASSERT_EQ(writer.Open(path, false, false), 0u);
    DM::SourceRef source(writer.GetTrace()->GetSource(1));
    DM::SignalRef* added = nullptr;
    ASSERT_EQ(source.AddSignal(added, L"late", 9, 4, false), 0u);
    const std::int32_t value = 7;
    ASSERT_EQ(added->AddSample(&value, 4, 50), 0u);
    document->UpdateSignals(false);
    EXPECT_EQ(document.view.hints, (std::vector<int>{3, 0}));
    EXPECT_EQ(document->GetSignals().size(), 4u);
    // The new sample at 50 moves the end to 51, one past it, just as 40 gave 41.
    EXPECT_EQ(document->GetEndTime(), 51);

    // The new signal's values are scanned at the next update.
    document->UpdateSignals(false);
    // Growth of a known signal within its value range: the views follow from
    // its old end, no hint.
    document.view.hints.clear();
    // With auto-scroll set, the growth record below carries true, and 41 is the end the views had
    // before the sample at 60 arrived.
    host.autoScroll = true;
    const std::int32_t inRange = 0;
    ASSERT_EQ(source.GetSignal(0)->AddSample(&inRange, 4, 60), 0u);
    document->UpdateSignals(false);
    EXPECT_TRUE(document.view.hints.empty());
    ASSERT_EQ(document.view.grown.size(), 1u);
    EXPECT_EQ(document.view.grown[0], (std::pair<bool, std::int64_t>{true, 41}));
    // The sample at 60 moves the end to 61.
    EXPECT_EQ(document->GetEndTime(), 61);

    // A value beyond the range seen so far: a full refresh.
    ASSERT_EQ(source.GetSignal(0)->AddSample(&value, 4, 70), 0u);
    document->UpdateSignals(false);
    EXPECT_EQ(document.view.hints, (std::vector<int>{0}));

    // A changed time offset: hint 6.
    document.view.hints.clear();
    CSignal* shifted = document->GetSignals()[0];
    ASSERT_FALSE(shifted->IsTimeOffsetReadOnly());
    // After the offset change, the next UpdateSignals sends hint 6 and nothing else.
    shifted->SetTimeOffset(1000000000);
    document->UpdateSignals(false);
    EXPECT_EQ(document.view.hints, (std::vector<int>{6}));
    document->OnCloseDocument();
}

TEST_F(DocumentSignalsTest, AStorageErrorIsReportedOnceOverTheMainWindow)
{
    const auto path = MakeTrace();
    plat::Wnd mainWindow;
    ASSERT_TRUE(mainWindow.Create(nullptr, 0, RECT{0, 0, 200, 100}, plat::WS_POPUP));
    host.mainWindow = mainWindow.GetSafeHwnd();
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
    document->UpdateSignals(false);
    ASSERT_TRUE(boxes.shown.empty());

    // The storage refuses a new block: its error stays with the trace.
    DM::CSharedTraceFile writer;
    ASSERT_EQ(writer.Open(path, false, false), 0u);
    DM::SourceRef source(writer.GetTrace()->GetSource(1));
    const std::uint32_t blockLimit = DM::MaxBlockCount;
    // Setting the block limit to zero makes the signal's block allocation fail. It is restored at
    // once, so only this one call fails.
    DM::MaxBlockCount = 0;
    DM::SignalRef* added = nullptr;
    const auto refused = source.AddSignal(added, L"late", 9, 4, false);
    DM::MaxBlockCount = blockLimit;
    ASSERT_NE(refused, 0u);

    document->UpdateSignals(false);
    // A second update with the same stored error must not show another box.
    document->UpdateSignals(false);
    ASSERT_EQ(boxes.shown.size(), 1u) << "reported once";
    // The box's parent is the window registered as the host's main window, not the document's own
    // view.
    EXPECT_EQ(boxes.shown[0].parent, &mainWindow);
    EXPECT_EQ(boxes.shown[0].type, plat::MB_OK | plat::MB_ICONERROR);
    EXPECT_EQ(boxes.shown[0].caption, plat::GetApplicationName()) << "no caption of its own";
    // Not damage in the file: the close puts it back as it was, and the
    // message says so rather than that it is repaired.
    EXPECT_EQ(boxes.shown[0].text.rfind(plat::LoadString(171), 0), 0u) << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find(plat::LoadString(174)), std::wstring::npos);
    document->OnCloseDocument();
    mainWindow.DestroyWindow();
}

TEST_F(DocumentSignalsTest, TheActiveDocumentGetsTwiceTheShareOfTheCacheBudget)
{
    const auto first = Path("first.kvtrace");
    const auto second = Path("second.kvtrace");
    WriteTrace(first, {{L"a", {{1}}}});
    WriteTrace(second, {{L"a", {{1}}}});
    OpenDocument a, b;
    ASSERT_TRUE(a->OnOpenDocument(first.wstring()));
    ASSERT_TRUE(b->OnOpenDocument(second.wstring()));
    ASSERT_EQ(CKelvoraDoc::GetOpenDocumentCount(), 2);
    // With two documents open, the active one should get two shares of three. Integer division
    // comes first: a budget of 100 gives 66 and 33.
    host.active = a.document.get();
    a->UpdateSignals(false);
    b->UpdateSignals(false);
    const std::uint64_t budget = CKelvoraDoc::GetMemoryBudget();
    ASSERT_GT(budget, 0u);
    DM::TraceStatus status;
    a->GetTraceFile().GetTrace()->GetStatus(status);
    EXPECT_EQ(status.memoryLimit, budget / 3 * 2);
    b->GetTraceFile().GetTrace()->GetStatus(status);
    EXPECT_EQ(status.memoryLimit, budget / 3);
}

TEST_F(DocumentSignalsTest, SelectionFocusAndCommonProperties)
{
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(MakeTrace().wstring()));
    const auto& signals = document->GetSignals();
    ASSERT_EQ(signals.size(), 3u);

    // An empty list gives -1, and so does key -1 over the signals.
    EXPECT_EQ(CKelvoraDoc::GetCommonSignalProperty({}, 0), -1);
    const struct {
        int key;
        std::int64_t common;
    } common[] = {{0, 9}, {1, -1}, {2, 7}, {3, 0}, {4, -1}, {-1, -1}};
    for (const auto& c : common)
        EXPECT_EQ(CKelvoraDoc::GetCommonSignalProperty(signals, c.key), c.common) << c.key;

    // A first argument of 0 selects every signal, and focus goes to index 0.
    EXPECT_TRUE(document->SelectSignals(0, -1));
    EXPECT_EQ(document->GetSelectedSignals().size(), 3u);
    EXPECT_EQ(document->GetFocusSignalIndex(), 0);
    // Called again with nothing to change, SelectSignals returns false.
    EXPECT_FALSE(document->SelectSignals(-1, 0)) << "nothing changed";

    // By data-source index: only source 1's signal; the focus stays.
    EXPECT_TRUE(document->SelectSignals(1, 1));
    ASSERT_EQ(document->GetSelectedSignals().size(), 1u);
    EXPECT_EQ(document->GetSelectedSignals()[0]->GetDataSourceIndex(), 1);
    EXPECT_EQ(CKelvoraDoc::GetCommonSignalProperty(document->GetSelectedSignals(), 1), 1);

    // Hidden signals are never selected and cannot hold the focus.
    signals[0]->SetShown(false);
    // Hiding the focused signal clears the focus at once.
    EXPECT_EQ(document->GetFocusSignalIndex(), -1);
    document->SelectSignals(-2, 0);
    // Inverting skips the hidden signal, so only the one shown signal that was unselected becomes
    // selected.
    EXPECT_EQ(document->GetSelectedSignals().size(), 1u) << "inverted: only the shown, unselected one";
    document->SelectSignals(0, -1);
    EXPECT_EQ(document->GetFocusSignalIndex(), 1) << "first shown signal";
    // With signal 0 (10..30) hidden, the shown signals cover 15..25 and 20..40: start 15, end 40 +
    // 1 = 41.
    EXPECT_EQ(document->GetShownSignalsTimeRange(), (std::pair<std::int64_t, std::int64_t>{15, 41}));

    document->SetAnchorSignalIndex(2);
    // This call clears the selection and resets both focus and anchor to -1.
    EXPECT_TRUE(document->SelectSignals(-4, 0));
    EXPECT_TRUE(document->GetSelectedSignals().empty());
    EXPECT_EQ(document->GetFocusSignalIndex(), -1);
    EXPECT_EQ(document->GetAnchorSignalIndex(), -1);
}

TEST_F(DocumentSignalsTest, LinkIdsAndIndexBlocksFindTheDocumentsSignals)
{
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(MakeTrace().wstring()));
    for (CSignal* signal : document->GetSignals()) {
        EXPECT_EQ(document->GetSignalByLinkId(signal->GetLinkIdText()), signal);
        // The directory block id is cast because the lookup takes a signed 32-bit id.
        EXPECT_EQ(document->FindSignalByDirBlockId(static_cast<std::int32_t>(signal->GetDirBlockId())), signal);
    }
    // A link id text that matches no signal gives nullptr, and so does a negative block id.
    EXPECT_EQ(document->GetSignalByLinkId(L"7fffffff 00 0000"), nullptr);
    EXPECT_EQ(document->FindSignalByDirBlockId(-5), nullptr);
}

TEST_F(DocumentSignalsTest, VisibilityBySourceAndSettingsMap)
{
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(MakeTrace().wstring()));
    const auto signals = document->GetSignals();
    for (CSignal* signal : signals)
        signal->SetBackground(true);

    document.view.hints.clear();
    // An empty source set and an empty map, with false, show every signal, clear every background
    // flag, send hint 7 and ask the host once for tool box kind 3005.
    document->ApplySignalVisibility({}, {}, false);
    for (CSignal* signal : signals) {
        EXPECT_TRUE(signal->IsShown());
        EXPECT_FALSE(signal->IsBackground());
    }
    EXPECT_EQ(document.view.hints, (std::vector<int>{7}));
    EXPECT_EQ(host.toolBoxKinds, (std::vector<int>{3005}));

    // Source set {1} hides source 0 whatever the map says; the map shows only
    // its entries; the offset moves source 1 by 100000 positions.
    CSignal* late = nullptr;
    for (CSignal* signal : signals)
        if (signal->GetDataSourceIndex() == 1)
            late = signal;
    ASSERT_NE(late, nullptr);
    const std::int32_t position = late->GetViewPosition();
    std::map<std::int32_t, SignalPluginSettings> settings;
    // The map's only entry is signal 0's directory block id, so no other signal has an entry.
    settings[static_cast<std::int32_t>(signals[0]->GetDirBlockId())] = {};
    // Source 1 is in the set and true is passed. Signal 0 is hidden despite its map entry, the
    // source-1 signal is hidden for lack of one, and its view position moves by 100000.
    document->ApplySignalVisibility({1}, settings, true);
    EXPECT_FALSE(signals[0]->IsShown());
    EXPECT_FALSE(late->IsShown()) << "no map entry";
    EXPECT_EQ(late->GetViewPosition(), position + 100000);
    // After the move the signals are sorted again by view position, so the moved one comes last.
    EXPECT_EQ(document->GetSignals().back(), late) << "sorted by view position";
}

TEST_F(DocumentSignalsTest, MappingBlocksAreReadUpToTheFirstBadEntry)
{
    const auto path = MakeTrace();
    {
        OpenDocument document;
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        // A trace with no mapping blocks gives empty mappings rather than failing to open.
        EXPECT_TRUE(document->GetEpisodeToSourceMapping().empty());
        EXPECT_TRUE(document->GetSignalMapping().empty());
        document->OnCloseDocument();
    }
    {
        DM::CSharedTraceFile file;
        ASSERT_EQ(file.Open(path, false, false), 0u);
        // The ASSERT inside the lambda only leaves the lambda, so the caller goes on after a
        // failed write.
        const auto write = [&](std::uint32_t block, const char* text) {
            CXmlArchive archive = CXmlArchive::FromText(text, true);
            CXmlArchive writer(true);
            writer.AppendArchive(archive, false);
            ASSERT_EQ(file.GetTrace()->WriteMetaData(block, writer), 0u);
        };
        // Episode mapping: the later u1 entry replaces 1 with 3. Reading stops at u4, which has no
        // SourceIndex, so u5 is never read.
        write(100, "<EpisodeToSourceMapping><Episode><UUID>u1</UUID><SourceIndex>1</SourceIndex></Episode>"
                   "<Episode><UUID>u2</UUID><SourceIndex>2</SourceIndex></Episode>"
                   "<Episode><UUID>u1</UUID><SourceIndex>3</SourceIndex></Episode>"
                   "<Episode><UUID>u4</UUID></Episode>"
                   "<Episode><UUID>u5</UUID><SourceIndex>5</SourceIndex></Episode></EpisodeToSourceMapping>");
        // Signal mapping: both "k" entries are kept in order, and reading stops at <Other/>, so
        // "z" is never read.
        write(101, "<SignalMapping><Signal><Key>k</Key><DirBlockId>4</DirBlockId></Signal>"
                   "<Signal><Key>k</Key><DirBlockId>9</DirBlockId></Signal>"
                   "<Other/><Signal><Key>z</Key><DirBlockId>1</DirBlockId></Signal></SignalMapping>");
    }
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
    EXPECT_EQ(document->GetEpisodeToSourceMapping(), (std::map<std::string, std::int32_t>{{"u1", 3}, {"u2", 2}}));
    using Entries = std::vector<std::pair<std::string, std::int32_t>>;
    const auto signals = document->GetSignalMapping();
    EXPECT_EQ(Entries(signals.begin(), signals.end()), (Entries{{"k", 4}, {"k", 9}}));
}

TEST_F(DocumentSignalsTest, SavingNumbersTheViewPositionsInDisplayOrder)
{
    const auto path = MakeTrace();
    {
        OpenDocument document;
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        // Out-of-order positions 40 and 7 are set before closing; saving renumbers them 0, 1, 2 in
        // display order.
        document->GetSignals()[0]->SetViewPosition(40);
        document->GetSignals()[2]->SetViewPosition(7);
        document->OnCloseDocument();
    }
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
    std::vector<std::int32_t> positions;
    for (CSignal* signal : document->GetSignals())
        positions.push_back(signal->GetViewPosition());
    EXPECT_EQ(positions, (std::vector<std::int32_t>{0, 1, 2}));
}

// An empty device that reports itself in use.
class BusyDevice : public CDeviceVoidImpl {
public:
    // Marking the device in use makes the close check list its source.
    BusyDevice(const DeviceCreateInfo& record, bool canDisconnect) : CDeviceVoidImpl(record), m_can(canDisconnect)
    {
        m_inUse = true;
    }
    // The answer chooses the question, as the cases show: true gives a Yes/No box with string 226,
    // false an OK box with string 227.
    bool CanDisconnect() override { return m_can; }

private:
    bool m_can;
};

TEST_F(DocumentSignalsTest, CloseCheckAsksAboutSourcesInUse)
{
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(MakeTrace().wstring()));
    // With no device in use, SaveModified allows the close without any box.
    EXPECT_TRUE(document->SaveModified()) << "nothing in use: no question";
    EXPECT_TRUE(boxes.shown.empty());

    const struct {
        bool canDisconnect;
        int answer;
        bool closes;
        UINT question;
        UINT buttons;
    } cases[] = {
        {true, plat::IDYES, true, 226, plat::MB_YESNO},
        {true, plat::IDNO, false, 226, plat::MB_YESNO},
        {false, plat::IDOK, false, 227, plat::MB_OK},
    };
    for (const auto& c : cases) {
        OpenDocument busy;
        ASSERT_TRUE(busy->OnOpenDocument(Path("signals.kvtrace").wstring()));
        busy->SetPathName(Path("signals.kvtrace").wstring(), false);
        // A copy of device 0's create info with its own SourceRef, so the busy device reports the
        // same source, "a". The device is given to AttachDevice and never deleted here.
        DeviceCreateInfo record = busy->GetDeviceManager().GetDevices()[0]->GetCreateInfo();
        record.source = new DM::SourceRef(busy->GetDeviceManager().GetDevices()[0]->GetSource());
        CDevice* device = new BusyDevice(record, c.canDisconnect);
        busy->GetDeviceManager().AttachDevice(device);
        // This local recorder supplies the answer and records the box, not the fixture's recorder.
        MessageBoxes answers(c.answer);
        const int drains = host.drains;
        EXPECT_EQ(busy->SaveModified(), c.closes);
        ASSERT_EQ(answers.shown.size(), 1u);
        const std::wstring expected = L"The following data sources in document signals.kvtrace are still in use:\n\na\n\n" +
                                      plat::LoadString(c.question);
        EXPECT_EQ(answers.shown[0].text, expected);
        EXPECT_EQ(answers.shown[0].type, c.buttons | plat::MB_ICONEXCLAMATION);
        // The host is drained only when the close goes ahead.
        EXPECT_EQ(host.drains, drains + (c.closes ? 1 : 0));
    }
}

} // namespace

namespace {

TEST_F(DocumentSignalsTest, FormattingAutomaticallySkipsTheIndexesOthersKeep)
{
    const auto path = Path("format.kvtrace");
    WriteTrace(path, {{L"a", {{1}, {2}, {3}, {4}, {5}}}});
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
    const auto& signals = document->GetSignals();
    ASSERT_EQ(signals.size(), 5u);
    std::vector<std::int32_t> indexes;
    for (CSignal* signal : signals)
        indexes.push_back(signal->GetAutoFormatIndex());
    EXPECT_EQ(indexes, (std::vector<std::int32_t>{0, 1, 2, 3, 4})) << "new signals draw fresh indexes";

    // Signals 0..2 now hold 2, 3 and 5, which leaves 0 and 1 free for the selected signals 3 and
    // 4.
    signals[0]->SetAutoFormatIndex(2);
    signals[1]->SetAutoFormatIndex(3);
    signals[2]->SetAutoFormatIndex(5);
    signals[3]->SetSelected(true);
    signals[4]->SetSelected(true);
    document.view.hints.clear();
    document->FormatAutomatically();
    EXPECT_EQ(signals[3]->GetAutoFormatIndex(), 0);
    EXPECT_EQ(signals[4]->GetAutoFormatIndex(), 1);
    // Reformatting sends a single hint 0.
    EXPECT_EQ(document.view.hints, (std::vector<int>{0}));
    // Next index 2 with {2, 3, 5} kept: 4, then 6, then 7.
    EXPECT_EQ(document->NextAutoFormatIndex(), 4);
    EXPECT_EQ(document->NextAutoFormatIndex(), 6);
    EXPECT_EQ(document->NextAutoFormatIndex(), 7);
}

TEST_F(DocumentSignalsTest, RelativeSignalsShowTimesAgainstTheFixedBase)
{
    OpenDocument relative;
    ASSERT_TRUE(relative->OnOpenDocument(MakeTrace().wstring()));
    EXPECT_TRUE(relative->HasRelativeSignals());
    EXPECT_TRUE(relative->ShowsRelativeTime());
    // With flag 0x10, a relative time formats as an empty string rather than a date.
    EXPECT_EQ(relative->FormatTime(TimeStamp().FromNanoseconds(20), 0x10), L"") << "no date for relative times";
    // Five seconds after the base read as a time since the base, whatever the zone.
    const std::wstring text =
        relative->FormatTime(TimeStamp().FromNanoseconds(CKelvoraDoc::RelativeTimeBase + 5250000000LL), 0);
    EXPECT_NE(text.find(L"00:00:05"), std::wstring::npos) << text;

    // A start far from zero makes the trace absolute, so the same flag now gives text.
    const std::int64_t start = 1768464000LL * 1000000000LL;
    const auto path = Path("absolute.kvtrace");
    WriteTrace(path, {{L"a", {{start, start + 1000}}}});
    OpenDocument absolute;
    ASSERT_TRUE(absolute->OnOpenDocument(path.wstring()));
    EXPECT_FALSE(absolute->HasRelativeSignals());
    EXPECT_FALSE(absolute->FormatTime(TimeStamp().FromNanoseconds(start), 0x10).empty());
}

} // namespace

namespace {

TEST_F(DocumentSignalsTest, RangeUpdateRemovalAndShowingARange)
{
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(MakeTrace().wstring()));
    ASSERT_EQ(document->GetStartTime(), 10);
    ASSERT_EQ(document->GetEndTime(), 41);

    // Views scroll to the clamped start; the graph zooms to the clamped range.
    document->ShowTimeRange(0, 35);
    // A start of 0 is clamped to the document start of 10; 35 lies inside the range and stays.
    EXPECT_EQ(document.view.scrolledTo, (std::vector<std::int64_t>{10}));
    EXPECT_EQ(document.view.zooms, (std::vector<std::pair<std::int64_t, std::int64_t>>{{10, 35}}));

    // A removed signal leaves the array but stays alive; its predecessor
    // loses the "Background" it shared with it.
    auto signals = document->GetSignals();
    signals[0]->SetBackground(true);
    document->RemoveSignalAt(1);
    // Index 7 is out of range and removes nothing: only one signal is gone.
    document->RemoveSignalAt(7);
    ASSERT_EQ(document->GetSignals().size(), 2u);
    EXPECT_FALSE(signals[0]->IsBackground());
    // The removed 15..25 signal object still answers its two samples.
    EXPECT_EQ(signals[1]->GetSampleCount(), 2) << "still a valid object";
    document->RemoveSignalAt(0);
    ASSERT_EQ(document->GetSignals().size(), 1u);
    // Only source b's 20..40 signal remains.
    EXPECT_EQ(document->GetSignals()[0]->GetFirstTime(), 20);

    // "Update Document Range" takes the remaining signal's range, even a smaller one.
    document.view.hints.clear();
    document->OnUpdateDocumentRange();
    // The range shrinks to that signal: start 20, end 40 + 1 = 41, followed by hint 6.
    EXPECT_EQ(document->GetStartTime(), 20);
    EXPECT_EQ(document->GetEndTime(), 41);
    EXPECT_EQ(document.view.hints, (std::vector<int>{6}));
}

// Stands for the main window: records what is sent to it.
class MainWindowTarget : public CMessageTarget {
public:
    // Unregisters on destruction so the host keeps no handle to a destroyed target.
    ~MainWindowTarget() override { Unregister(); }
    // Posting always fails; only sent messages are recorded.
    bool Post(UINT, WPARAM, LPARAM) override { return false; }
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        sent.push_back({message, wParam, lParam});
        return 0;
    }
    struct Sent {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Sent> sent;
};

TEST_F(DocumentSignalsTest, ViewUpdateRequestsGoToTheMainWindow)
{
    MainWindowTarget mainWindow;
    host.mainWindow = mainWindow.GetSafeHwnd();
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(MakeTrace().wstring()));
    IKelvoraDocument* module = document.document.get();
    module->RequestViewUpdate();
    ASSERT_EQ(mainWindow.sent.size(), 1u);
    // The message is the registered "ExternalUpdateAllViews". wParam carries the document as a
    // CDocument pointer and lParam is 2.
    EXPECT_EQ(mainWindow.sent[0].message, RegisterWindowMessage(L"ExternalUpdateAllViews"));
    EXPECT_EQ(reinterpret_cast<CDocument*>(mainWindow.sent[0].wParam), static_cast<CDocument*>(document.document.get()));
    EXPECT_EQ(mainWindow.sent[0].lParam, 2);
}

} // namespace

namespace {

TEST_F(DocumentSignalsTest, ModulesAddAndMergeFlagsThatTheDocumentKeeps)
{
    const auto path = MakeTrace();
    {
        OpenDocument document;
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        IKelvoraDocument* module = document.document.get();
        const size_t hints = document.view.hints.size();
        // The first two flags share the "run" group. The third has no group, and it is the flag
        // the later merge does not carry over.
        module->AddFlag(L"start", 5, 0x00FF00, true, L"first", 1, -1, L"run", L"the run", false, true);
        module->AddFlag(L"stop", 100, 0x00FF00, false, L"", 1, -1, L"run", L"", false, true);
        module->AddFlag(L"note", 20, 0, true, L"", 1, -1, L"", L"", true, true);
        CFlagGroup* group = document->GetFlagList().FindGroup(L"run");
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetMembers().size(), 2u);
        for (const CFlag* flag : group->GetMembers())
            EXPECT_FALSE(flag->IsVisible()) << "the group takes the last flag's visibility";
        EXPECT_EQ(document.view.hints.size(), hints) << "adding flags sends no hint of its own";


        // Flags widen what "Update Document Range" takes.
        document->OnUpdateDocumentRange();
        // The flags at 5 and 100 lie outside the signals' 10..41, so the range becomes 5..100. The
        // end is the flag's time itself, not one past it.
        EXPECT_EQ(document->GetStartTime(), 5);
        EXPECT_EQ(document->GetEndTime(), 100);
        document->OnCloseDocument();
    }

    // The stored list (the transient flag is not stored) merges into another document.
    std::string text;
    {
        DM::CSharedTraceFile file;
        ASSERT_EQ(file.Open(path, false, true), 0u);
        // Metadata block 0 holds the stored document record that the merge reads.
        ASSERT_EQ(file.GetTrace()->ReadMetaData(0, text), 0u);
    }
    const auto other = Path("other.kvtrace");
    WriteTrace(other, {{L"x", {{1, 2}}}});
    OpenDocument target;
    ASSERT_TRUE(target->OnOpenDocument(other.wstring()));
    CXmlArchive archive = CXmlArchive::FromText(text.c_str(), true);
    // The merge takes the inner archive of the "Document" element, not the whole text.
    ASSERT_TRUE(archive.FindElement("Document", false, true));
    CXmlArchive record = archive.GetElementArchive(false);
    target->MergeFlagList(record);
    std::vector<std::wstring> names;
    for (const CFlag* flag : target->GetFlagList())
        names.push_back(flag->GetName());
    // Only the two flags that were stored arrive, in their stored order.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"start", L"stop"}));
}

} // namespace
