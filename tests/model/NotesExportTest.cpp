#include "model/NotesExport.h"

#include <gtest/gtest.h>

#include "InMemoryStore.h"
#include "model/DayRecord.h"
#include "model/Settings.h"
#include "store/KeyValueStore.h"

namespace nm {
namespace {

TEST(NotesCsv, FieldsAreQuotedAsRfc4180SaysKeepingCommasQuotesBreaksAndVietnamese) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "\"\""},
        {"cramps", "\"cramps\""},
        {"tired, a little dizzy", "\"tired, a little dizzy\""},
        {"she said \"ok\"", "\"she said \"\"ok\"\"\""},
        {"\"", "\"\"\"\""},
        {"line one\nline two", "\"line one\nline two\""},
        {"crlf\r\nkept", "\"crlf\r\nkept\""},
        {"Đau lưng, buồn nôn", "\"Đau lưng, buồn nôn\""},
    };
    for (const auto& [text, quoted] : cases) EXPECT_EQ(csvField(text), quoted) << text;
    EXPECT_EQ(csvRow({"a", "b,c", ""}), "\"a\",\"b,c\",\"\"\r\n");
}

class NotesExport : public InMemoryStoreTest {
protected:
    void note(const char* key, DayField field, const char* text) {
        DayRecord day = loadDay(store(), key);
        ASSERT_TRUE(writeDayChange(store(), key, day, field, text));
    }
    CsvTexts texts{{"Date", "Intercourse", "Symptoms", "Moods", "Temperature", "Weight", "Medicine", "Note"},
                   "yes", "no"};
};

TEST_F(NotesExport, EveryNotedDayIsOneRowInCalendarOrderUnderTheHeader) {
    note("6-3-2016", DayField::Symptoms, "Đau lưng, \"nhẹ\"");
    note("6-3-2016", DayField::Intercourse, "true");
    note("5-3-2016", DayField::Note, "first line\nsecond line");
    note("5-3-2016", DayField::Weight, "61.50");
    note("1-1-2016", DayField::Intercourse, "false");
    // A day whose fields were all cleared, a repeat and junk in the index:
    // none of them makes a row of its own.
    note("7-3-2016", DayField::Moods, "x");
    note("7-3-2016", DayField::Moods, "");
    ASSERT_TRUE(settings::setListNote(store(), settings::listNote(store()) + "6-3-2016,appPass,05-03-2016,"));

    EXPECT_EQ(notesCsv(notedDays(store()), texts),
              "\"Date\",\"Intercourse\",\"Symptoms\",\"Moods\",\"Temperature\",\"Weight\",\"Medicine\",\"Note\"\r\n"
              "\"2016-01-01\",\"no\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
              "\"2016-03-05\",\"\",\"\",\"\",\"\",\"61.50\",\"\",\"first line\nsecond line\"\r\n"
              "\"2016-03-06\",\"yes\",\"Đau lưng, \"\"nhẹ\"\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
}

TEST_F(NotesExport, AStoreWithoutNotesGivesTheHeaderAlone) {
    EXPECT_EQ(notesCsv(notedDays(store()), texts),
              "\"Date\",\"Intercourse\",\"Symptoms\",\"Moods\",\"Temperature\",\"Weight\",\"Medicine\",\"Note\"\r\n");
}

}  // namespace
}  // namespace nm
