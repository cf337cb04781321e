/*
 * Draws a report's blocks onto A4 pages and writes them as a PDF through cairo, with a regular and
 * a bold font loaded by FreeType. writePdfReport runs the whole sequence: it gets cairo ready,
 * loads both faces, passes the blocks in order to a Writer, ends the last page and then reads
 * cairo's error state. The Writer keeps one vertical position that moves down with each block and
 * returns to the top margin at a page break, so block order decides the layout. No drawing
 * function may be called before openCairo has succeeded, because outside the browser the cairo
 * names are pointers that start out null. FreeType calls share one library handle and one mutex.
 */
#include "report/PdfReport.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace nm {
namespace {

#ifdef __EMSCRIPTEN__
// The browser's report module has cairo linked into it: nothing to open.
const std::string& openCairo() {
    // Nothing can fail to open here; the function exists so that writePdfReport can make the same
    // check on both platforms.
    static const std::string none;
    return none;
}
#else
// libcairo is opened with the first report, not linked: it and the
// libraries it brings (pixman, fontconfig, the X11 render and shared-memory
// clients) cost every start about as much as a fifth of a bare SDL frame, for
// a report few starts write. The pointers below carry cairo's own names, so
// the drawing code reads as plain cairo; they hide the declarations of
// cairo.h inside this namespace and are set once, under the once-flag, before
// any report uses them.
decltype(&::cairo_arc) cairo_arc = nullptr;
// Each pointer takes its type from the declaration in cairo.h, so calls through it are
// type-checked as usual. A cairo function newly used in this namespace needs a pointer here and a
// find() line in openCairo; without the pointer, the name means the real function and must be
// linked.
decltype(&::cairo_create) cairo_create = nullptr;
decltype(&::cairo_destroy) cairo_destroy = nullptr;
decltype(&::cairo_fill) cairo_fill = nullptr;
decltype(&::cairo_font_face_destroy) cairo_font_face_destroy = nullptr;
decltype(&::cairo_font_face_set_user_data) cairo_font_face_set_user_data = nullptr;
decltype(&::cairo_ft_font_face_create_for_ft_face) cairo_ft_font_face_create_for_ft_face = nullptr;
decltype(&::cairo_line_to) cairo_line_to = nullptr;
decltype(&::cairo_move_to) cairo_move_to = nullptr;
decltype(&::cairo_pdf_surface_create) cairo_pdf_surface_create = nullptr;
decltype(&::cairo_pdf_surface_set_metadata) cairo_pdf_surface_set_metadata = nullptr;
decltype(&::cairo_rectangle) cairo_rectangle = nullptr;
decltype(&::cairo_set_font_face) cairo_set_font_face = nullptr;
decltype(&::cairo_set_font_size) cairo_set_font_size = nullptr;
decltype(&::cairo_set_line_width) cairo_set_line_width = nullptr;
decltype(&::cairo_set_source_rgb) cairo_set_source_rgb = nullptr;
decltype(&::cairo_show_page) cairo_show_page = nullptr;
decltype(&::cairo_show_text) cairo_show_text = nullptr;
decltype(&::cairo_status) cairo_status = nullptr;
decltype(&::cairo_status_to_string) cairo_status_to_string = nullptr;
decltype(&::cairo_stroke) cairo_stroke = nullptr;
decltype(&::cairo_surface_destroy) cairo_surface_destroy = nullptr;
decltype(&::cairo_surface_finish) cairo_surface_finish = nullptr;
decltype(&::cairo_surface_status) cairo_surface_status = nullptr;
decltype(&::cairo_text_extents) cairo_text_extents = nullptr;

// Looks up one symbol and stores it in `fn`. The cast cannot check that `name` belongs to the
// pointer's type, so the two must be kept matching by hand.
template <class Function>
bool find(void* library, Function*& fn, const char* name) {
    fn = reinterpret_cast<Function*>(::dlsym(library, name));
    return fn != nullptr;
}

// "" once every function is found, else why the report cannot be drawn.
const std::string& openCairo() {
    // The outcome is kept for the life of the process: a failed load is not tried again, and later
    // reports get the same message.
    static std::once_flag once;
    static std::string failed;
    std::call_once(once, [] {
        void* library = nullptr;
        // The versioned name comes first, with the plain one as a fallback. The handle is not
        // closed after a successful load, because the pointers refer into the library.
        for (const char* name : {"libcairo.so.2", "libcairo.so"})
            if ((library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!library) {
            failed = "cannot load cairo, which draws the PDF report";
            return;
        }
        // The chain stops at the first missing symbol and leaves the later pointers null; `failed`
        // is then set, which keeps writePdfReport from using them.
        bool all = find(library, cairo_arc, "cairo_arc") &&
           find(library, cairo_create, "cairo_create") &&
           find(library, cairo_destroy, "cairo_destroy") &&
           find(library, cairo_fill, "cairo_fill") &&
           find(library, cairo_font_face_destroy, "cairo_font_face_destroy") &&
           find(library, cairo_font_face_set_user_data, "cairo_font_face_set_user_data") &&
           find(library, cairo_ft_font_face_create_for_ft_face, "cairo_ft_font_face_create_for_ft_face") &&
           find(library, cairo_line_to, "cairo_line_to") &&
           find(library, cairo_move_to, "cairo_move_to") &&
           find(library, cairo_pdf_surface_create, "cairo_pdf_surface_create") &&
           find(library, cairo_pdf_surface_set_metadata, "cairo_pdf_surface_set_metadata") &&
           find(library, cairo_rectangle, "cairo_rectangle") &&
           find(library, cairo_set_font_face, "cairo_set_font_face") &&
           find(library, cairo_set_font_size, "cairo_set_font_size") &&
           find(library, cairo_set_line_width, "cairo_set_line_width") &&
           find(library, cairo_set_source_rgb, "cairo_set_source_rgb") &&
           find(library, cairo_show_page, "cairo_show_page") &&
           find(library, cairo_show_text, "cairo_show_text") &&
           find(library, cairo_status, "cairo_status") &&
           find(library, cairo_status_to_string, "cairo_status_to_string") &&
           find(library, cairo_stroke, "cairo_stroke") &&
           find(library, cairo_surface_destroy, "cairo_surface_destroy") &&
           find(library, cairo_surface_finish, "cairo_surface_finish") &&
           find(library, cairo_surface_status, "cairo_surface_status") &&
           find(library, cairo_text_extents, "cairo_text_extents");
        if (!all) failed = "the cairo found lacks what the PDF report needs";
    });
    return failed;
}
#endif

// A4 in points, and the margins.
constexpr double kPageW = 595.28, kPageH = 841.89;
// Leaves a text column of 595.28 - 2 * 56 = 483.28 points and a lowest usable position of 841.89 -
// 56 = 785.89.
constexpr double kMargin = 56;
constexpr double kLineGap = 1.35;  // line height ÷ font size

struct Style {
    double size;
    bool bold;
    double before;  // room above the block
};
Style styleOf(ReportBlock::Kind kind) {
    switch (kind) {
        case ReportBlock::Kind::Title: return {20, true, 0};
        case ReportBlock::Kind::Heading: return {14, true, 14};
        case ReportBlock::Kind::Subheading: return {11.5, true, 6};
        case ReportBlock::Kind::Text:
        case ReportBlock::Kind::Chart: return {10.5, false, 2};
    }
    // Reached only by a value outside the cases above, which is then set like body text.
    return {10.5, false, 2};
}

// A FreeType face and the cairo face made from it. Once loadFace has succeeded, only `face` is to
// be released by its holder; `ft` goes with it through the destroy hook.
struct FontFace {
    FT_Face ft = nullptr;
    cairo_font_face_t* face = nullptr;
};

// Lays the blocks out top to bottom, starting a new page where the next
// line or chart would run past the bottom margin.
class Writer {
public:
    // The context and faces are borrowed: writePdfReport releases them after the writer is gone.
    Writer(cairo_t* cr, FontFace regular, FontFace bold) : m_cr(cr), m_regular(regular), m_bold(bold) {}

    void block(const ReportBlock& b) {
        Style st = styleOf(b.kind);
        // The gap is added before the page check, so a block that moves to a new page starts right
        // at the top margin without it.
        m_y += st.before;
        if (b.kind == ReportBlock::Kind::Chart) {
            chart(b);
            return;
        }
        // The font must be set before wrap(), which measures words with the context's current
        // font.
        use(st);
        // A heading goes with at least two lines of what follows it.
        if (b.kind == ReportBlock::Kind::Heading || b.kind == ReportBlock::Kind::Subheading)
            room(st.size * kLineGap + 2 * styleOf(ReportBlock::Kind::Text).size * kLineGap);
        // Room is asked for line by line, so a long text can continue on the next page. For a
        // title at the top of a page, the baseline is 56 + 20 = 76, and the remaining 0.35 of the
        // size moves the position on to 83.
        for (const std::string& line : wrap(b.text, kPageW - 2 * kMargin)) {
            room(st.size * kLineGap);
            m_y += st.size;
            cairo_move_to(m_cr, kMargin, m_y);
            cairo_show_text(m_cr, line.c_str());
            m_y += st.size * (kLineGap - 1);
        }
    }

private:
    void use(const Style& st) {
        cairo_set_font_face(m_cr, st.bold ? m_bold.face : m_regular.face);
        cairo_set_font_size(m_cr, st.size);
        cairo_set_source_rgb(m_cr, 0.1, 0.08, 0.1);
    }
    // Makes sure `height` points are free below the current position, ending the page if they are
    // not. The font and colour set on the context survive the page change, so callers need not set
    // them again.
    void room(double height) {
        if (m_y + height <= kPageH - kMargin) return;
        cairo_show_page(m_cr);
        m_y = kMargin;
    }
    // Uses the advance rather than the inked width, so that blanks at the end of the text count
    // too.
    double width(const std::string& text) {
        cairo_text_extents_t e;
        cairo_text_extents(m_cr, text.c_str(), &e);
        return e.x_advance;
    }
    // Lines at most `max` wide, broken at blanks and at line feeds; a word
    // wider than the line stands alone on its line.
    std::vector<std::string> wrap(const std::string& text, double max) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        // The `<=` lets a text that is empty or ends in a line feed still yield an empty last
        // line: "a\n" gives "a" and "".
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            std::string para = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            std::string line;
            std::size_t i = 0;
            while (i <= para.size()) {
                std::size_t blank = para.find(' ', i);
                std::string word = para.substr(i, blank == std::string::npos ? std::string::npos : blank - i);
                std::string tried = line.empty() ? word : line + ' ' + word;
                // Only a line that already holds something is closed, which is how an overlong
                // word gets a line to itself. The word that did not fit begins the next line, and
                // the blank between them is dropped.
                if (!line.empty() && width(tried) > max) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = tried;
                }
                if (blank == std::string::npos) break;
                i = blank + 1;
            }
            // Control characters other than the line feed print as nothing.
            line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\t'; }),
                       line.end());
            lines.push_back(line);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return lines;
    }

    void chart(const ReportBlock& b) {
        const double height = 170, labelRoom = 14;
        Style st = styleOf(ReportBlock::Kind::Text);
        // Caption, frame and labels are reserved in one piece, since a chart is not split across
        // pages.
        room(st.size * kLineGap + height + 2 * labelRoom);
        use(st);
        m_y += st.size;
        cairo_move_to(m_cr, kMargin, m_y);
        // The caption is drawn as a single line; it does not go through wrap().
        cairo_show_text(m_cr, b.text.c_str());
        m_y += labelRoom;

        // The 40 points left of the frame hold the value labels.
        const double left = kMargin + 40, right = kPageW - kMargin, top = m_y, bottom = m_y + height;
        cairo_set_line_width(m_cr, 0.6);
        cairo_set_source_rgb(m_cr, 0.75, 0.65, 0.7);
        cairo_rectangle(m_cr, left, top, right - left, height);
        cairo_stroke(m_cr);
        if (!b.points.empty()) {
            auto [lo, hi] = std::minmax_element(b.points.begin(), b.points.end(),
                                                [](const ReportPoint& a, const ReportPoint& c) { return a.value < c.value; });
            double vmin = lo->value, vmax = hi->value;
            // Equal values would make py() divide by zero. Widening the range puts the line at
            // mid-height: with all values 5 the range is 4 to 6, and those are the numbers the
            // labels show.
            if (vmax - vmin < 1e-9) {
                vmin -= 1;
                vmax += 1;
            }
            // The first and last points are taken as the ends of the x axis, so points are
            // expected in ascending x. A single point gets a span of 1 and lands at the left end.
            double xmin = b.points.front().x, xmax = b.points.back().x;
            if (xmax - xmin < 1e-9) xmax = xmin + 1;
            // Both mappings keep 10 points clear inside the frame. Page y grows downwards, so py()
            // subtracts: vmin lands at bottom - 10 and vmax at top + 10.
            auto px = [&](double x) { return left + 10 + (x - xmin) / (xmax - xmin) * (right - left - 20); };
            auto py = [&](double v) { return bottom - 10 - (v - vmin) / (vmax - vmin) * (height - 20); };
            cairo_set_source_rgb(m_cr, 0.72, 0.33, 0.46);
            cairo_set_line_width(m_cr, 1.4);
            for (std::size_t i = 0; i < b.points.size(); ++i) {
                double x = px(b.points[i].x), y = py(b.points[i].value);
                if (i == 0) cairo_move_to(m_cr, x, y);
                else cairo_line_to(m_cr, x, y);
            }
            cairo_stroke(m_cr);
            // The dots also make a lone point visible, as a path with a single move strokes
            // nothing. Each fill clears the path, so no line joins one dot to the next.
            for (const ReportPoint& p : b.points) {
                cairo_arc(m_cr, px(p.x), py(p.value), 2.2, 0, 2 * M_PI);
                cairo_fill(m_cr);
            }
            // Also restores the dark text colour after the plot's own.
            use({8.5, false, 0});
            char text[32];
            std::snprintf(text, sizeof text, "%.2f", vmax);
            cairo_move_to(m_cr, kMargin, top + 10);
            cairo_show_text(m_cr, text);
            std::snprintf(text, sizeof text, "%.2f", vmin);
            cairo_move_to(m_cr, kMargin, bottom - 4);
            cairo_show_text(m_cr, text);
            cairo_move_to(m_cr, left, bottom + 11);
            cairo_show_text(m_cr, b.points.front().label.c_str());
            const std::string& last = b.points.back().label;
            // Moved left by its own width so that the label ends at the frame's right edge.
            cairo_move_to(m_cr, right - width(last), bottom + 11);
            cairo_show_text(m_cr, last.c_str());
        }
        m_y = bottom + labelRoom + 4;
    }

    cairo_t* m_cr;
    FontFace m_regular, m_bold;
    double m_y = kMargin;
};

