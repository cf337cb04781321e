#include "model/NoteKinds.h"

#include <gtest/gtest.h>

#include <string>

#include "InMemoryStore.h"
#include "model/CalendarMarks.h"
#include "model/DayRecord.h"
#include "model/Settings.h"

namespace nm {
namespace {

constexpr NoteKinds kNone;
constexpr NoteKinds only(NoteKind kind) { return NoteKinds().with(kind); }

TEST(NoteKinds, ADayValueHoldsTheKindsOfItsFilledFields) {
    const struct {
        const char* value;  // as stored under the day key
        NoteKinds kinds;
    } cases[] = {
        {"", kNone},
        {"||||||||", kNone},
        {"false||||||||", kNone},                        // intercourse turned off again
        {"true||||||||", only(NoteKind::Intercourse)},
        {"|cramps|||||||", only(NoteKind::Body)},
        {"||calm||||||", only(NoteKind::Body)},
        {"|  |\t||||||", kNone},                         // blanks are no note
        {"|||36.60|||||", only(NoteKind::Measure)},
        {"||||62.50||||", only(NoteKind::Measure)},       // a weight alone
        {"||||62,5||||", only(NoteKind::Measure)},
        {"|||0.00|0.00||||", kNone},                     // boxes saved empty by an older version
        {"|||-1|x||||", kNone},
        {"|||||iron|||", only(NoteKind::Medicine)},
        {"||||||scan at 10|", only(NoteKind::Note)},
        {"|||||||3|", kNone},                            // the flow field is not shown here
        {"true|cramps|tired|36.60|62.50|iron|scan|0|",
         only(NoteKind::Intercourse).with(NoteKind::Body).with(NoteKind::Measure).with(NoteKind::Medicine).with(
             NoteKind::Note)},
        {"true||||||note", only(NoteKind::Intercourse).with(NoteKind::Note)},  // short: completed with ""
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(noteKindsOf(DayRecord::fromStoredValue(c.value)).bits(), c.kinds.bits());
    }
}

class CalendarMarksOfStore : public InMemoryStoreTest {};

TEST_F(CalendarMarksOfStore, EachMarkedDayCarriesTheKindsOfItsRecordsOfEveryYear) {
    ASSERT_TRUE(settings::setListNote(store(), "5-3-2016,5-3-2015,9-3-2016,9-3-2016,12-3-2016,junk,"));
    ASSERT_TRUE(store().setString("5-3-2016", "||||62.50||||"));
    ASSERT_TRUE(store().setString("5-3-2015", "true||||||||"));   // another year, the same mark
    ASSERT_TRUE(store().setString("9-3-2016", "|||||iron|||"));   // listed twice, read once
    ASSERT_TRUE(store().setString("12-3-2016", "false||||||||")); // marked, but holds nothing to dot
    ASSERT_TRUE(store().setString("20-3-2016", "|cramps|||||||")); // not listed: never read
    CalendarMarks marks = calendarMarksOf(store());

    EXPECT_TRUE(marks.isMarked(5, 3));
    EXPECT_EQ(marks.kindsOn(5, 3), only(NoteKind::Measure).with(NoteKind::Intercourse));
    EXPECT_EQ(marks.kindsOn(9, 3), only(NoteKind::Medicine));
    EXPECT_TRUE(marks.isMarked(12, 3));
    EXPECT_EQ(marks.kindsOn(12, 3), kNone);
    EXPECT_FALSE(marks.isMarked(20, 3));
    EXPECT_EQ(marks.kindsOn(20, 3), kNone);
    EXPECT_EQ(marks.kindsOn(40, 3), kNone);  // beyond the table: answered, holds nothing
}

}  // namespace
}  // namespace nm
