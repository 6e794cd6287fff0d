#include "picture_io/open/open.h"

#include <fstream>

#include <gtest/gtest.h>

#include "l10n/l10n.h"
#include "support/oracle.h"

using picture_io::PictureOpenError;

namespace {
std::vector<std::uint8_t> generated(const std::string& convert_args, const std::string& name) {
    std::string path = "/tmp/lumara-open-" + name;
    std::string cmd = "convert " + convert_args + " " + path + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return {};
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(f)), {});
    std::remove(path.c_str());
    return b;
}
}  // namespace

TEST(DecodePictureBytes, FlatLayeredAndRefused) {
    LUMARA_SKIP_WITHOUT_ORACLE(std::system("command -v convert >/dev/null 2>&1") != 0,
                               "ImageMagick");
    auto pool = raster::TilePool::create(raster::TilePool::unlimited);
    l10n::set_ui_language(0);

    auto png = generated("-size 40x30 xc:red", "a.png");
    auto doc = picture_io::open::decode_picture_bytes(png, "png", pool);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc->width, 40u);
    ASSERT_EQ(doc->layers.size(), 1u);

    auto tga = generated("-size 8x4 xc:blue", "b.tga");
    auto t = picture_io::open::decode_picture_bytes(tga, "tga", pool);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t->height, 4u);

    auto psd = generated(
        "-size 20x10 xc:white \\( -size 10x5 xc:green \\) -compose over -layers flatten-not "
        "-size 20x10 xc:white \\( -size 10x5 xc:green \\)",
        "c.psd");
    if (!psd.empty()) {
        auto p = picture_io::open::decode_picture_bytes(psd, "psd", pool);
        EXPECT_TRUE(p.ok());
    }

    const std::vector<std::uint8_t> junk = {'n', 'o', 'p', 'e', 0, 1, 2, 3};
    auto u = picture_io::open::decode_picture_bytes(junk, "png", pool);
    ASSERT_FALSE(u.ok());
    EXPECT_EQ(u.error().kind, PictureOpenError::Kind::unsupported);

    png.resize(png.size() / 2);
    auto d = picture_io::open::decode_picture_bytes(png, "png", pool);
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.error().kind, PictureOpenError::Kind::damaged);
}
