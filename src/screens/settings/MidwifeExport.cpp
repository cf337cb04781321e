/*
 * Turns the stored day notes, kick sessions and contractions into files: a CSV of the notes and a
 * report, written as PDF or in text form depending on the build. exportIntoFolder names the files
 * by today's date and calls writeMidwifeExport, which picks the format from the path's ending.
 * reportOf assembles the report as a list of blocks, in reading order, before any file is opened.
 * Files are written through replaceFile, so a failed write leaves an earlier export in place.
 * removeExportsIn finds the files again by their name alone, so the name format and isExportName
 * must change together.
 */
#include "screens/settings/MidwifeExport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "model/Contractions.h"
#include "model/DayRecord.h"
#include "model/KickSessions.h"
#include "model/NotesExport.h"
#include "model/Pregnancy.h"
#include "model/Settings.h"
#include "context/AppContext.h"
#include "context/DateText.h"
#include "context/LocalizedString.h"
#include "report/ReportText.h"
#include "ui/Theme.h"
#ifdef NM_HAS_PDF_REPORT
#include "report/PdfReport.h"
#endif

namespace fs = std::filesystem;

namespace nm {
namespace {

// A build without the PDF report hands the browser's page the report's text
// form instead, where the page has its report module to draw it.
#ifdef NM_HOST_DRAWS_REPORTS
constexpr bool kHostDrawsReports = true;
#else
// Consulted only when canWritePdfReport() is false; a build with the PDF report writes the PDF
// itself.
constexpr bool kHostDrawsReports = false;
#endif

std::string text(AppContext& ctx, const char* key) { return LocalizedString(ctx, key); }

// Lower-cased, so "Notes.CSV" gives ".csv"; a name without an ending gives an empty string. The
// unsigned char matters because tolower is undefined for negative values.
std::string endingOf(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Writes through a temporary file beside `path`, renamed over it at the end.
template <typename Write>
Status replaceFile(const std::string& path, Write write) {
    // In the same folder, so the rename stays within one file system and needs no copying.
    std::string partial = path + ".part";
    if (Status written = write(partial); !written) {
        // A separate code for the clean-up: the caller gets the error of the write, not that of
        // the removal.
        std::error_code ec;
        fs::remove(partial, ec);
        return written;
    }
    std::error_code ec;
    fs::rename(partial, path, ec);
    if (ec) {
        fs::remove(partial, ec);
        return Failure{"cannot write " + path};
    }
    return {};
}

Status writeText(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    // Closed before the check, because buffered text may reach the disk only now and a full disk
    // shows here. A file that could not be opened fails the same check.
    out.close();
    if (!out) return Failure{"cannot write " + path};
    return {};
}

// The column headings in the user's language, followed by the words for yes and no.
CsvTexts csvTexts(AppContext& ctx) {
    return {{text(ctx, "rpDate"), text(ctx, "intercourse"), text(ctx, "symptoms"), text(ctx, "moods"), text(ctx, "temperrature"),
             text(ctx, "weight"), text(ctx, "medicine"), text(ctx, "editNote")},
            text(ctx, "rpYes"),
            text(ctx, "rpNo")};
}

// localtime_r fills our own struct, not the shared one localtime returns.
std::tm localOf(std::int64_t instant) {
    std::time_t t = std::time_t(instant);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

std::string dateOf(AppContext& ctx, const DayKeyNumbers& d, bool dayFirst) {
    return longDateText(ctx, localNoon(d.day, d.month, d.year), dayFirst);
}

// Without leading zeros: 5 March 2024 is "5/3/2024" with the day first, else "3/5/2024".
std::string shortDate(const DayKeyNumbers& d, bool dayFirst) {
    char s[32];
    if (dayFirst) std::snprintf(s, sizeof s, "%d/%d/%d", d.day, d.month, d.year);
    else std::snprintf(s, sizeof s, "%d/%d/%d", d.month, d.day, d.year);
    return s;
}

// tm counts months from 0 and years from 1900, hence the two additions.
DayKeyNumbers numbersOf(std::int64_t instant) {
    std::tm t = localOf(instant);
    return {t.tm_mday, t.tm_mon + 1, t.tm_year + 1900};
}

std::string timeOf(std::int64_t instant) {
    std::tm t = localOf(instant);
    char s[16];
    std::snprintf(s, sizeof s, "%02d:%02d", t.tm_hour, t.tm_min);
    return s;
}

// A chart of one numeric field: one point per noted day with a value above
// zero (an empty box is stored as 0.00).
ReportBlock chartOf(AppContext& ctx, const std::vector<NotedDay>& days, DayField field, const char* captionKey, bool dayFirst) {
    std::vector<ReportPoint> points;
    for (const NotedDay& d : days) {
        // atof gives 0 for empty or non-numeric text, so such days drop out with the zeros.
        double value = std::atof(d.record.field(field).c_str());
        if (value <= 0) continue;
        // Local midnight in days, so neighbouring days lie about 1 apart and days without a value
        // leave a gap of their true width.
        double x = double(localMidnight(d.date.day, d.date.month, d.date.year)) / 86400.0;
        points.push_back({x, value, shortDate(d.date, dayFirst)});
    }
    // Without points a sentence takes the chart's place.
    if (points.empty()) return ReportBlock::paragraph(text(ctx, captionKey) + ": " + text(ctx, "rpNoValues"));
    return ReportBlock::chart(text(ctx, captionKey), std::move(points));
}

// Collects each day's symptoms, moods and medicine into one line, then prints the lines under
// their week.
void addNotesByWeek(AppContext& ctx, ReportDocument& doc, const std::vector<NotedDay>& days, int startDate, bool dayFirst) {
    doc.blocks.push_back(ReportBlock::heading(text(ctx, "rpNotes")));
    // The map sorts by week number; within a week the lines keep the order of `days`.
    std::map<int, std::vector<std::string>> weeks;
    for (const NotedDay& d : days) {
        std::string line;
        for (auto [field, key] : {std::pair{DayField::Symptoms, "symptoms"}, std::pair{DayField::Moods, "moods"},
                                  std::pair{DayField::Medicine, "medicine"}}) {
            const std::string& value = d.record.field(field);
            if (value.empty()) continue;
            line += (line.empty() ? "" : "; ") + text(ctx, key) + ": " + value;
        }
        // A day with none of the three fields, for instance just a weight, gets no line.
        if (line.empty()) continue;
        // Noon stays within the day even when a clock change moves it by an hour, so the week is
        // not counted from a neighbouring day.
        std::time_t noon = localMidnight(d.date.day, d.date.month, d.date.year) + 12 * 3600;
        // Without a start date the notes gather under 0, which is printed with the "rpNoWeek"
        // heading.
        int week = startDate ? pregnancyWeek(noon, startDate) : 0;
        weeks[week].push_back(shortDate(d.date, dayFirst) + ": " + line);
    }
    if (weeks.empty()) doc.blocks.push_back(ReportBlock::paragraph(text(ctx, "rpNoValues")));
    for (const auto& [week, lines] : weeks) {
        doc.blocks.push_back(ReportBlock::subheading(week ? text(ctx, "rpWeekN") + " " + std::to_string(week) : text(ctx, "rpNoWeek")));
        for (const std::string& l : lines) doc.blocks.push_back(ReportBlock::paragraph(l));
    }
}

// One paragraph for each session: date, time, count and duration, with a remark when it was marked
// as less than usual.
void addKicks(AppContext& ctx, ReportDocument& doc, const KeyValueStore& store, bool dayFirst) {
    doc.blocks.push_back(ReportBlock::heading(text(ctx, "kickTitle")));
    auto sessions = loadKickSessions(store);
    if (sessions.empty()) doc.blocks.push_back(ReportBlock::paragraph(text(ctx, "kickNone")));
    for (const KickSession& k : sessions) {
        std::string line = shortDate(numbersOf(k.start), dayFirst) + " " + timeOf(k.start) + " · " +
                           std::to_string(k.count) + " " + text(ctx, "kickMovements") + " · " + clockText(k.seconds);
        if (k.lessThanUsual) line += " · " + text(ctx, "kickLessShort");
        doc.blocks.push_back(ReportBlock::paragraph(line));
    }
}

void addContractions(AppContext& ctx, ReportDocument& doc, const KeyValueStore& store, bool dayFirst) {
    doc.blocks.push_back(ReportBlock::heading(text(ctx, "ctTitle")));
    auto sessions = loadContractionSessions(store);
    if (sessions.empty()) doc.blocks.push_back(ReportBlock::paragraph(text(ctx, "ctNone")));
    for (const ContractionSession& s : sessions) {
        const auto& c = s.contractions;
        // The heading takes its date and time from the first contraction, so a session must hold
        // at least one.
        doc.blocks.push_back(ReportBlock::subheading(shortDate(numbersOf(c.front().start), dayFirst) + " " +
                                                     timeOf(c.front().start) + " · " + text(ctx, "ctCount") + " " +
                                                     std::to_string(c.size())));
        std::string line;
        for (std::size_t i = 0; i < c.size(); ++i) {
            line += (i ? ";  " : "") + timeOf(c[i].start) + " " +
                    (c[i].isRunning() ? text(ctx, "ctRunning") : text(ctx, "ctLength") + " " + clockText(c[i].seconds));
            // A negative gap means there is no interval to give, and the part is left out; a gap
            // of 0 is still printed.
            if (int gap = secondsSincePrevious(s, i); gap >= 0) line += ", " + text(ctx, "ctSince") + " " + clockText(gap);
        }
        doc.blocks.push_back(ReportBlock::paragraph(line));
    }
}

// The order of the calls is the order of the sections in the report. The store is read but not
// changed.
ReportDocument reportOf(AppContext& ctx) {
    KeyValueStore& store = ctx.store();
    const bool dayFirst = settings::isVietnameseDateOrder(store);
    const std::vector<NotedDay> days = notedDays(store);
    ReportDocument doc;
    doc.pdfTitle = text(ctx, "rpTitle");
    doc.blocks.push_back(ReportBlock::title(text(ctx, "rpTitle")));
    doc.blocks.push_back(ReportBlock::paragraph(text(ctx, "rpMade") + " " + longDateText(ctx, ctx.clock().localNow(), dayFirst)));

    doc.blocks.push_back(ReportBlock::heading(text(ctx, "rpDates")));
    // 0 means not set. Either date may be missing; "rpNoValues" appears when both are.
    const int start = settings::startDate(store), due = settings::endDate(store);
    if (start) {
        doc.blocks.push_back(ReportBlock::paragraph(text(ctx, "rpStart") + " " + dateOf(ctx, numbersOf(start), dayFirst)));
        // The week as of now, while addNotesByWeek counts the week of each note's own day.
        doc.blocks.push_back(ReportBlock::paragraph(text(ctx, "rpWeek") + " " +
                                               std::to_string(pregnancyWeek(ctx.clock().now(), start))));
    }
    if (due) doc.blocks.push_back(ReportBlock::paragraph(text(ctx, "rpDue") + " " + dateOf(ctx, numbersOf(due), dayFirst)));
    if (!start && !due) doc.blocks.push_back(ReportBlock::paragraph(text(ctx, "rpNoValues")));

    doc.blocks.push_back(ReportBlock::heading(text(ctx, "rpCharts")));
    doc.blocks.push_back(chartOf(ctx, days, DayField::Weight, "weight", dayFirst));
    doc.blocks.push_back(chartOf(ctx, days, DayField::Temperature, "temperrature", dayFirst));
    addNotesByWeek(ctx, doc, days, start, dayFirst);
    addKicks(ctx, doc, store, dayFirst);
    addContractions(ctx, doc, store, dayFirst);
    return doc;
}

}  // namespace

// Lets callers choose at run time without the preprocessor switch.
bool canWritePdfReport() {
#ifdef NM_HAS_PDF_REPORT
    return true;
#else
    return false;
#endif
}

// Writes one file, in the format its ending asks for. An unknown ending is a failure and writes
// nothing.
Status writeMidwifeExport(AppContext& ctx, const std::string& path) {
    const std::string ending = endingOf(path);
    if (ending == ".csv") {
        std::string csv = notesCsv(notedDays(ctx.store()), csvTexts(ctx));
        return replaceFile(path, [&](const std::string& p) { return writeText(p, csv); });
    }
#ifdef NM_HAS_PDF_REPORT
    if (ending == ".pdf") {
        ReportDocument doc = reportOf(ctx);
        ReportFonts fonts{ctx.resources().fullPath(std::string("fonts/") + theme::font::kUi),
                          ctx.resources().fullPath(std::string("fonts/") + theme::font::kDisplay)};
        // An empty path means the font was not found. This is checked before replaceFile, so an
        // existing report stays as it was.
        if (fonts.regular.empty() || fonts.bold.empty()) return Failure{"the report's fonts are missing"};
        return replaceFile(path, [&](const std::string& p) { return writePdfReport(doc, p, fonts); });
    }
    return Failure{"the export file must end in .csv or .pdf: " + path};
#else
    return Failure{"the export file must end in .csv (this build has no PDF report): " + path};
#endif
}

// Returns the files written, or the first failure; a CSV finished before the report fails stays in
// the folder.
Result<std::vector<ExportedFile>> exportIntoFolder(AppContext& ctx, const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        // mkdir makes one level, open to the owner alone, so the parent must exist. The second
        // check accepts a folder that something else made in between.
        if (::mkdir(folder.c_str(), 0700) != 0 && !fs::is_directory(folder, ec))
            return Failure{"cannot make the folder " + folder};
    }
    std::tm today = ctx.clock().localNow();
    char name[64];
    // Two exports on one day share their names, so the later replaces the earlier. isExportName
    // expects exactly this form.
    std::snprintf(name, sizeof name, "ninemoons-%04d-%02d-%02d", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
    const std::string base = name;
    auto at = [&](const std::string& fileName) { return (fs::path(folder) / fileName).string(); };
    std::vector<ExportedFile> written;
    ExportedFile csv{at(base + ".csv"), "text/csv", base + ".csv"};
    if (Status s = writeMidwifeExport(ctx, csv.path); !s) return Failure{s.error()};
    written.push_back(csv);
    if (canWritePdfReport()) {
        ExportedFile pdf{at(base + ".pdf"), "application/pdf", base + ".pdf"};
        if (Status s = writeMidwifeExport(ctx, pdf.path); !s) return Failure{s.error()};
        written.push_back(pdf);
    } else if (kHostDrawsReports) {
        // Stored with the ending ".report", but given a ".pdf" name to go with the document the
        // page draws from it.
        ExportedFile report{at(base + ".report"), kReportTextType, base + ".pdf"};
        const std::string contents = reportText(reportOf(ctx));
        if (Status s = replaceFile(report.path, [&](const std::string& p) { return writeText(p, contents); }); !s)
            return Failure{s.error()};
        written.push_back(report);
    }
    return written;
}

namespace {

// "ninemoons-YYYY-MM-DD" and one of the endings an export writes.
bool isExportName(const std::string& name) {
    static constexpr std::string_view kStart = "ninemoons-";
    if (name.rfind(kStart, 0) != 0) return false;
    const std::string_view rest = std::string_view(name).substr(kStart.size());
    const std::size_t dot = rest.find('.');
    // The date takes ten characters, so the first dot must be at index 10; a name without a dot
    // fails here too, which also keeps the loop within `rest`.
    if (dot != 10) return false;
    for (std::size_t i = 0; i < 10; ++i) {
        // In "2024-03-05" the dashes are at 4 and 7. The shape is checked, not the calendar:
        // "2024-99-99" passes.
        const bool dash = i == 4 || i == 7;
        if (dash ? rest[i] != '-' : (rest[i] < '0' || rest[i] > '9')) return false;
    }
    // Runs from the first dot to the end, so "ninemoons-2024-03-05.csv.bak" does not match.
    const std::string_view ending = rest.substr(dot);
    return ending == ".csv" || ending == ".pdf" || ending == ".report";
}

}  // namespace

// Deletes the exports directly in the folder and leaves other files, subfolders and the folder
// itself. An empty path or a missing folder counts as success.
Status removeExportsIn(const std::string& folder) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return {};
    bool failed = false;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec) || !isExportName(entry.path().filename().string())) continue;
        // Noted in a flag because the next call overwrites `ec`. The loop goes on, so one stubborn
        // file does not keep the rest.
        if (!fs::remove(entry.path(), ec)) failed = true;
    }
    if (ec || failed) return Failure{"the exported files could not all be removed"};
    return {};
}

}  // namespace nm
