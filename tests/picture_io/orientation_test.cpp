// Pictures come out upright by their EXIF orientation, and the kept block then says 1 in
// every entry type a reader could take it from.
#include <gtest/gtest.h>

#include "helpers.h"
#include "picture_io/metadata.h"

namespace {

using namespace pio_test;

TEST(Orientation, JpegOneToEightComeOutUprightWithOrientationReset) {
    const fs::path dir = scratch() / "orientation";
    fs::create_directories(dir);
    // Four different colours in a 32 by 16 picture give each of the eight orientations its own
    // result, so a wrong turn or a missing mirror cannot pass unnoticed.
    const std::string quadrants =
        "-size 16x8 xc:red -size 16x8 xc:lime +append \\( -size 16x8 xc:blue -size 16x8 xc:white "
        "+append \\) -append";
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const fs::path f = dir / ("o" + std::to_string(n) + ".jpg");
        // High quality and unreduced chroma keep the colour edges sharp, so that the comparison
        // below can use a small tolerance.
        ASSERT_EQ(run("convert " + quadrants + " -quality 98 -sampling-factor 1x1 " + q(f)).status,
                  0);
        // With -n exiftool takes the orientation as a number instead of its descriptive text.
        ASSERT_EQ(
            run("exiftool -q -overwrite_original -n -Orientation=" + std::to_string(n) + " " + q(f))
                .status,
            0);
        auto r = decode_file(f);
        ASSERT_TRUE(r.ok()) << r.error().message();
        const auto& p = r->picture;
        // Orientations 5 to 8 include a quarter turn, which swaps the sides: 32 by 16 becomes 16
        // by 32.
        EXPECT_EQ(p.width, n >= 5 ? 16u : 32u);
        EXPECT_EQ(p.height, n >= 5 ? 32u : 16u);
        // ImageMagick's own upright version is the reference; up to 4 steps per sample are allowed
        // for differences between JPEG decoders.
        EXPECT_LE(max_difference(as_rgba8(p), magick_rgba8(f, "-auto-orient")), 4);
        ASSERT_TRUE(r->metadata.exif.has_value());
        // If the old value stayed in the block, a reader honouring it would turn the upright
        // pixels a second time.
        EXPECT_EQ(picture_io::exif_orientation(*r->metadata.exif), 1);
    }
}

// A little-endian or big-endian TIFF structure whose first directory holds one Orientation.
std::vector<std::uint8_t> exif_with(std::uint16_t type, std::uint32_t value, bool big = false,
                                    bool header = false) {
    std::vector<std::uint8_t> b;
    const auto u16 = [&](std::uint16_t v) {
        if (big)
            b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
        else
            b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    const auto u32 = [&](std::uint32_t v) {
        if (big)
            b.insert(b.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                               std::uint8_t(v)});
        else
            b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                               std::uint8_t(v >> 24)});
    };
    // The optional prefix shifts the whole structure by six bytes, yet the directory offset below
    // stays 8, because TIFF offsets count from the byte-order mark.
    if (header) b.insert(b.end(), {'E', 'x', 'i', 'f', 0, 0});
    b.insert(b.end(), big ? std::initializer_list<std::uint8_t>{'M', 'M'}
                          : std::initializer_list<std::uint8_t>{'I', 'I'});
    // 42 marks a TIFF structure, and 8 puts the directory right behind this header. One entry
    // follows: tag 274 (Orientation), its type, and a count of 1.
    u16(42);
    u32(8);
    u16(1);
    u16(274);
    u16(type);
    u32(1);
    // The value field is four bytes wide and shorter values sit at its start in both byte orders,
    // so a SHORT comes first and is padded after.
    if (type == 3) {
        u16(std::uint16_t(value));
        u16(0);
    } else if (type == 4) {
        u32(value);
    } else {
        // BYTE and UNDEFINED hold the value in the first byte. A RATIONAL needs eight bytes, so a
        // reader would take this field as an offset, not as an orientation.
        b.insert(b.end(), {std::uint8_t(value), 0, 0, 0});
    }
    // A next-directory offset of 0 ends the chain.
    u32(0);
    return b;
}

// Two pixels side by side, 10 then 20.
raster::FlatPicture two_pixels() {
    raster::FlatPicture p;
    p.width = 2;
    p.height = 1;
    p.mode = raster::ColourMode::gray;
    p.samples = raster::SampleBuffer(raster::SampleDepth::u8, 2);
    p.samples.u8() = {10, 20};
    return p;
}

