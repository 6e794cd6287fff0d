// Tiny files that announce a huge picture within the opening limits: refused with an error
// the user can read, through the flat decoder and through the file reader, holding memory in
// the order of what the file holds, not of what it announces. The same table runs once more
// under a 3 GiB address-space cap where the build allows it (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "corvel_app/file_tasks/file_tasks.h"
#include "corvel_app_file_tasks/support.h"
#include "picture_io/decode.h"

namespace {

namespace fs = std::filesystem;
using picture_io::PictureOpenError;
using raster::ImageWriteError;

const fs::path bombs = fs::path(LUMARA_SOURCE_DIR) / "tests/corvel_app_file_tasks/bombs";

std::vector<std::uint8_t> bytes_of(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

// The process's peak resident size is set back to its present size, then read: what a call in
// between held at most, beyond what was there before.
std::uint64_t status_kib(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::stoull(line.substr(std::strlen(key)));
    return 0;
}
struct PeakWatch {
    std::uint64_t before = 0;
    bool usable = false;
    PeakWatch() {
        std::ofstream c("/proc/self/clear_refs");
        c << "5";
        c.flush();
        usable = bool(c);
        before = status_kib("VmRSS:");
    }
    std::uint64_t extra_mib() const {
        const std::uint64_t peak = status_kib("VmHWM:");
        return peak > before ? (peak - before) / 1024 : 0;
    }
};

struct Bomb {
    const char* file;
    std::uint64_t announced_mib;  // the decoded size the header asks for
};

const Bomb table[] = {
    {"png_40000_rgba8.png", 6103},        {"png_30000_rgba16_interlaced.png", 6866},
    {"tiff_40000_rgba8_strip.tif", 6103}, {"tiff_30000_rgba16_strip_deflate.tif", 6866},
    {"tiff_40000_rgb16_tiled.tif", 9155}, {"tiff_30000_rgba8_tiled.tif", 3433},
};

bool refused_as_expected(const ImageWriteError& e) {
    return e.kind == ImageWriteError::Kind::damaged || e.kind == ImageWriteError::Kind::too_large;
}

TEST(HeaderBombs, FlatDecoderRefusesWithLittleMemory) {
    for (const Bomb& b : table) {
        SCOPED_TRACE(b.file);
        const auto bytes = bytes_of(bombs / b.file);
        ASSERT_FALSE(bytes.empty());
        ASSERT_LT(bytes.size(), 32u * 1024);
        const PeakWatch watch;
        auto r = picture_io::decode_flat_picture(bytes, picture_io::sniff_picture_kind(bytes),
                                                 raster::DecodeLimits::opening());
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(refused_as_expected(r.error())) << r.error().message();
        if (watch.usable) {
            EXPECT_LT(watch.extra_mib(), 32u) << "of " << b.announced_mib;
        }
    }
}

TEST(HeaderBombs, FileReaderGivesTheUserAnAnswer) {
    test_support::TempFolder dir;
    for (const Bomb& b : table) {
        SCOPED_TRACE(b.file);
        const fs::path file = dir.path / b.file;
        fs::copy_file(bombs / b.file, file);
        const PeakWatch watch;
        auto r = corvel_app::file_tasks::read_document_file(file, tasks_test::pool());
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().kind == picture_io::PictureOpenError::Kind::damaged ||
                    r.error().kind == picture_io::PictureOpenError::Kind::too_large)
            << picture_io::debug_name(r.error());
        if (watch.usable) {
            EXPECT_LT(watch.extra_mib(), 32u) << "of " << b.announced_mib;
        }
    }
}

}  // namespace
