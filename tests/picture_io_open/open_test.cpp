/*
 * Opens pictures from memory and checks the document that comes out, or the kind of error when the
 * bytes are unknown or cut short. Most input is made by ImageMagick through a temporary file; the
 * WebP files are encoded by libwebp from computed pixels, so that test needs no convert. Pixels
 * are judged against a second decoding of the same bytes: the flat-picture road for JPEG,
 * libwebp's own one-call decoder for WebP. The interface language is state shared by the whole
 * process and decides the layer names, so each test sets it before its first open and the last one
 * puts it back to 0.
 */
#include "picture_io/open/open.h"

#include <fstream>

#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include "l10n/l10n.h"
#include "picture_io/decode.h"
#include "psd/import.h"
#include "same_document.h"
#include "support/oracle.h"

namespace open_test {

using picture_io::PictureOpenError;

namespace {
// Returns the bytes of a picture convert has written, or an empty vector when convert fails. The
// ending of name chooses the file format.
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

    // Targa has no signature at its start, so here the extension is what tells the kind.
    auto tga = generated("-size 8x4 xc:blue", "b.tga");
    auto t = picture_io::open::decode_picture_bytes(tga, "tga", pool);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t->height, 4u);

    auto psd = generated(
        "-size 20x10 xc:white \\( -size 10x5 xc:green \\) -compose over -layers flatten-not "
        "-size 20x10 xc:white \\( -size 10x5 xc:green \\)",
        "c.psd");
    // A convert that cannot write this file skips the PSD check and does not fail the test.
    if (!psd.empty()) {
        auto p = picture_io::open::decode_picture_bytes(psd, "psd", pool);
        EXPECT_TRUE(p.ok());
    }

    // These bytes match no known signature and "png" is not a Targa extension, so the kind stays
    // unknown and the answer is unsupported, not damaged.
    const std::vector<std::uint8_t> junk = {'n', 'o', 'p', 'e', 0, 1, 2, 3};
    auto u = picture_io::open::decode_picture_bytes(junk, "png", pool);
    ASSERT_FALSE(u.ok());
    EXPECT_EQ(u.error().kind, PictureOpenError::Kind::unsupported);

    // Half of the file still holds the PNG signature, so the kind is recognised and the failure
    // comes from the missing data: damaged, where the junk above was unsupported.
    png.resize(png.size() / 2);
    auto d = picture_io::open::decode_picture_bytes(png, "png", pool);
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.error().kind, PictureOpenError::Kind::damaged);
}