// The FreeType library lives for the process: cairo keeps faces in caches of
// its own beyond our last reference, and a face must outlive that. Each face
// is given back to FreeType by cairo itself, through the destroy hook.
std::mutex g_freetype;
FT_Library freetype() {
    // Started once, on first use; a failure is remembered as null. loadFace calls this with
    // g_freetype held.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

// Cairo tells user data apart by the key's address, so the content does not matter.
const cairo_user_data_key_t kFaceKey{};

Result<FontFace> loadFace(const std::string& file) {
    // The destroy hook below takes this same non-recursive mutex, so a face that carries the hook
    // must not lose its last reference while the lock is held.
    std::lock_guard lock(g_freetype);
    FontFace f;
    if (!freetype()) return Failure{"cannot start FreeType"};
    if (FT_New_Face(freetype(), file.c_str(), 0, &f.ft) != 0) return Failure{"cannot load the font " + file};
    f.face = cairo_ft_font_face_create_for_ft_face(f.ft, 0);
    // On success cairo owns the FreeType face and closes it when the cairo face is finally
    // destroyed, which may be later than our own release.
    if (cairo_font_face_set_user_data(f.face, &kFaceKey, f.ft, [](void* face) {
            std::lock_guard held(g_freetype);
            FT_Done_Face(static_cast<FT_Face>(face));
        }) != CAIRO_STATUS_SUCCESS) {
        // The hook was not attached, so destroying the cairo face here does not try to lock again,
        // and the FreeType face has to be closed by hand.
        cairo_font_face_destroy(f.face);
        FT_Done_Face(f.ft);
        return Failure{"cannot load the font " + file};
    }
    return f;
}

}  // namespace