TEST(Orientation, EveryEntryTypeTurnsAndIsReset) {
    // The width tells a quarter turn (1) from none (2), and the pixels are listed in row order
    // after turning. The reset flag is false where the block must come back byte for byte.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> exif;
        std::uint32_t width;
        std::vector<std::uint8_t> pixels;
        bool reset;
    };
    // Orientation 6 turns clockwise, so the left pixel ends on top: 10, 20. Orientation 8 puts the
    // right one on top: 20, 10. In a single row, the half turn of 3 and the mirroring of 2 look
    // the same.
    const Case cases[] = {
        {"SHORT 6 turns clockwise", exif_with(3, 6), 1, {10, 20}, true},
        {"LONG 8 turns counter-clockwise", exif_with(4, 8), 1, {20, 10}, true},
        {"BYTE 3 turns half", exif_with(1, 3), 2, {20, 10}, true},
        {"UNDEFINED 2 mirrors", exif_with(7, 2), 2, {20, 10}, true},
        {"big-endian SHORT 6", exif_with(3, 6, true), 1, {10, 20}, true},
        {"with the Exif header", exif_with(3, 8, false, true), 1, {20, 10}, true},
        {"SHORT 1 unchanged", exif_with(3, 1), 2, {10, 20}, false},
        {"SHORT 9 unchanged", exif_with(3, 9), 2, {10, 20}, false},
        {"RATIONAL gives none", exif_with(5, 6), 2, {10, 20}, false},
        {"7 bytes kept unread", {'E', 'x', 'i', 'f', 0, 0, 'I'}, 2, {10, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raster::PictureMetadata m;
        m.exif = c.exif;
        // Three arbitrary bytes stand as a profile to show that turning the picture leaves the
        // other blocks alone.
        m.icc = std::vector<std::uint8_t>{1, 2, 3};
        auto d = picture_io::finish_decoded_picture(two_pixels(), m);
        EXPECT_EQ(d.picture.width, c.width);
        EXPECT_EQ(d.picture.samples.u8(), c.pixels);
        EXPECT_EQ(d.metadata.icc, m.icc);
        ASSERT_TRUE(d.metadata.exif.has_value());
        EXPECT_EQ(d.metadata.exif->size(), c.exif.size());
        if (c.reset) {
            EXPECT_EQ(picture_io::exif_orientation(*d.metadata.exif), 1);
            // Only the value changed.
            std::size_t changed = 0;
            for (std::size_t i = 0; i < c.exif.size(); ++i)
                changed += (*d.metadata.exif)[i] != c.exif[i];
            // A SHORT value has two bytes, so more differences would mean that something beside it
            // was touched. Going from 6 to 1 in little-endian changes just one.
            EXPECT_LE(changed, 2u);
        } else {
            EXPECT_EQ(*d.metadata.exif, c.exif);
        }
    }
    // The byte order of the reset value follows the block.
    auto big = picture_io::exif_with_every_orientation_reset(exif_with(3, 6, true));
    // The value starts at byte 18: 8 of header, 2 of entry count, then 8 of tag, type and count.
    // Little-endian order would give 1, 0 here.
    EXPECT_EQ(big[18], 0);
    EXPECT_EQ(big[19], 1);
}

// Each block is measured on its own against the limit of 100: exactly 100 stays, 101 goes, and the
// two kept blocks may together exceed it. The resolution is no block and survives.
TEST(Metadata, BlocksOverTheLimitAreDroppedOneByOne) {
    raster::PictureMetadata m;
    m.icc = std::vector<std::uint8_t>(101);
    m.exif = std::vector<std::uint8_t>(100);
    m.xmp = std::vector<std::uint8_t>(100);
    m.iptc = std::vector<std::uint8_t>(102);
    m.resolution = 300;
    picture_io::take_metadata_within_limit(m, 100);
    EXPECT_FALSE(m.icc);
    EXPECT_TRUE(m.exif);
    EXPECT_TRUE(m.xmp);
    EXPECT_FALSE(m.iptc);
    EXPECT_EQ(m.resolution, 300);
}

TEST(Metadata, DecodeKeepsTheBlocksWithinMaxBlock) {
    const fs::path dir = scratch() / "metadata";
    fs::create_directories(dir);
    const fs::path icc = "/usr/share/color/icc/LStar-RGB.icc", f = dir / "m.jpg";
    ASSERT_EQ(run("convert -size 8x8 xc:red -profile " + q(icc) + " " + q(f)).status, 0);
    ASSERT_EQ(run("exiftool -q -overwrite_original -Artist=someone -XMP-dc:Title=t " + q(f)).status,
              0);
    const std::uint64_t icc_size = fs::file_size(icc);
    auto limits = raster::DecodeLimits::opening();
    // The limit equals the profile's size, so the profile is kept only if a block exactly at the
    // limit passes; one byte less, further down, must drop it.
    limits.max_block_bytes = icc_size;
    auto kept = decode_file(f, limits);
    ASSERT_TRUE(kept.ok());
    ASSERT_TRUE(kept->metadata.icc.has_value());
    EXPECT_EQ(*kept->metadata.icc, read_file(icc));
    EXPECT_TRUE(kept->metadata.exif.has_value());
    // exiftool pads its XMP packet beyond this small limit.
    EXPECT_FALSE(kept->metadata.xmp.has_value());
    // Without the small limit the XMP is there, which shows that the limit removed it above and
    // not a failure to read it.
    auto opened = decode_file(f);
    ASSERT_TRUE(opened.ok());
    ASSERT_TRUE(opened->metadata.xmp.has_value());
    EXPECT_NE(
        std::string(opened->metadata.xmp->begin(), opened->metadata.xmp->end()).find("<dc:title>"),
        std::string::npos);
    limits.max_block_bytes = icc_size - 1;
    auto dropped = decode_file(f, limits);
    // A block over the limit costs only that block; the picture itself still decodes.
    ASSERT_TRUE(dropped.ok());
    EXPECT_FALSE(dropped->metadata.icc.has_value());
    EXPECT_TRUE(dropped->metadata.exif.has_value());
}

}  // namespace
