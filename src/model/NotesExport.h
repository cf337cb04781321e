#pragma once
// NotesExport: the day notes gathered for the midwife, and their CSV form.
//
// notedDays walks the index once and gives every day that has a note (any
// of the fields she fills in: intercourse, symptoms, moods, temperature,
// weight, medicine, the free note), each day once however often the index
// lists it, in calendar order. Index entries that are not day keys are left
// out.
//
// notesCsv writes them as CSV (RFC 4180): a header row, then one row per
// noted day: the date as YYYY-MM-DD, then the seven fields in the order
// above; the intercourse field as the caller's yes or no word (empty when
// never set). Every field is quoted, a '"' inside is doubled, line breaks
// inside a field are kept as they are, records end with CRLF. UTF-8, with
// no byte-order mark.
//
//   CsvTexts texts{{"Date", "Intercourse", ...}, "yes", "no"};
//   std::string csv = notesCsv(notedDays(store), texts);
//
// Pure functions but notedDays, which reads the store; any thread.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/DayKey.h"
#include "model/DayRecord.h"

namespace nm {

class KeyValueStore;

struct NotedDay {
    DayKeyNumbers date;
    DayRecord record;  // eight fields
};

std::vector<NotedDay> notedDays(const KeyValueStore& store);

inline constexpr int kCsvColumns = 8;
struct CsvTexts {
    std::array<std::string, kCsvColumns> header;
    std::string yes, no;
};

// One field quoted as RFC 4180 says.
std::string csvField(std::string_view text);
// The fields quoted, joined by ',', ended by CRLF.
std::string csvRow(const std::vector<std::string>& fields);
std::string notesCsv(const std::vector<NotedDay>& days, const CsvTexts& texts);

// "2016-03-05" of a date.
std::string isoDate(const DayKeyNumbers& date);

}  // namespace nm