Status writePdfReport(const ReportDocument& document, const std::string& path, const ReportFonts& fonts) {
    if (const std::string& why = openCairo(); !why.empty()) return Failure{why};
    auto regular = loadFace(fonts.regular);
    if (!regular) return Failure{regular.error()};
    auto bold = loadFace(fonts.bold);
    if (!bold) {
        // The regular face is already loaded and would leak on this early return.
        cairo_font_face_destroy(regular->face);
        return Failure{bold.error()};
    }
    // The result is not checked here: cairo hands back an object in an error state, later calls on
    // it do nothing, and the status read at the end tells of it.
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kPageW, kPageH);
    if (!document.pdfTitle.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, document.pdfTitle.c_str());
    cairo_t* cr = cairo_create(surface);
    {
        Writer writer(cr, *regular, *bold);
        for (const ReportBlock& b : document.blocks) writer.block(b);
    }
    // Emits the page still being filled; a document without blocks therefore gives one blank page.
    cairo_show_page(cr);
    // Read before the context is destroyed, since its status goes with it.
    cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    // Finishing writes out what is left of the file, so some write errors show only in the surface
    // status afterwards, which must be read before the surface is destroyed.
    cairo_surface_finish(surface);
    cairo_status_t finished = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    // Drops our references only after the surface is finished, when the fonts have been written
    // into the PDF.
    cairo_font_face_destroy(regular->face);
    cairo_font_face_destroy(bold->face);
    if (drawn != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS)
        return Failure{"cannot write " + path + ": " +
                       cairo_status_to_string(drawn != CAIRO_STATUS_SUCCESS ? drawn : finished)};
    return {};
}

}  // namespace nm
