// Exported files to the browser's downloads. The CSV is read from the
// page's store and saved through a Blob and a link's download attribute.
// The PDF is drawn by the report module (ninemoons-report.js/.wasm), which
// the page fetches the first time the user asks for one: the page copies
// the report's text form and the two fonts from the app's file system into
// the module's, lets it draw, and saves what it wrote. That happens after
// this call returns; a failure reaches the app through the page's queue
// ("pdfFailed"), like everything else the page tells it.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "screens/settings/MidwifeExport.h"
#include "context/AppContext.h"
#include "ui/Theme.h"
#include "web/WebHost.h"

namespace nm::web {
namespace {

// clang-format off
// 1 when the file was read and its download started (or, for a report, its
// drawing); 0 when there was nothing to read.
EM_JS(int, nm_host_download, (const char* pathPtr, const char* typePtr, const char* namePtr, int isReport,
                              const char* regularPtr, const char* boldPtr), {
    var path = UTF8ToString(pathPtr), type = UTF8ToString(typePtr), name = UTF8ToString(namePtr);
    function save(bytes, mime) {
        var url = URL.createObjectURL(new Blob([bytes], {type: mime}));
        var a = document.createElement('a');
        a.href = url;
        a.download = name;
        a.style.display = 'none';
        document.body.appendChild(a);
        a.click();
        a.remove();
        // Some browsers read the Blob only after the click's turn.
        setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
    }
    var bytes, regular, bold;
    try {
        bytes = FS.readFile(path);
        if (isReport) {
            regular = FS.readFile(UTF8ToString(regularPtr));
            bold = FS.readFile(UTF8ToString(boldPtr));
        }
    } catch (e) {
        console.error('ninemoons: cannot read ' + path, e);
        return 0;
    }
    if (!isReport) {
        save(bytes, type);
        return 1;
    }
    var failed = function(e) {
        console.error('ninemoons: the PDF report could not be made', e);
        if (Module.nmActions) Module.nmActions.push('pdfFailed');
    };
    var files = (window.ninemoons && window.ninemoons.files) || {};
    // The module is fetched once a page visit and kept for the next report.
    if (!Module.nmReport) {
        var loading = Module.nmReport = new Promise(function(resolve, reject) {
            var src = files['ninemoons-report.js'];
            if (!src) return reject(new Error('this site has no report module'));
            var script = document.createElement('script');
            script.src = src;
            script.onload = function() {
                NinemoonsReport({locateFile: function(n) { return files[n] || n; }}).then(resolve, reject);
            };
            script.onerror = function() { reject(new Error('cannot load ' + src)); };
            document.body.appendChild(script);
        });
        // A failed fetch (offline) is tried again at the next export.
        loading.catch(function() { if (Module.nmReport === loading) Module.nmReport = null; });
    }
    Module.nmReport.then(function(report) {
        report.FS.writeFile('/in.report', bytes);
        report.FS.writeFile('/regular.ttf', regular);
        report.FS.writeFile('/bold.ttf', bold);
        var error = report.ccall('nm_report_make', 'string', ['string', 'string', 'string', 'string'],
                                 ['/in.report', '/out.pdf', '/regular.ttf', '/bold.ttf']);
        if (error) throw new Error(error);
        var pdf = report.FS.readFile('/out.pdf');
        report.FS.unlink('/out.pdf');
        save(pdf, 'application/pdf');
    }).catch(failed);
    return 1;
});
// clang-format on

}  // namespace

FileHandOff WebHost::shareFile(const std::string& path, const std::string& mimeType, const std::string& title) {
    const bool isReport = mimeType == kReportTextType;
    std::string regular, bold;
    if (isReport) {
        regular = m_ctx.resources().fullPath(std::string("fonts/") + theme::font::kUi);
        bold = m_ctx.resources().fullPath(std::string("fonts/") + theme::font::kDisplay);
    }
    const bool started = nm_host_download(path.c_str(), isReport ? "application/pdf" : mimeType.c_str(), title.c_str(),
                                          isReport ? 1 : 0, regular.c_str(), bold.c_str()) != 0;
    // The page holds the report's text by now; the store keeps only what
    // the user asked for.
    if (isReport) std::remove(path.c_str());
    return started ? FileHandOff::Downloaded : FileHandOff::Kept;
}

}  // namespace nm::web
