#pragma once
// ReportText: a ReportDocument as plain text, for handing a report to a
// program that draws it elsewhere (the browser's report module, which the
// app's own module does not carry). One block a line, its kind first; a
// chart's points follow it, one a line; tabs part the fields:
//
//   ninemoons-report 1
//   pdfTitle	Báo cáo cho nữ hộ sinh
//   title	Báo cáo cho nữ hộ sinh
//   text	Đau lưng\nmệt
//   chart	Cân nặng
//   point	20500	61.2	12/2/2026
//
// Inside a field, a backslash, a line feed, a carriage return and a tab are
// written \\, \n, \r and \t, so that every text comes back as it was,
// whatever it holds. Numbers are written to come back exactly.
//
//   std::string text = reportText(doc);
//   Result<ReportDocument> back = parseReportText(text);
//
// Pure functions; any thread.
#include <string>
#include <string_view>

#include "base/Result.h"
#include "report/ReportDocument.h"

namespace nm {

std::string reportText(const ReportDocument& document);

// Fails with one line naming the line number at the first line that is not
// of this form.
Result<ReportDocument> parseReportText(std::string_view text);

}  // namespace nm
