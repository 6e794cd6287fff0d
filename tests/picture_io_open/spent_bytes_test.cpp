// The open tells its caller of the file's bytes it is past while it still decodes, so that the
// holder of the whole file can give their pages back: what it was told of is never read again
// (overwritten, the picture opens the same), and most of a big file is told before the end.
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "l10n/l10n.h"
#include "picture_io/open/open.h"
#include "same_document.h"
#include "support/oracle.h"

namespace spent_bytes_test {

namespace {

std::vector<std::uint8_t> generated(const std::string& args, const std::string& name) {
    const std::string path = "/tmp/lumara-spent-" + std::to_string(::getpid()) + "-" + name;
    if (std::system(("convert " + args + " " + path + " 2>/dev/null").c_str()) != 0) return {};
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(f)), {});
    std::remove(path.c_str());
    return b;
}

TEST(SpentBytes, WhatTheOpenIsPastIsNeverReadAgainAndMostIsToldBeforeTheEnd) {
    LUMARA_SKIP_WITHOUT_ORACLE(std::system("command -v convert >/dev/null 2>&1") != 0,
                               "ImageMagick");
    l10n::set_ui_language(0);
    // Grain over a ramp: 5 to 12 MB of file for every kind, several steps of the telling.
    const std::string photo = "-size 2400x1600 gradient:red-blue -attenuate 0.4 +noise Gaussian";
    struct Case {
        const char* name;
        const char* ext;
        std::string args;
    };
    const Case cases[] = {
        {"PNG", "png", photo + " -depth 8"},
        {"JPEG", "jpg", photo + " -quality 100"},
        {"TIFF in strips", "tif", photo + " -depth 8 -compress none"},
        {"TIFF in tiles", "tif",
         photo + " -depth 8 -compress none -define tiff:tile-geometry=256x256"},
        {"TIFF in tiles, deflated", "tif",
         photo + " -depth 8 -compress zip -define tiff:tile-geometry=256x256"},
        {"BMP", "bmp", photo + " -depth 8"},
        {"BMP in runs", "bmp", photo + " -colors 256 -compress RLE -define bmp:format=bmp3"},
        {"BMP, bit fields", "bmp", photo + " -alpha set -channel A -evaluate set 80% +channel"},
        // Palette pictures pack tighter: a larger one for the same size of file.
        {"GIF", "gif",
         "-size 3200x2400 gradient:red-blue -attenuate 0.4 +noise Gaussian -colors 256"},
        {"Radiance", "hdr", photo},
        {"Targa", "tga", photo + " -depth 8"},
        {"Targa in runs", "tga", photo + " -depth 8 -compress RLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> file = generated(c.args, std::string("f.") + c.ext);
        ASSERT_GT(file.size(), std::size_t(4) << 20);
        auto pool = raster::TilePool::create(raster::TilePool::unlimited);
        auto plain = picture_io::open::decode_picture_bytes(file, c.ext, pool);
        ASSERT_TRUE(plain.ok());

        std::vector<std::uint8_t> held = file;
        std::uint64_t told = 0, told_by_end = 0, last_end = 0;
        bool in_order = true;
        const auto spent = [&](std::span<const std::uint8_t> part) {
            const auto at = std::uint64_t(part.data() - held.data());
            in_order = in_order && at >= last_end && at + part.size() <= held.size();
            last_end = at + part.size();
            told += part.size();
            if (last_end < held.size()) told_by_end = told;
            // As a page given back would read: nothing the decoder may still want.
            std::fill(held.begin() + std::ptrdiff_t(at), held.begin() + std::ptrdiff_t(last_end),
                      std::uint8_t(0xA5));
        };
        auto opened = picture_io::open::decode_picture_bytes(
            held, c.ext, pool, raster::DecodeLimits::opening(), spent);
        ASSERT_TRUE(opened.ok());
        open_test::expect_same_document(*opened, *plain);
        EXPECT_TRUE(in_order);
        EXPECT_GE(told, file.size() * 9 / 10);
        EXPECT_GE(told_by_end, file.size() / 2);
    }
}

}  // namespace
}  // namespace spent_bytes_test
