#pragma once
// PdfReport: a printable report drawn through cairo's PDF surface: A4
// pages of headings, wrapped text and line charts, with the TrueType fonts we
// ship embedded, so that the text stays selectable and every Vietnamese
// letter prints as it is.
//
// The report knows nothing of pregnancies or languages: the caller composes
// the document (what each block says, already in the user's language) and
// this library lays it out, page after page.
//
//   ReportDocument doc;
//   doc.blocks.push_back(ReportBlock::title("Report for the midwife"));
//   doc.blocks.push_back(ReportBlock::paragraph("Due date: 5 March 2016"));
//   Status written = writePdfReport(doc, "report.pdf", {regularTtf, boldTtf});
//
// The library is built only where cairo is: the desktop build and the
// browser's separate report module (ReportModule.cpp), which the page loads
// when the user asks for the PDF; the browser's app itself hands the
// document over in its text form (ReportText.h).
//
// Any thread; one report at a time per thread (FreeType's library handle is
// made per call).
#include <string>

#include "base/Result.h"
#include "report/ReportDocument.h"

namespace nm {

struct ReportFonts {
    std::string regular;  // TrueType file paths
    std::string bold;
};

// Writes the document to `path`, replacing it. Fails with one line when a
// font cannot be loaded or the file cannot be written.
Status writePdfReport(const ReportDocument& document, const std::string& path, const ReportFonts& fonts);

}  // namespace nm
