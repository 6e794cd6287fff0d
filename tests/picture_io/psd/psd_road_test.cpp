// The PSD merged-image road of the flat decoder, served by the PSD codec once it is hooked in.
#include <gtest/gtest.h>

#include "../helpers.h"
#include "psd/import.h"

namespace {

using namespace pio_test;

TEST(PsdRoad, MergedImageThroughTheHook) {
    const fs::path f = scratch() / "merged.psd";
    ASSERT_EQ(run("convert -size 13x7 gradient:red-blue -depth 8 " + q(f)).status, 0);
    const auto bytes = read_file(f);
    ASSERT_EQ(picture_io::sniff_picture_kind(bytes), picture_io::PictureKind::psd);
    // With no reader installed the bytes are still sniffed as PSD, yet decoding has to end in
    // unsupported, so the success further down can be put down to the hook alone.
    picture_io::set_psd_merged_reader(nullptr);
    auto none = picture_io::decode_flat_picture(bytes, picture_io::PictureKind::psd,
                                                raster::DecodeLimits::opening());
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), raster::ImageWriteError::unsupported());

    picture_io::set_psd_merged_reader(psd::read_psd_for_flat_decoder);
    auto r = picture_io::decode_flat_picture(bytes, picture_io::PictureKind::psd,
                                             raster::DecodeLimits::opening());
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(r->picture.width, 13u);
    EXPECT_EQ(r->picture.height, 7u);
    // One 8-bit step of difference from ImageMagick's reading is let through for rounding.
    EXPECT_LE(max_difference(as_rgba8(r->picture), magick_rgba8(f)), 1);
    // The hook stays set after the test body ends, so it is cleared again for tests that run later
    // in the same process.
    picture_io::set_psd_merged_reader(nullptr);
}

}  // namespace
