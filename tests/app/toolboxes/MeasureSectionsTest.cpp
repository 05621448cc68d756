/*
 * Checks that the Time, Samples and Values measure sections build their texts from the red and
 * blue cursors on a trace with a million-sample DOUBLE signal and a short string signal. The
 * fixture writes the trace once for the suite into a scratch folder and opens it in each test.
 * Cursors are placed through the document's flag list. Texts() updates a time section, copies its
 * measurement into the record and value sections, and flattens all their lines into one map. Table
 * cases then set both cursors and the focused signal, and check which keys are present and what
 * text each holds.
 */
#include "DocumentTestSupport.h"
#include "ProfileFolder.h"

#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "kelvora-app/toolboxes/measure/CRecordMeasureSection.h"
#include "kelvora-app/toolboxes/measure/CTimeMeasureSection.h"
#include "kelvora-app/toolboxes/measure/CValueMeasureSection.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"
#include "signals/SignalDataType.h"
#include "ui/gfx/GraphEx.h"
#include "core/TextHelpers.h"

#include <map>
#include <optional>

namespace {

// Times are counted in nanoseconds: a millisecond is 10^6 and a second 10^9.
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSec = 1'000'000'000;
// The DOUBLE signal runs from index 0 to kLastIndex inclusive, so its last sample lies at 1 s + 10
// 000 s = 10 001 s.
constexpr std::int64_t kLastIndex = 1'000'000;

// Sample i of both signals lies at 1 s + i * 10 ms.
constexpr std::int64_t SampleTime(std::int64_t i) { return kSec + i * 10 * kMs; }

// A DOUBLE signal "linear" with the value 2 i at sample i, and a string
// signal "text" with "s<i>", written through the storage API.
void WriteMeasureTrace(const std::filesystem::path& path)
{
    // Every storage call returns 0 on success. An ASSERT failing in this void helper only returns
    // from it, so SetUp's later open is what fails the test.
    DM::CSharedTraceFile file;
    ASSERT_EQ(file.Open(path, true, false), 0u);
    DM::Source* source = nullptr;
    ASSERT_EQ(file.GetTrace()->AddSource(source, L"bench", L"Test", 7), 0u);
    DM::SourceRef ref(source);
    DM::SignalRef* linear = nullptr;
    // Each double sample is written with a byte count of 8, matching the size given here.
    ASSERT_EQ(ref.AddSignal(linear, L"linear", SDT_DOUBLE, 8, false), 0u);
    for (std::int64_t i = 0; i <= kLastIndex; ++i) {
        const double value = 2.0 * double(i);
        ASSERT_EQ(linear->AddSample(&value, 8, SampleTime(i)), 0u);
    }
    DM::SignalRef* text = nullptr;
    // The string signal passes -1 where the double signal passes 8, and each sample gives its own
    // length, without a terminator.
    ASSERT_EQ(ref.AddSignal(text, L"text", SDT_STR8, -1, false), 0u);
    // Only indices 0 to 300 get strings, so this signal ends at 4 s.
    for (std::int64_t i = 0; i <= 300; ++i) {
        const std::string value = "s" + std::to_string(i);
        ASSERT_EQ(text->AddSample(value.data(), std::uint32_t(value.size()), SampleTime(i)), 0u);
    }
    ASSERT_EQ(file.Close(), 0u);
}

class MeasureSections : public app_test::ProfileFolder {
protected:
    // Runs once after every test in the suite. Removal errors are ignored, and the path is cleared
    // so a later run of the suite writes the trace again.
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(s_folder, ignored);
        s_folder.clear();
    }
    void SetUp() override
    {
        ProfileFolder::SetUp();
        plat::InitUi();
        // Paired with GraphEx_Exit in TearDown.
        GraphEx_Init();
        // A million samples are written once for the whole suite.
        if (s_folder.empty()) {
            s_folder = MakeScratchDir("measure-trace");
            WriteMeasureTrace(s_folder / "measure.kvtrace");
        }
        // The two signals are "linear" at index 0 and "text" at index 1, which is what
        // SectionCase::signal selects.
        ASSERT_TRUE(document->OnOpenDocument((s_folder / "measure.kvtrace").wstring()));
        ASSERT_EQ(document->GetSignals().size(), 2u);
    }

    void TearDown() override
    {
        GraphEx_Exit();
        ProfileFolder::TearDown();
    }

