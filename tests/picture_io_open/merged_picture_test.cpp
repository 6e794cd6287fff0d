// A PSD's merged image as one flat picture: the open road reads it through the PSD codec, while
// the flat decoders below that codec refuse the kind.
#include <gtest/gtest.h>

#include "../picture_io/helpers.h"
#include "picture_io/open/open.h"

namespace merged_picture_test {

namespace {

using namespace pio_test;

TEST(MergedPicture, PsdThroughTheOpenRoadNotTheFlatDecoders) {
    const fs::path f = scratch() / "merged.psd";
    ASSERT_EQ(run("convert -size 13x7 gradient:red-blue -depth 8 " + q(f)).status, 0);
    const auto bytes = read_file(f);
    ASSERT_EQ(picture_io::sniff_picture_kind(bytes), picture_io::PictureKind::psd);
    auto none = picture_io::decode_flat_picture(bytes, picture_io::PictureKind::psd,
                                                raster::DecodeLimits::opening());
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), raster::ImageWriteError::unsupported());

    auto r = picture_io::open::decode_merged_picture(bytes, picture_io::PictureKind::psd,
                                                     raster::DecodeLimits::opening());
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(r->picture.width, 13u);
    EXPECT_EQ(r->picture.height, 7u);
    EXPECT_LE(max_difference(as_rgba8(r->picture), magick_rgba8(f)), 1);
}

// The kind is found once, from the first bytes, except for Targa, which has none to find.
TEST(MergedPicture, TheKindComesFromTheBytesOrTheTargaExtensions) {
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0};
    const std::vector<std::uint8_t> psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0};
    const std::vector<std::uint8_t> junk = {'n', 'o', 'p', 'e', 0, 1, 2, 3, 4, 5};
    using K = picture_io::PictureKind;
    const struct {
        const std::vector<std::uint8_t>* bytes;
        const char* extension;
        K kind;
    } cases[] = {
        {&png, "png", K::png},    {&png, "psd", K::png},      {&psd, "png", K::psd},
        {&psd, "psb", K::psd},    {&junk, "png", K::unknown}, {&junk, "tga", K::targa},
        {&junk, "icb", K::targa}, {&junk, "vda", K::targa},   {&png, "tga", K::targa},
    };
    for (const auto& c : cases)
        EXPECT_EQ(picture_io::open::picture_kind_of(*c.bytes, c.extension), c.kind) << c.extension;
}

}  // namespace
}  // namespace merged_picture_test
