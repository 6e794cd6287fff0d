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

// A flat picture's one layer is named in the user's language: "Background" when it is opaque,
// "Layer 1" when it has transparency, as a new picture's would be.
TEST(DecodePictureBytes, FlatPictureLayerNamedInTheLanguage) {
    LUMARA_SKIP_WITHOUT_ORACLE(std::system("command -v convert >/dev/null 2>&1") != 0,
                               "ImageMagick");
    auto pool = raster::TilePool::create(raster::TilePool::unlimited);
    const auto opaque = generated("-size 6x4 xc:red", "opaque.png");
    const auto clear = generated("-size 6x4 xc:none -define png:color-type=6", "clear.png");
    const auto targa = generated("-size 6x4 xc:blue", "flat.tga");
    ASSERT_FALSE(opaque.empty());
    ASSERT_FALSE(clear.empty());
    ASSERT_FALSE(targa.empty());
    struct Row {
        int language;
        const char *background, *layer_1;
    } rows[] = {{0, "Background", "Layer 1"},    {1, "Hintergrund", "Ebene 1"},
                {2, "Arrière-plan", "Calque 1"}, {3, "Fondo", "Capa 1"},
                {4, "Háttér", "1. réteg"},       {5, "Pozadie", "Vrstva 1"},
                {6, "Fundal", "Stratul 1"}};
    for (const Row& r : rows) {
        l10n::set_ui_language(std::uint8_t(r.language));
        auto a = picture_io::open::decode_picture_bytes(opaque, "png", pool);
        auto b = picture_io::open::decode_picture_bytes(clear, "png", pool);
        auto c = picture_io::open::decode_picture_bytes(targa, "tga", pool);
        ASSERT_TRUE(a.ok() && b.ok() && c.ok()) << r.language;
        ASSERT_EQ(a->layers.size(), 1u);
        EXPECT_EQ(a->layers[0].name, r.background) << r.language;
        EXPECT_EQ(b->layers[0].name, r.layer_1) << r.language;
        EXPECT_EQ(c->layers[0].name, r.background) << r.language;
    }
    l10n::set_ui_language(0);
}
