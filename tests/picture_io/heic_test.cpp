// HEIC: writing is available here, exports read back, and a turned picture is turned once.
#include <gtest/gtest.h>

#include <algorithm>

#include <libheif/heif.h>

#include "helpers.h"
#include "picture_io/export.h"
#include "picture_io/heic.h"
#include "picture_io/metadata.h"
#include "picture_io/open_error.h"

namespace {

using namespace pio_test;

TEST(Heic, EncodingAvailableAndReadBack) {
    EXPECT_TRUE(picture_io::heic_encoding_available());
    EXPECT_EQ(picture_io::hevc_codec_available(), picture_io::HeicDecodeSupport::none);
    raster::FlatPicture p;
    p.width = p.height = 16;
    p.mode = raster::ColourMode::gray;
    p.samples = raster::SampleBuffer(raster::SampleDepth::f32, 256);
    for (float& v : p.samples.f32()) v = 0.5f;
    auto bytes = picture_io::encode_export_picture(p, picture_io::PictureKind::heif, {});
    ASSERT_TRUE(bytes.ok()) << bytes.error().message();
    const fs::path f = scratch() / "grey.heic";
    write_file(f, *bytes);
    EXPECT_EQ(run("heif-info " + q(f)).status, 0);
    EXPECT_EQ(picture_io::sniff_picture_kind(*bytes), picture_io::PictureKind::heif);
    auto back = decode_file(f);
    ASSERT_TRUE(back.ok()) << back.error().message();
    EXPECT_EQ(back->picture.samples.depth(), raster::SampleDepth::u16);
    EXPECT_EQ(back->picture.extra_channels, 1);
    const auto rgba = as_rgba8(back->picture);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        EXPECT_NEAR(rgba[i], 128, 3);
        EXPECT_EQ(rgba[i + 3], 255);
    }
}

TEST(Heic, OrientationAppliedOnceAndMetadataKept) {
    const fs::path dir = scratch() / "heic";
    fs::create_directories(dir);
    const fs::path jpg = dir / "o6.jpg", heic = dir / "o6.heic";
    ASSERT_EQ(
        run("convert -size 32x16 xc:red -size 32x16 xc:blue -append -quality 98 " + q(jpg)).status,
        0);
    ASSERT_EQ(run("exiftool -q -overwrite_original -n -Orientation=6 " + q(jpg)).status, 0);
    ASSERT_EQ(run("heif-enc -q 95 " + q(jpg) + " -o " + q(heic) + " >/dev/null").status, 0);
    auto r = decode_file(heic);
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(r->picture.width, 32u);
    EXPECT_EQ(r->picture.height, 32u * 1);
    // Red on top turned clockwise goes to the right.
    const auto rgba = as_rgba8(r->picture);
    const auto at = [&](std::uint32_t x, std::uint32_t y) {
        return &rgba[(std::size_t(y) * r->picture.width + x) * 4];
    };
    EXPECT_GT(at(28, 16)[0], 200);
    EXPECT_LT(at(3, 16)[0], 60);
    if (r->metadata.exif) {
        EXPECT_EQ(picture_io::exif_orientation(*r->metadata.exif), 1);
    }
}

// An nclx description other than sRGB becomes an ICC profile of the same primaries (libheif
// here writes nclx into the bitstream only, so the description is built by hand); an ICC
// profile in the file arrives as it was.
TEST(Heic, ColourDescriptionKept) {
    heif_color_profile_nclx n{};
    n.color_primaries = heif_color_primaries_SMPTE_EG_432_1;
    n.transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
    n.color_primary_red_x = 0.680f, n.color_primary_red_y = 0.320f;
    n.color_primary_green_x = 0.265f, n.color_primary_green_y = 0.690f;
    n.color_primary_blue_x = 0.150f, n.color_primary_blue_y = 0.060f;
    n.color_primary_white_x = 0.3127f, n.color_primary_white_y = 0.3290f;
    auto icc = picture_io::icc_from_nclx(n);
    ASSERT_TRUE(icc.has_value());
    const fs::path dir = scratch() / "heic-colour";
    fs::create_directories(dir);
    write_file(dir / "p3.icc", *icc);
    // An outside reader sees an RGB display profile whose red is P3's (more saturated than sRGB).
    EXPECT_EQ(run("exiftool -s3 -ColorSpaceData " + q(dir / "p3.icc")).out, "RGB\n");
    const Output red = run("exiftool -s3 -RedMatrixColumn " + q(dir / "p3.icc"));
    const Output srgb_red = run("exiftool -s3 -RedMatrixColumn /usr/share/color/icc/sRGB.icc");
    EXPECT_FALSE(red.out.empty());
    EXPECT_NE(red.out, srgb_red.out);
    n.color_primaries = heif_color_primaries_ITU_R_BT_709_5;
    EXPECT_FALSE(picture_io::icc_from_nclx(n).has_value());
    n.color_primaries = heif_color_primaries_SMPTE_EG_432_1;
    n.transfer_characteristics = heif_transfer_characteristic_ITU_R_BT_2100_0_PQ;
    EXPECT_FALSE(picture_io::icc_from_nclx(n).has_value());

    const fs::path png = dir / "with.png", file = dir / "icc.heic";
    ASSERT_EQ(run("convert -size 16x16 xc:orange -profile /usr/share/color/icc/sRGB.icc " + q(png))
                  .status,
              0);
    ASSERT_EQ(run("heif-enc " + q(png) + " -o " + q(file) + " >/dev/null").status, 0);
    auto kept = decode_file(file);
    ASSERT_TRUE(kept.ok());
    ASSERT_TRUE(kept->metadata.icc.has_value());
    EXPECT_EQ(*kept->metadata.icc, read_file("/usr/share/color/icc/sRGB.icc"));
}

// Only a missing decoder is the missing-codec case; bytes libheif cannot read are damage.
TEST(Heic, DamagedBytesAreDamage) {
    std::vector<std::uint8_t> bytes = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f',
                                       0, 0, 0, 0,  'm', 'i', 'f', '1', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(picture_io::sniff_picture_kind(bytes), picture_io::PictureKind::heif);
    auto r = picture_io::decode_flat_picture(bytes, picture_io::PictureKind::heif,
                                             raster::DecodeLimits::opening());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), raster::ImageWriteError::damaged("Invalid input: No 'meta' box"));
}

// A picture coded with a codec libheif has no decoder for (its item type renamed from HEVC's
// to VVC's) is the missing-codec case.
TEST(Heic, UnknownCodecIsTheMissingCodecCase) {
    const fs::path dir = scratch() / "heic-codec";
    fs::create_directories(dir);
    ASSERT_EQ(run("convert -size 16x16 xc:red " + q(dir / "red.png")).status, 0);
    ASSERT_EQ(
        run("heif-enc " + q(dir / "red.png") + " -o " + q(dir / "red.heic") + " >/dev/null").status,
        0);
    auto bytes = read_file(dir / "red.heic");
    const std::string from = "hvc1", to = "vvc1";
    auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(at, bytes.end());
    std::copy(to.begin(), to.end(), at);
    auto r = picture_io::decode_flat_picture(bytes, picture_io::PictureKind::heif,
                                             raster::DecodeLimits::opening());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), raster::ImageWriteError::no_codec("HEIF")) << r.error().message();
}

}  // namespace
