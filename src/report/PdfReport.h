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
// The library is built only where cairo is (the desktop build); a build
// without it leaves these files out and has no PDF export.
//
// Any thread; one report at a time per thread (FreeType's library handle is
// made per call).
#include <string>
#include <vector>

#include "base/Result.h"

namespace nm {

struct ReportPoint {
    double x = 0;         // e.g. a day number; points are drawn in the order given
    double value = 0;
    std::string label;    // shown under the first and the last point
};

struct ReportBlock {
    enum class Kind { Title, Heading, Subheading, Text, Chart };
    Kind kind = Kind::Text;
    std::string text;                 // the words; a chart's caption
    std::vector<ReportPoint> points;  // a chart's points

    static ReportBlock title(std::string t) { return {Kind::Title, std::move(t), {}}; }
    static ReportBlock heading(std::string t) { return {Kind::Heading, std::move(t), {}}; }
    static ReportBlock subheading(std::string t) { return {Kind::Subheading, std::move(t), {}}; }
    static ReportBlock paragraph(std::string t) { return {Kind::Text, std::move(t), {}}; }
    static ReportBlock chart(std::string caption, std::vector<ReportPoint> p) {
        return {Kind::Chart, std::move(caption), std::move(p)};
    }
};

struct ReportDocument {
    std::string pdfTitle;  // the file's title (shown by viewers)
    std::vector<ReportBlock> blocks;
};

struct ReportFonts {
    std::string regular;  // TrueType file paths
    std::string bold;
};

// Writes the document to `path`, replacing it. Fails with one line when a
// font cannot be loaded or the file cannot be written.
Status writePdfReport(const ReportDocument& document, const std::string& path, const ReportFonts& fonts);

}  // namespace nm
