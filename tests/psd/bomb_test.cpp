// Files that claim a huge canvas but hold almost nothing: opened as a flat picture, as a layered
// document and from disk, each is refused with memory that follows the bytes really there.
#include <gtest/gtest.h>

#include <fstream>

#include "corvel_app/file_tasks/file_tasks.h"
#include "l10n/picture_io_texts.h"
#include "picture_io/decode.h"
#include "picture_io/open/open.h"
#include "picture_io/open_error.h"
#include "psd/import.h"
#include "psd_builder.h"
#include "support/largest_allocation.h"
#include "support/temp_folder.h"

using namespace psd_test;

namespace {

// Made on the first call and then shared by the imports in this file. That first call falls inside
// the first measured case, so creating the pool must itself stay under the bound checked there.
std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(64u << 20);
    return p;
}

// A 30000 × 30000 16-bit RGB canvas (5.4 GB decoded) whose merged image is `image_data`.
File bomb(std::uint16_t version, Bytes image_data) {
    File f;
    // Version 1 is PSD and 2 is PSB. A side of 30000 is the most PSD allows, so the header itself
    // is valid and the refusal has to come from the image data.
    f.version = version;
    f.width = f.height = 30000;
    f.depth = 16;
    f.has_layer_section = false;
    f.image_data = std::move(image_data);
    return f;
}

// The same canvas with one layer over all of it, whose planes hold a few bytes each.
File layered_bomb(std::uint16_t code) {
    // The merged image is raw and short whatever the code, so these files are damaged in both
    // places.
    File f = bomb(1, {0, 0, 1, 2, 3});
    f.has_layer_section = true;
    Record r;
    r.name = "huge";
    r.right = r.bottom = 30000;
    // Each plane is a two-byte compression code and five bytes of data. With code 1 the row table
    // alone would need 30000 × 2 = 60000 bytes.
    for (std::int16_t id : {0, 1, 2, -1})
        r.channels.push_back({id, Bytes{0, std::uint8_t(code), 0x78, 0x9C, 1, 2, 3}});
    f.layers.push_back(std::move(r));
    return f;
}

// 64 MiB, far below the 30000 × 30000 × 2 = 1.8 GB of a single decoded plane, so a buffer sized
// from the header alone would show.
constexpr std::size_t bounded = 64u << 20;

}  // namespace

TEST(PsdBomb, HugeCanvasWithLittleDataIsRefusedWithBoundedMemory) {
    struct Case {
        const char* what;
        File file;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"header only", bomb(1, {0, 0}), "short raw channel"},
        {"raw with a few bytes", bomb(1, {0, 0, 1, 2, 3, 4, 5, 6}), "short raw channel"},
        {"PackBits with a few bytes", bomb(1, {0, 1, 0, 2, 0, 2}), "short RLE table"},
        {"zip with a few bytes", bomb(1, {0, 2, 0x78, 0x9C, 0x63, 0x60}),
         "broken zip channel data"},
        {"zip with prediction, PSB", bomb(2, {0, 3, 0x78, 0x9C, 0x63}), "broken zip channel data"},
        {"raw layer planes", layered_bomb(0), "short raw channel"},
        {"PackBits layer planes", layered_bomb(1), "short RLE table"},
        {"zip layer planes", layered_bomb(2), "broken zip channel data"},
    };
    test_support::TempFolder dir("lumara-psd-bomb");
    for (const Case& c : cases) {
        const Bytes bytes = build(c.file);
        ASSERT_LT(bytes.size(), 1000u) << c.what;
        // Reset after the file is built, so the figure read at the end of the loop covers the
        // readers and not the builder.
        test_support::reset_largest_allocation();

        auto flat = psd::read_psd_flat_picture(bytes, raster::DecodeLimits::opening());
        ASSERT_FALSE(flat.ok()) << c.what;
        // In the layered cases the expected message is about the layer planes while the merged
        // image is raw in all three, so for those only the refusal is checked.
        if (c.file.layers.empty()) {
            EXPECT_EQ(flat.error().message, c.message) << c.what;
            EXPECT_EQ(flat.error().kind, psd::ReadError::Kind::damaged) << c.what;
        }
        auto decoded = picture_io::open::decode_merged_picture(bytes, picture_io::PictureKind::psd,
                                                               raster::DecodeLimits::opening());
        ASSERT_FALSE(decoded.ok()) << c.what;
        EXPECT_EQ(decoded.error().kind, raster::ImageWriteError::Kind::damaged) << c.what;

        auto doc = psd::import_psd_document(bytes, raster::DecodeLimits::opening(), pool());
        ASSERT_FALSE(doc.ok()) << c.what;
        EXPECT_EQ(doc.error().message, c.message) << c.what;
        EXPECT_EQ(doc.error().kind, psd::ReadError::Kind::damaged) << c.what;

        const auto path = dir.path / "bomb.psd";
        {
            // The inner block closes the stream, which flushes the bytes before the file is read
            // back.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        auto opened = corvel_app::file_tasks::read_document_file(path, pool());
        ASSERT_FALSE(opened.ok()) << c.what;
        EXPECT_EQ(opened.error().kind, picture_io::PictureOpenError::Kind::damaged) << c.what;

        // Where allocations are not measured the bound is skipped and the refusals above still
        // count.
        if (test_support::allocations_measured()) {
            EXPECT_LT(test_support::largest_allocation(), bounded) << c.what;
        }
    }
}

TEST(PsdBomb, ALimitIsTooLargeNotACrash) {
    // A limit from the PSD codec is shown as the picture being too large to open.
    File wide = bomb(1, {0, 0});
    raster::DecodeLimits small = raster::DecodeLimits::opening();
    // 1 MiB against 5.4 GB. The image data is empty too, which alone would make the file damaged,
    // so too_large also shows that the limit is reported ahead of the short data.
    small.max_decoded_bytes = 1u << 20;
    auto flat = psd::read_psd_merged_picture(build(wide), small);
    ASSERT_FALSE(flat.ok());
    const auto shown = picture_io::classify_picture_error(flat.error());
    EXPECT_EQ(shown.kind, picture_io::PictureOpenError::Kind::too_large);
    EXPECT_EQ(picture_io::open_error_text(shown), std::string(l10n::picture_io().open_too_large));
}
