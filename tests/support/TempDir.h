#pragma once
// A fresh folder under the system's temporary folder, removed with all it
// holds when the test ends.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tktest {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "nm-test-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

}  // namespace tktest
