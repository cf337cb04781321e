// The browser's report module: PdfReport and cairo in a program of their
// own, which the page fetches only when the user asks for the PDF, so that
// the app's first download carries none of it. The page writes the report's
// text form (ReportText.h) and the two fonts into this module's file system,
// calls nm_report_make, and downloads the file it wrote.
//
//   const char* error = nm_report_make("/in.report", "/out.pdf", "/regular.ttf", "/bold.ttf");
//   // "" once /out.pdf is written; otherwise one line saying why not
#include <emscripten.h>

#include <fstream>
#include <sstream>
#include <string>

#include "report/PdfReport.h"
#include "report/ReportText.h"

namespace {
std::string g_error;  // the last call's answer, read by the page before the next call
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* nm_report_make(const char* input, const char* output,
                                                            const char* regularFont, const char* boldFont) {
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        g_error = std::string("cannot read ") + input;
        return g_error.c_str();
    }
    std::ostringstream text;
    text << in.rdbuf();
    nm::Result<nm::ReportDocument> doc = nm::parseReportText(text.str());
    if (!doc) {
        g_error = doc.error();
        return g_error.c_str();
    }
    nm::Status written = nm::writePdfReport(*doc, output, {regularFont, boldFont});
    g_error = written ? "" : written.error();
    return g_error.c_str();
}