// A JPEG opens to the very document the flat-picture road makes of its decoded picture: the
// same size, mode, profile, layer and samples, also where the file asks for a turn, holds grey
// or CMYK, or stops short.
TEST(DecodePictureBytes, JpegTilesMadeWhileDecodingEqualTheFlatRoad) {
    LUMARA_SKIP_WITHOUT_ORACLE(std::system("command -v convert >/dev/null 2>&1") != 0,
                               "ImageMagick");
    auto pool = raster::TilePool::create(raster::TilePool::unlimited);
    l10n::set_ui_language(0);
    struct Case {
        const char* name;
        const char* args;
        bool cut;
    };
    const Case cases[] = {
        {"colour across many bands", "-size 700x1300 plasma:red-blue -seed 4", false},
        {"grey", "-size 300x600 gradient:white-black -colorspace Gray", false},
        {"turned by its Exif orientation", "-size 600x300 gradient:red-blue -orient RightTop",
         false},
        {"CMYK", "-size 260x530 gradient:cyan-yellow -colorspace CMYK", false},
        {"cut in the middle", "-size 700x1300 plasma:red-blue -seed 4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto jpg = generated(std::string(c.args) + " -quality 90", "d.jpg");
        ASSERT_FALSE(jpg.empty());
        if (c.cut) jpg.resize(jpg.size() / 2);
        auto opened = picture_io::open::decode_picture_bytes(jpg, "jpg", pool);
        auto decoded = picture_io::decode_flat_picture(jpg, picture_io::PictureKind::jpeg,
                                                       raster::DecodeLimits::opening());
        // A cut file must be refused on both roads. There is then no document to compare, and
        // reading either result would be wrong, so the case ends here.
        if (c.cut) {
            ASSERT_FALSE(opened.ok());
            ASSERT_FALSE(decoded.ok());
            EXPECT_EQ(opened.error().kind, PictureOpenError::Kind::damaged);
            continue;
        }
        ASSERT_TRUE(opened.ok());
        ASSERT_TRUE(decoded.ok());
        // The decoded picture is moved into the document and is spent afterwards.
        const raster::Document flat = psd::document_from_flat_picture(std::move(*decoded), pool);
        open_test::expect_same_document(*opened, flat);
    }
}

namespace {

// A 700 x 900 picture of ramps and noise, with a varying alpha when asked.
std::vector<std::uint8_t> ramps(bool alpha) {
    const unsigned n = alpha ? 4 : 3;
    std::vector<std::uint8_t> px(std::size_t(700) * 900 * n);
    // A fixed start value gives the same noise in each run, so a failure can be repeated.
    std::uint32_t v = 99;
    for (std::size_t y = 0; y < 900; ++y)
        for (std::size_t x = 0; x < 700; ++x) {
            // The product wraps modulo 2^32, which is well defined for unsigned numbers. The noise
            // is taken from the top byte because the low bits of such a generator repeat after
            // short periods.
            v = v * 1664525u + 1013904223u;
            std::uint8_t* p = &px[(y * 700 + x) * n];
            // Dividing by the last index makes each ramp reach both ends: x = 0 gives 0, x = 350
            // gives 89250 / 699 = 127, and x = 699 gives 255.
            p[0] = std::uint8_t(x * 255 / 699), p[1] = std::uint8_t(y * 255 / 899);
            p[2] = std::uint8_t(v >> 24);
            // Alpha runs along the diagonals and wraps: 0 at (0, 0), 255 at (255, 0) and 0 again
            // at (256, 0), so clear, partly clear and opaque pixels all occur.
            if (alpha) p[3] = std::uint8_t((x + y) % 256);
        }
    return px;
}

}  // namespace

// A WebP opens to the pixels libwebp decodes from it in one call, lossy or lossless, with alpha
// or without; one cut short is refused as damaged.
TEST(DecodePictureBytes, WebpTilesMadeWhileDecodingHoldLibwebpsPixels) {
    auto pool = raster::TilePool::create(raster::TilePool::unlimited);
    l10n::set_ui_language(0);
    for (const bool alpha : {false, true})
        for (const bool lossless : {false, true}) {
            SCOPED_TRACE(testing::Message() << (alpha ? "alpha, " : "no alpha, ")
                                            << (lossless ? "lossless" : "lossy"));
            const std::vector<std::uint8_t> px = ramps(alpha);
            const int stride = 700 * (alpha ? 4 : 3);
            // The encoder allocates this buffer and returns the size, or 0 when it fails. The
            // bytes are copied into a vector and the buffer goes back through WebPFree, as
            // libwebp's memory must.
            std::uint8_t* out = nullptr;
            std::size_t size = 0;
            if (lossless)
                size = alpha ? WebPEncodeLosslessRGBA(px.data(), 700, 900, stride, &out)
                             : WebPEncodeLosslessRGB(px.data(), 700, 900, stride, &out);
            else
                size = alpha ? WebPEncodeRGBA(px.data(), 700, 900, stride, 80, &out)
                             : WebPEncodeRGB(px.data(), 700, 900, stride, 80, &out);
            ASSERT_GT(size, 0u);
            std::vector<std::uint8_t> file(out, out + size);
            WebPFree(out);
            int w = 0, h = 0;
            // The expected pixels come from the encoded file and not from px: lossy coding changes
            // them, and even the lossless call may change the colour under fully clear pixels.
            std::uint8_t* bare = alpha ? WebPDecodeRGBA(file.data(), file.size(), &w, &h)
                                       : WebPDecodeRGB(file.data(), file.size(), &w, &h);
            ASSERT_TRUE(bare);
            const std::vector<std::uint8_t> expected(bare,
                                                     bare + std::size_t(w) * h * (alpha ? 4 : 3));
            WebPFree(bare);
            auto doc = picture_io::open::decode_picture_bytes(file, "webp", pool);
            ASSERT_TRUE(doc.ok());
            ASSERT_EQ(doc->width, 700u);
            ASSERT_EQ(doc->height, 900u);
            // The name shows whether the open took the picture as having transparency.
            EXPECT_EQ(doc->layers[0].name, alpha ? "Layer 1" : "Background");
            const raster::FlatPicture got =
                doc->layers[0].content_image()->export_samples({0, 0, 700, 900});
            const unsigned n = alpha ? 4 : 3;
            // Differences are counted and checked once, since a check for each of 1,890,000
            // samples, or 2,520,000 with alpha, could flood the log.
            std::size_t differ = 0;
            for (std::size_t i = 0; i < std::size_t(700) * 900; ++i)
                for (unsigned c = 0; c < n; ++c)
                    differ += got.samples.u8()[i * 4 + c] != expected[i * n + c];
            EXPECT_EQ(differ, 0u);
            // Two thirds of the file keep the header, so it is still known as WebP and some rows
            // can be decoded before the data runs out.
            file.resize(file.size() * 2 / 3);
            auto cut = picture_io::open::decode_picture_bytes(file, "webp", pool);
            ASSERT_FALSE(cut.ok());
            EXPECT_EQ(cut.error().kind, PictureOpenError::Kind::damaged);
        }
}

// A flat picture's one layer is named in the user's language: "Background" when it is opaque,
// "Layer 1" when it has transparency, as a new picture's would be.
TEST(DecodePictureBytes, FlatPictureLayerNamedInTheLanguage) {
    LUMARA_SKIP_WITHOUT_ORACLE(std::system("command -v convert >/dev/null 2>&1") != 0,
                               "ImageMagick");
    auto pool = raster::TilePool::create(raster::TilePool::unlimited);
    const auto opaque = generated("-size 6x4 xc:red", "opaque.png");
    // Colour type 6 forces RGBA, so the file keeps its alpha channel and the picture counts as
    // transparent.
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
        // The files are opened again for each language, because the name is given when the
        // document is made. Targa is included since its kind is found by extension, and it must
        // still get the same name as an opaque PNG.
        auto a = picture_io::open::decode_picture_bytes(opaque, "png", pool);
        auto b = picture_io::open::decode_picture_bytes(clear, "png", pool);
        auto c = picture_io::open::decode_picture_bytes(targa, "tga", pool);
        ASSERT_TRUE(a.ok() && b.ok() && c.ok()) << r.language;
        ASSERT_EQ(a->layers.size(), 1u);
        EXPECT_EQ(a->layers[0].name, r.background) << r.language;
        EXPECT_EQ(b->layers[0].name, r.layer_1) << r.language;
        EXPECT_EQ(c->layers[0].name, r.background) << r.language;
    }
    // Puts back the language the other tests use, so that the last row's does not carry over into
    // whatever runs next in this process.
    l10n::set_ui_language(0);
}

}  // namespace open_test
