#pragma once
// MidwifeExport: the notes written out for the midwife, in the current
// language: a CSV of every day's notes (NotesExport.h) and, where the build
// has the PDF report (NM_HAS_PDF_REPORT), a printable report of the
// pregnancy dates, the weight and temperature charts, the symptom, mood and
// medicine notes by week, and the kick and contraction sessions. The
// browser's build composes the same report and hands it, in its text form,
// to the page, whose report module draws it.
//
//   Status s = writeMidwifeExport(ctx, "notes.pdf");        // --export
//   auto files = exportIntoFolder(ctx, "/data/exports");     // settings
//   for (const ExportedFile& f : *files) ctx.platform().shareFile(f.path, f.mimeType, f.name);
//
// A file is written beside its place under a temporary name and then
// renamed over it, so that a failed export never leaves half a file where a
// good one was.
//
// Threading: UI thread (it reads the store and the language file).
#include <string>
#include <vector>

#include "base/Result.h"

namespace nm {

class AppContext;

// True when the build can write the PDF report.
bool canWritePdfReport();

// Writes `path` as CSV or PDF, by its ending (".csv" or ".pdf", any case).
Status writeMidwifeExport(AppContext& ctx, const std::string& path);

// The report in its text form (report/ReportText.h), for a host that draws
// the PDF itself: the browser's page, through its separate report module.
inline constexpr char kReportTextType[] = "application/x-ninemoons-report";

struct ExportedFile {
    std::string path;      // where it was written
    std::string mimeType;  // "text/csv", "application/pdf" or kReportTextType
    std::string name;      // the name the user gets it by
};

// Both files into `folder`, made (readable by the user alone) if it is
// missing, named for today: "ninemoons-2026-12-25.csv" and ".pdf". A build
// without the PDF report writes, where the host draws reports, the report's
// text form as "ninemoons-2026-12-25.report" (to reach the user as the
// ".pdf"), and the CSV alone otherwise.
Result<std::vector<ExportedFile>> exportIntoFolder(AppContext& ctx, const std::string& folder);

// Removes from `folder` every file an export wrote there (the names above,
// of any day), and nothing else: the exports hold every note, and "Delete
// all data" must not leave them behind. A missing folder is nothing to do.
Status removeExportsIn(const std::string& folder);

}  // namespace nm
