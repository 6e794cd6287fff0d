#pragma once
// A private folder for one test's scratch files, removed at the end.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace raster_test {

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        const char* t = std::getenv("TMPDIR");
        std::string tmpl = std::string(t && *t ? t : "/tmp") + "/lumara-raster-XXXXXX";
        path = mkdtemp(tmpl.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace raster_test