    // Places, moves or (with no time) removes a cursor.
    void SetCursor(const wchar_t* name, std::optional<std::int64_t> time)
    {
        CFlagList& flags = document->GetFlagList();
        CFlag* cursor = flags.FindFlag(name);
        // With no time the cursor is removed. RemoveFlag hands the flag back and it is deleted
        // here.
        if (!time) {
            if (cursor != nullptr)
                delete flags.RemoveFlag(cursor);
            return;
        }
        // An existing cursor is moved rather than added again, so FindFlag keeps finding a single
        // flag of that name.
        if (cursor != nullptr)
            flags.MoveFlag(cursor, *time);
        else
            ASSERT_TRUE(flags.AddFlag(new CFlag(name, *time, std::wstring(name) == kRedCursorName ? kRedCursorColor
                                                                                                 : kBlueCursorColor,
                                                FlagKind::Flag, true, L"")));
    }

    // Every section's texts by "<section>/<label>" (cursor labels as "R" and
    // "B"), "<section>/first" for the cursor on the first cursor line, and
    // "state/R" and "state/B" for the value texts found at the cursors.
    std::map<std::wstring, std::wstring> Texts()
    {
        // Only the time section reads the document. The other two copy its measurement, so all
        // three work from the same cursor times.
        CTimeMeasureSection time;
        CRecordMeasureSection record;
        CValueMeasureSection value;
        time.Update(document.document.get());
        record.CopyMeasurement(time);
        value.CopyMeasurement(time);
        std::map<std::wstring, std::wstring> texts;
        const std::pair<const wchar_t*, CMeasureSection*> sections[] = {
            {L"Time", &time}, {L"Samples", &record}, {L"Values", &value}};
        for (const auto& [name, section] : sections) {
            for (const MeasureLine& line : section->MakeLines(16)) {
                // Cursor lines map to "R" or "B". Any other line keys by its own text, such as
                // "Count:".
                std::wstring label = line.label == MeasureLine::Label::Red    ? L"R"
                                     : line.label == MeasureLine::Label::Blue ? L"B"
                                                                              : line.text;
                // Only the first cursor line sets "/first". With B before R, for example, that key
                // reads "B".
                if (line.label != MeasureLine::Label::Text && !texts.count(std::wstring(name) + L"/first"))
                    texts[std::wstring(name) + L"/first"] = label;
                // When two lines share a label, the later line's value overwrites the earlier one.
                texts[std::wstring(name) + L"/" + label] = line.value;
            }
        }
        texts[L"state/R"] = time.GetState().redText;
        texts[L"state/B"] = time.GetState().blueText;
        return texts;
    }

    app_test::TestHost host;
    app_test::OpenDocument document;
    static std::filesystem::path s_folder;
};

std::filesystem::path MeasureSections::s_folder;

// red or blue set to nullopt removes that cursor. Keys in expected must exist with exactly that
// text, and keys in absent must not exist at all.
struct SectionCase {
    const char* name;
    std::optional<std::int64_t> red;
    std::optional<std::int64_t> blue;
    int signal;
    std::vector<std::pair<std::wstring, std::wstring>> expected;
    std::vector<std::wstring> absent;
};

