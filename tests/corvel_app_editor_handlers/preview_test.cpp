// Previews of picture files for the shell: small JPEG and PNG files as they are, others decoded
// and drawn small, huge ones not at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include "corvel_app/editor/handlers/preview.h"
#include "picture_io/decode.h"
#include "picture_io/export.h"
#include "support/temp_folder.h"

namespace corvel_app::editor::handlers {
namespace preview_test {
namespace {

namespace fs = std::filesystem;

std::string encoded(picture_io::PictureKind kind, std::uint32_t w, std::uint32_t h, bool noise) {
    raster::FlatPicture p;
    p.width = w;
    p.height = h;
    p.mode = raster::ColourMode::rgb;
    p.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(w) * h * 3);
    std::uint32_t state = 12345;
    for (auto& v : p.samples.u8()) {
        state = state * 1664525u + 1013904223u;
        v = noise ? std::uint8_t(state >> 24) : 90;
    }
    picture_io::EncodeOptions o;
    o.quality = 100;
    auto b = picture_io::encode_export_picture(p, kind, o);
    EXPECT_TRUE(b.ok());
    return b.ok() ? std::string(b->begin(), b->end()) : std::string();
}

std::pair<std::uint32_t, std::uint32_t> size_of(const std::vector<std::uint8_t>& png) {
    auto pic = picture_io::decode_flat_picture(png, picture_io::PictureKind::png,
                                               raster::DecodeLimits::preview());
    EXPECT_TRUE(pic.ok());
    if (!pic.ok()) return {0, 0};
    return {pic->picture.width, pic->picture.height};
}

TEST(PicturePreview, SmallJpegAndPngGoAsTheyAreOthersAreDrawnSmall) {
    test_support::TempFolder dir;
    // About 10 MiB of PNG: under 16 MiB, so the file itself.
    const std::string big_png = encoded(picture_io::PictureKind::png, 1900, 1900, true);
    ASSERT_GT(big_png.size(), 10'000'000u);
    test_support::write_file(dir.path / "ten.png", big_png);
    auto as_is = load_picture_preview(dir.path / "ten.png");
    ASSERT_TRUE(as_is);
    EXPECT_EQ(std::string(as_is->begin(), as_is->end()), big_png);

    // A JPEG of 20 MiB (its picture followed by padding) is drawn at 480 on its longer side.
    std::string jpeg = encoded(picture_io::PictureKind::jpeg, 2000, 1500, false);
    jpeg.resize(20u << 20, '\0');
    test_support::write_file(dir.path / "twenty.jpg", jpeg);
    auto drawn = load_picture_preview(dir.path / "twenty.jpg");
    ASSERT_TRUE(drawn);
    EXPECT_EQ(size_of(*drawn), (std::pair<std::uint32_t, std::uint32_t>{480, 360}));

    // A TIFF is always drawn, and never enlarged.
    test_support::write_file(dir.path / "small.tif",
                             encoded(picture_io::PictureKind::tiff, 30, 20, false));
    auto tiff = load_picture_preview(dir.path / "small.tif");
    ASSERT_TRUE(tiff);
    EXPECT_EQ(size_of(*tiff), (std::pair<std::uint32_t, std::uint32_t>{30, 20}));
}

TEST(PicturePreview, NoneForHugeMissingOrUnreadableFiles) {
    test_support::TempFolder dir;
    const fs::path huge = dir.path / "huge.png";
    test_support::write_file(huge, "");
    ASSERT_EQ(::truncate(huge.c_str(), off_t(300) << 20), 0);
    test_support::write_file(dir.path / "notes.tif", "not a picture");
    // Over the preview limits (4096 a side) although small as a file.
    test_support::write_file(dir.path / "wide.tif",
                             encoded(picture_io::PictureKind::tiff, 5000, 2, false));
    for (const char* name : {"huge.png", "missing.png", "notes.tif", "wide.tif"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(load_picture_preview(dir.path / name));
    }
}

}  // namespace
}  // namespace preview_test
}  // namespace corvel_app::editor::handlers
