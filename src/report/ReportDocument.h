#pragma once
// ReportDocument: a printable report as the caller composes it, block after
// block (what each says, already in the user's language), before any layout.
// PdfReport.h draws it; ReportText.h carries it between programs.
#include <string>
#include <utility>
#include <vector>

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

}  // namespace nm