TEST_F(MeasureSections, ShowWhatLiesBetweenTheCursors)
{
    // Worked numbers for "exactly on samples": indices 100 and 200 lie 1 s apart, giving 100
    // samples, 100 samples/s and 10 ms/sample. The values are 400 and 200, so the difference is
    // 200 and the slope 200 /s. For "B before R", the difference is 2 000 000 − 200 = 1 999 800
    // over 9 999 s, which is still 200 /s. A 0.5 ms span gives 2 kHz.
    const SectionCase cases[] = {
        {"half a millisecond", SampleTime(100), SampleTime(100) + kMs / 2, 0, {{L"Time/Frequency:", L"2.000 kHz"}}, {}},
        {"two seconds", SampleTime(100), SampleTime(100) + 2 * kSec, 0, {{L"Time/Frequency:", L"0.500 Hz"}}, {}},
        {"equal times",
         SampleTime(100),
         SampleTime(100),
         0,
         {{L"Time/Frequency:", L"n/a"}, {L"Samples/Count:", L"0"}, {L"Samples/Rate:", L"n/a"},
          {L"Samples/Duration:", L"n/a"}, {L"Values/Difference:", L"n/a"}, {L"Values/Slope:", L"n/a"}},
         {}},
        {"both exactly on samples 1 s apart",
         SampleTime(100),
         SampleTime(200),
         0,
         {{L"Samples/R", L"100"},
          {L"Samples/B", L"200"},
          {L"Samples/first", L"R"},
          {L"Samples/Count:", L"100"},
          {L"Samples/Rate:", L"100.0 samples/s"},
          {L"Samples/Duration:", L"10.0 ms/sample"},
          {L"Values/Difference:", L"200"},
          {L"Values/Slope:", L"200 /s"},
          {L"Time/Frequency:", L"1.000 Hz"}},
         {}},
        {"B 5 ms after its sample",
         SampleTime(100),
         SampleTime(200) + 5 * kMs,
         0,
         {{L"Samples/B", L"200"}, {L"Samples/Count:", L"101"}, {L"Samples/Rate:", L"99.5 samples/s"}},
         {}},
        {"B before R, R on index one million",
         SampleTime(kLastIndex),
         SampleTime(100),
         0,
         {{L"Time/first", L"B"},
          {L"Samples/first", L"B"},
          {L"Values/first", L"B"},
          {L"Samples/R", L"1 000 000"},
          {L"Samples/Count:", L"999 900"},
          {L"Values/Difference:", L"1.9998e+06"},
          {L"Values/Slope:", L"200 /s"}},
         {}},
        {"R before the first sample",
         0,
         SampleTime(100),
         0,
         {{L"Samples/R", L"-1"},
          {L"state/R", L"n/a"},
          {L"Values/R", L""},
          {L"Samples/Count:", L"n/a"},
          {L"Samples/Rate:", L""},
          {L"Values/Difference:", L""},
          {L"Values/Slope:", L""}},
         {}},
        {"a string signal",
         SampleTime(10),
         SampleTime(20),
         1,
         {{L"Values/R", L"s10"}, {L"Values/B", L"s20"}, {L"Samples/Count:", L"10"}, {L"Values/Difference:", L"n/a"},
          {L"Values/Slope:", L"n/a"}},
         {}},
        {"only R",
         SampleTime(100),
         std::nullopt,
         0,
         {{L"Samples/R", L"100"}, {L"Time/first", L"R"}},
         {L"Time/B", L"Time/Difference:", L"Time/Frequency:", L"Samples/Count:", L"Samples/Rate:",
          L"Values/Difference:", L"Values/Slope:"}},
    };
    // Cursors persist from case to case, so every case sets both. The last case removes blue.
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetCursor(kRedCursorName, c.red);
        SetCursor(kBlueCursorName, c.blue);
        document->SetFocusSignalIndex(c.signal);
        // Confirms that the focus index took effect before the texts are read.
        ASSERT_EQ(document->GetCurrentSignal(), document->GetSignals()[std::size_t(c.signal)]);
        const auto texts = Texts();
        for (const auto& [key, value] : c.expected) {
            auto found = texts.find(key);
            ASSERT_NE(found, texts.end()) << WideToUtf8(key);
            EXPECT_EQ(found->second, value) << WideToUtf8(key);
        }
        for (const std::wstring& key : c.absent)
            EXPECT_EQ(texts.count(key), 0u) << WideToUtf8(key);
    }
}

// Without a current signal only the times are shown; the signal sections
// draw nothing but keep their height.
TEST_F(MeasureSections, WithoutACurrentSignalOnlyTheTimesAreShown)
{
    SetCursor(kRedCursorName, SampleTime(1));
    SetCursor(kBlueCursorName, SampleTime(2));
    // An index of -1 leaves the document without a current signal.
    document->SetFocusSignalIndex(-1);
    const auto texts = Texts();
    // Samples 1 and 2 lie 10 ms apart, which gives 100 Hz.
    EXPECT_EQ(texts.at(L"Time/Frequency:"), L"100.000 Hz");
    for (const auto& [key, value] : texts)
        EXPECT_TRUE(key.starts_with(L"Time/") || key.starts_with(L"state/")) << WideToUtf8(key);

    plat::Bitmap bitmap(300, 300);
    plat::DC dc(bitmap);
    CRecordMeasureSection record;
    record.Update(document.document.get());
    // A bottom above the top is given on purpose: Paint writes where the section ends into
    // rect.bottom. The expected value is 10 + 6 × 16 + 6 = 112.
    RECT rect{0, 10, 300, 0};
    record.Paint(dc, rect, 16, *GetDefaultFont(), *GetBoldFont());
    EXPECT_EQ(rect.bottom, 10 + 6 * 16 + 6);
}

} // namespace
