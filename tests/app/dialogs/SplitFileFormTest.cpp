/*
 * Tests the split-file form. SplitFileForm::From copies a CFileSplitSettings record into the
 * form's text and choice fields, and ApplySplitFileForm checks the edited form and writes it back.
 * The check answers with ok, the id of the control to focus and a message. The first test runs a
 * table of edits through one round trip each. The second checks that date, time and unit survive
 * the trip, including a stored unit that the unit list cannot show.
 */
#include "../../core/TimeZonePin.h"

#include "DialogTestSupport.h"
#include "kelvora-app/dialogs/SplitFileForm.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

namespace {

class SplitFileFormTest : public TimeZonePinned {
protected:
    dialog_test::UiStrings ui;
};

TEST_F(SplitFileFormTest, OkChecksOnlyTheActiveFieldsAndRefusesARingNotLongerThanThePeriod)
{
    struct Case {
        const char* name;
        std::function<void(SplitFileForm&)> edit;
        UINT focus;            // 0: accepted
        const wchar_t* message;
    };
    // The first two cases mark the limit: a 7-day period with a 7-day ring is refused, a 6-day one
    // is taken, so the ring must be strictly longer. The third shows that the period is compared
    // even in mode 0.
    const Case cases[] = {
        {"7 d period, 7 d ring", [](SplitFileForm& f) { f.mode = 2; f.timeValue = L"7"; f.unit = 2; f.ringBuffer = true; f.ringDays = L"7"; },
         1243, L"The ring buffer must be larger than the time interval for splitting the trace file."},
        {"6 d period, 7 d ring", [](SplitFileForm& f) { f.mode = 2; f.timeValue = L"6"; f.unit = 2; f.ringBuffer = true; f.ringDays = L"7"; }, 0, L""},
        {"period counts in any mode", [](SplitFileForm& f) { f.mode = 0; f.timeValue = L"8"; f.unit = 2; f.ringBuffer = true; f.ringDays = L"7"; },
         1243, L"The ring buffer must be larger than the time interval for splitting the trace file."},
        {"size ignored in mode 0", [](SplitFileForm& f) { f.mode = 0; f.fileSize = L"5000"; }, 0, L""},
        {"size range in mode 1", [](SplitFileForm& f) { f.mode = 1; f.fileSize = L"5000"; }, 1233, L"Enter an integer between 1 and 1000."},
        {"size not a number", [](SplitFileForm& f) { f.mode = 1; f.fileSize = L"12a"; }, 1233, L"Enter a positive integer."},
        {"negative time value", [](SplitFileForm& f) { f.mode = 2; f.timeValue = L"-3"; }, 1236, L"Enter a positive integer."},
        {"time value 0", [](SplitFileForm& f) { f.mode = 2; f.timeValue = L"0"; }, 1236, L"Enter an integer between 1 and 100."},
        {"ring days 101", [](SplitFileForm& f) { f.ringBuffer = true; f.ringDays = L"101"; }, 1243, L"Enter an integer between 1 and 100."},
        {"bad date", [](SplitFileForm& f) { f.date = L"2024-13-01"; }, 1240, nullptr},
    };
    for (const Case& c : cases) {
        CFileSplitSettings settings;
        SplitFileForm form = SplitFileForm::From(settings);
        c.edit(form);
        // The record is copied before the apply so that a refused form can be shown to leave it as
        // it was.
        const CFileSplitSettings before = settings;
        const SplitFileCheck check = ApplySplitFileForm(form, settings);
        EXPECT_EQ(check.ok, c.focus == 0) << c.name;
        EXPECT_EQ(check.focusId, c.focus) << c.name;
        // A null message, as for the bad date, checks only the verdict and the focus, not the
        // text.
        if (c.message != nullptr) {
            EXPECT_EQ(check.message, c.message) << c.name;
        }
        if (!check.ok) {
            EXPECT_EQ(settings.splitTimeValue, before.splitTimeValue) << c.name << ": nothing taken over";
        }
    }
}

TEST_F(SplitFileFormTest, TheFormShowsTheRecordAndOkRebuildsTheAlignTimeFromLocalFields)
{
    CFileSplitSettings settings;
    settings.splitMode = 2;
    settings.splitTimeValue = 3;
    settings.splitTimeUnit = 1;
    settings.alignTime = TimeStamp().FromCalendar(2024, 7, 1, 6, 30, 15, 0);
    SplitFileForm form = SplitFileForm::From(settings);
    EXPECT_EQ(form.date, L"2024-07-01");
    EXPECT_EQ(form.time, L"06:30:15");
    EXPECT_EQ(form.unit, 1);
    form.time = L"23:00:00";
    form.unit = 0;
    form.align = false;
    ASSERT_TRUE(ApplySplitFileForm(form, settings).ok);
    // Only the time field changed, so the new align time is the form's unchanged date joined to
    // 23:00:00.
    EXPECT_EQ(settings.alignTime.ToNanoseconds(), TimeStamp().FromCalendar(2024, 7, 1, 23, 0, 0, 0).ToNanoseconds());
    EXPECT_EQ(settings.splitTimeUnit, 0);
    EXPECT_EQ(settings.align, 0);
    // 180000000000 is 3 × 60000000000, so with value 3 and unit 0 the period comes to 60000000000
    // per unit.
    EXPECT_EQ(settings.GetPeriod(), 180000000000);

    // A unit the list has no entry for opens as -1, and applying -1 leaves the stored unit
    // untouched.
    settings.splitTimeUnit = 7;  // only a stored trace holds such a unit
    form = SplitFileForm::From(settings);
    EXPECT_EQ(form.unit, -1) << "nothing selected";
    ASSERT_TRUE(ApplySplitFileForm(form, settings).ok);
    EXPECT_EQ(settings.splitTimeUnit, 7) << "kept as stored";
}

} // namespace
