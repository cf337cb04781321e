/*
 * Turns a report into line-based text and back. Writing walks the blocks in order and escapes each
 * text, so that a raw tab or line feed in the output is always a separator. Reading can therefore
 * cut at line feeds first, then at tabs, and undo the escapes last, field by field. It stops at
 * the first line that does not fit and returns no partial document.
 */
#include "report/ReportText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace nm {
namespace {

constexpr std::string_view kFirstLine = "ninemoons-report 1";

struct KindName {
    ReportBlock::Kind kind;
    std::string_view name;
};
// Both directions use this one table. A kind left out of it would be written with an empty name,
// which the parser refuses.
constexpr KindName kKinds[] = {
    {ReportBlock::Kind::Title, "title"},     {ReportBlock::Kind::Heading, "heading"},
    {ReportBlock::Kind::Subheading, "subheading"}, {ReportBlock::Kind::Text, "text"},
    {ReportBlock::Kind::Chart, "chart"},
};

// Appends to `out` without clearing it. UTF-8 letters pass through whole, since none of their
// bytes equals an ASCII character.
void escaped(std::string& out, std::string_view field) {
    for (char c : field) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
}

// Reads each escape as a pair from left to right, so an escaped backslash followed by n gives a
// backslash and an n, not a line feed. A lone backslash at the end or an unknown escape fails.
bool unescaped(std::string_view field, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        if (++i == field.size()) return false;
        switch (field[i]) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            default: return false;
        }
    }
    return true;
}

// 17 significant digits identify any double: 0.1 becomes 0.10000000000000001 and reads back as the
// same value.
std::string number(double v) {
    char s[40];
    std::snprintf(s, sizeof s, "%.17g", v);
    return s;
}

bool parsedNumber(const std::string& field, double& out) {
    if (field.empty()) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtod(field.c_str(), &end);
    // The whole field must be used up, so "61.2kg" fails; "inf" and "nan" parse but are refused as
    // not finite.
    return errno == 0 && end == field.c_str() + field.size() && std::isfinite(out);
}

// Returns at least one field, even for an empty line, so the caller may read fields[0]. A trailing
// tab gives an empty last field. The views point into the caller's text.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace

std::string reportText(const ReportDocument& document) {
    std::string out(kFirstLine);
    out += "\npdfTitle\t";
    escaped(out, document.pdfTitle);
    out += '\n';
    for (const ReportBlock& b : document.blocks) {
        for (const KindName& k : kKinds)
            if (k.kind == b.kind) out += k.name;
        out += '\t';
        escaped(out, b.text);
        out += '\n';
        if (b.kind != ReportBlock::Kind::Chart) continue;
        for (const ReportPoint& p : b.points) {
            out += "point\t" + number(p.x) + '\t' + number(p.value) + '\t';
            escaped(out, p.label);
            out += '\n';
        }
    }
    return out;
}

Result<ReportDocument> parseReportText(std::string_view text) {
    ReportDocument doc;
    std::size_t start = 0;
    int lineNo = 0;
    bool titled = false;
    // Captures lineNo by reference, so a failure names the line being read at that moment.
    auto bad = [&](const char* why) { return Failure{"report line " + std::to_string(lineNo) + ": " + why}; };
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // The last line may lack its line feed; when it has one, no extra empty line is read after
        // it.
        start = end == std::string_view::npos ? text.size() : end + 1;
        ++lineNo;
        if (lineNo == 1) {
            if (line != kFirstLine) return bad("not a Nine Moons report");
            continue;
        }
        std::vector<std::string_view> fields = fieldsOf(line);
        std::string_view kind = fields[0];
        std::string value;
        if (kind == "pdfTitle") {
            if (titled || !doc.blocks.empty()) return bad("the file's title comes once, first");
            if (fields.size() != 2 || !unescaped(fields[1], value)) return bad("a title is one text");
            doc.pdfTitle = value;
            titled = true;
            continue;
        }
        if (kind == "point") {
            // Points join the latest block, so they must directly follow their chart.
            if (doc.blocks.empty() || doc.blocks.back().kind != ReportBlock::Kind::Chart)
                return bad("a point outside a chart");
            ReportPoint p;
            if (fields.size() != 4 || !parsedNumber(std::string(fields[1]), p.x) ||
                !parsedNumber(std::string(fields[2]), p.value) || !unescaped(fields[3], p.label))
                return bad("a point is two numbers and a label");
            doc.blocks.back().points.push_back(std::move(p));
            continue;
        }
        const KindName* found = nullptr;
        for (const KindName& k : kKinds)
            if (k.name == kind) found = &k;
        if (!found) return bad("an unknown kind of block");
        if (fields.size() != 2 || !unescaped(fields[1], value)) return bad("a block is one text");
        doc.blocks.push_back({found->kind, std::move(value), {}});
    }
    // Empty text never enters the loop, so its missing first line is reported here.
    if (lineNo == 0) return Failure{"report line 1: not a Nine Moons report"};
    return doc;
}

}  // namespace nm
