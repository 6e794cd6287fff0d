/*
 * Checks EXIF parsing and orientation against answers worked out by hand. Tiff writes a block byte
 * by byte, ExifBlock::parse takes those bytes, read_ifd lists the entries, and ascii_value or
 * rational_value reads one entry's value. The order of the builder calls is the layout of the
 * block, so the offsets written into entries must match what is appended later. The picture tests
 * take another path: numbered gives the pixels distinct values, apply_exif_orientation moves them,
 * and at reads where they landed. The tests share no state.
 */
#include <gtest/gtest.h>

#include "raster/exif.h"

namespace exif_test {

using namespace raster;

namespace {

// A little builder of TIFF structures in either byte order.
struct Tiff {
    // Set before the constructor body runs, since u16 and u32 choose their byte order by it.
    bool le;
    std::vector<std::uint8_t> b;
    // Writes the eight-byte header: order mark, 42, and 8 as the offset of the first directory.
    // The next thing appended therefore is that directory, starting with its entry count.
    explicit Tiff(bool little) : le(little) {
        b = little ? std::vector<std::uint8_t>{'I', 'I'} : std::vector<std::uint8_t>{'M', 'M'};
        u16(42);
        u32(8);
    }
    void u16(std::uint32_t v) {
        if (le)
            b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
        else
            b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    }
    void u32(std::uint32_t v) {
        if (le)
            b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                               std::uint8_t(v >> 24)});
        else
            b.insert(b.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                               std::uint8_t(v)});
    }
    // Appends one 12-byte directory entry. Nothing is checked, so tests can write unknown types,
    // zero counts and offsets outside the block.
    void entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
               std::uint32_t value_field) {
        u16(tag);
        u16(type);
        u32(count);
        // In big-endian order a 32-bit 6 would be 00 00 00 06 and its first two bytes would read
        // as 0; written as a SHORT it is 00 06 00 00.
        if (type == 3 && count == 1) {  // a SHORT value sits in the first two bytes of the field
            u16(value_field);
            u16(0);
        } else {
            u32(value_field);
        }
    }
};

// Two samples per pixel: gray holds the pixel's index and the extra channel 1000 plus it. A 4 x 2
// picture has gray 0 to 7 and extra 1000 to 1007, so a pixel torn from its second sample shows. A
// zero side gives an empty buffer.
FlatPicture numbered(std::uint32_t w, std::uint32_t h) {
    FlatPicture p;
    p.width = w;
    p.height = h;
    p.mode = ColourMode::gray;
    p.extra_channels = 1;
    p.samples = SampleBuffer(SampleDepth::u16, std::size_t(w) * h * 2);
    for (std::uint32_t i = 0; i < w * h; ++i) {
        p.samples.u16()[2 * i] = std::uint16_t(i);
        p.samples.u16()[2 * i + 1] = std::uint16_t(1000 + i);
    }
    return p;
}

// The gray sample at column x, row y. The row length comes from the picture itself, so turned
// pictures are read by their new width.
std::uint16_t at(const FlatPicture& p, std::uint32_t x, std::uint32_t y) {
    return p.samples.u16()[2 * (y * p.width + x)];
}

}  // namespace

TEST(Exif, ParseRefusesShortAndForeignBlocks) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        // The mark and the 42 are judged before the length: three bytes fail as foreign, while six
        // bytes with a good start fail as short. The big-endian row reads 42, 0 as 0x2A00, not 42.
        const char* message;
    } cases[] = {
        {{'I'}, "not an EXIF block"},
        {{'I', 'I'}, "not an EXIF block"},
        {{'X', 'X', 42, 0, 8, 0, 0, 0}, "not an EXIF block"},
        {{'I', 'I', 42, 0, 0, 0}, "short EXIF block"},
        {{'M', 'M', 42, 0, 0, 0, 0, 8}, "not an EXIF block"},  // 42 written little-endian
        {{'I', 'I', 42}, "not an EXIF block"},
    };
    for (const auto& c : cases) {
        auto r = ExifBlock::parse(c.bytes);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().kind, PictureError::Kind::damaged);
    }
    // A bare header parses although its first directory, at 8, lies right at the end of the block.
    Tiff t(false);
    auto ok = ExifBlock::parse(t.b);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->first_ifd(), 8u);
    EXPECT_FALSE(ok->little_endian());
}

TEST(Exif, ReadIfdSkipsBadEntriesAndStopsAtATruncatedHead) {
    Tiff t(true);
    // The loop over entries has to end at the end of the bytes, not at this count. Skipped entries
    // must not shift the ones after them, which is why good and bad ones alternate.
    t.u16(5000);                          // claims far more than are there
    t.entry(0x100, 4, 1, 640);            // fine
    t.entry(0x101, 2, 1000, 0xFFFF0000);  // value runs past the block: skipped
    t.entry(0x102, 99, 1, 7);             // unknown type: skipped
    t.entry(0x103, 3, 1, 6);              // fine
    t.entry(0x104, 3, 0, 6);              // count 0: skipped
    t.entry(0x105, 4, 1, 9);              // fine
    t.u16(0x106);                         // a head cut short
    auto blk = ExifBlock::parse(t.b);
    ASSERT_TRUE(blk.ok());
    auto entries = blk->read_ifd(blk->first_ifd());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].tag, 0x100);
    // Past the header (8), the entry count (2) and the entry's own tag, type and count (2 + 2 +
    // 4), so 18.
    EXPECT_EQ(entries[0].value_pos, 8u + 2 + 8);
    EXPECT_EQ(blk->u32(entries[0].value_pos), 640u);
    EXPECT_EQ(entries[1].tag, 0x103);
    EXPECT_EQ(entries[2].tag, 0x105);
    // One byte is left here, too few for the two-byte entry count.
    EXPECT_TRUE(blk->read_ifd(t.b.size() - 1).empty());
    // This offset plus 2 wraps round to 0 in 64 bits, so a bounds check that adds first would let
    // it through.
    EXPECT_TRUE(blk->read_ifd(~0ULL - 1).empty());
}

TEST(Exif, AsciiValues) {
    Tiff t(true);
    t.u16(4);
    // First byte after four entries, 58. The values of entries 2 to 4 lie inside the 2000 bytes of
    // entry 1 but beyond its first 1024, so they do not disturb it.
    const std::uint32_t data = 8 + 2 + 4 * 12;
    t.entry(1, 2, 2000, data);       // count beyond 1024: the first 1024 bytes
    t.entry(2, 2, 8, data + 1100);   // text then zeros
    t.entry(3, 2, 6, data + 1200);   // spaces only
    t.entry(4, 2, 12, data + 1300);  // invalid UTF-8 and padding
    t.b.resize(data + 2100, 'a');
    t.b[data + 1500] = 'b';  // past 1024 bytes: not read
    const char text[] = "Canon\0\0\0";
    std::copy(text, text + 8, t.b.begin() + data + 1100);
    std::fill(t.b.begin() + data + 1200, t.b.begin() + data + 1206, ' ');
    // Blanks at both ends and the final zero are trimmed. 0xff becomes one U+FFFD, c3 a9 is valid
    // and stays, and the cut-off sequence e2 82 becomes a single U+FFFD for its two bytes.
    const std::uint8_t odd[] = {' ', '\t', 'x', 0xff, 'y', 0xc3, 0xa9, 0xe2, 0x82, ' ', ' ', 0};
    std::copy(odd, odd + 12, t.b.begin() + data + 1300);
    auto blk = ExifBlock::parse(t.b);
    ASSERT_TRUE(blk.ok());
    auto e = blk->read_ifd(8);
    ASSERT_EQ(e.size(), 4u);
    auto first = blk->ascii_value(e[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 1024u);
    EXPECT_EQ(blk->ascii_value(e[1]), "Canon");
    EXPECT_EQ(blk->ascii_value(e[2]), std::nullopt);
    EXPECT_EQ(blk->ascii_value(e[3]), "x\xEF\xBF\xBDy\xC3\xA9\xEF\xBF\xBD");
    // The same bytes that just read as text are refused once the type is not ASCII.
    ExifEntry not_ascii = e[1];
    not_ascii.type = 7;
    EXPECT_EQ(blk->ascii_value(not_ascii), std::nullopt);
}

TEST(Exif, RationalValues) {
    // Builds a one-entry block whose pairs follow directly at offset 22, and returns the value
    // read. If the entry is missing, -999 comes back, which matches no expected result, not even
    // the nullopt one.
    auto gps = [](std::vector<std::pair<std::uint32_t, std::uint32_t>> parts,
                  std::uint16_t type = 5) {
        Tiff t(false);
        t.u16(1);
        t.entry(2, type, std::uint32_t(parts.size()), 8 + 2 + 12);
        for (auto [n, d] : parts) {
            t.u32(n);
            t.u32(d);
        }
        auto blk = ExifBlock::parse(t.b).value();
        auto e = blk.read_ifd(8);
        EXPECT_EQ(e.size(), 1u);
        return e.empty() ? std::optional<double>(-999.0) : blk.rational_value(e[0]);
    };
    // Three parts add up as degrees, minutes and seconds: 51 + 30/60 + 0/3600. A zero denominator
    // in the seconds drops that part, but in the first part it voids the value.
    EXPECT_EQ(gps({{51, 1}, {30, 1}, {0, 1}}), 51.5);
    EXPECT_EQ(gps({{51, 1}, {30, 1}, {7, 0}}), 51.5);
    EXPECT_EQ(gps({{51, 0}, {30, 1}, {0, 1}}), std::nullopt);
    EXPECT_EQ(gps({{3, 2}}), 1.5);
    // Type 10 is signed, so the stored 4294967293 has to read as -3.
    EXPECT_EQ(gps({{std::uint32_t(-3), 2}}, 10), -1.5);
    EXPECT_EQ(gps({{1, 1}, {30, 1}, {36, 1}}), 1.0 + 0.5 + 0.01);
}

TEST(Exif, EachOrientationPutsTheTopCornersWhereItsNameSays) {
    // A 4 x 2 picture: where its top-left and top-right pixels land, read off each orientation's
    // meaning (2 mirror, 3 half turn, 4 flip, 5 transpose, 6 quarter turn clockwise, 7 transverse,
    // 8 quarter turn counter-clockwise).
    struct Case {
        std::uint32_t v, w, h;
        std::uint32_t left_x, left_y, right_x, right_y;
    };
    const Case cases[] = {
        {2, 4, 2, 3, 0, 0, 0}, {3, 4, 2, 3, 1, 0, 1}, {4, 4, 2, 0, 1, 3, 1}, {5, 2, 4, 0, 0, 0, 3},
        {6, 2, 4, 1, 0, 1, 3}, {7, 2, 4, 1, 3, 1, 0}, {8, 2, 4, 0, 3, 0, 0},
    };
    FlatPicture src = numbered(4, 2);
    for (const Case& c : cases) {
        FlatPicture r = apply_exif_orientation(src, c.v);
        // The size must hold before at is used, since a wrong width would make it read another
        // pixel. For 6, source (3, 0) lands at (1, 3) in a 2 x 4 result.
        ASSERT_EQ(r.width, c.w) << c.v;
        ASSERT_EQ(r.height, c.h) << c.v;
        EXPECT_EQ(at(r, c.left_x, c.left_y), at(src, 0, 0)) << c.v;
        EXPECT_EQ(at(r, c.right_x, c.right_y), at(src, 3, 0)) << c.v;
    }
}

TEST(Exif, OrientationMovesWholePixels) {
    FlatPicture src = numbered(4, 2);
    FlatPicture six = apply_exif_orientation(src, 6);
    EXPECT_EQ(six.width, 2u);
    EXPECT_EQ(six.height, 4u);
    EXPECT_EQ(at(six, 1, 0), at(src, 0, 0));  // top-right of the result is the source's top-left
    // The turns compose: 6 four times is the identity, 6 twice is 3, three times is 8.
    FlatPicture r = src;
    for (int i = 0; i < 4; ++i) r = apply_exif_orientation(std::move(r), 6);
    // Comparing samples says nothing about width and height, so sizes are checked separately.
    EXPECT_EQ(r.samples, src.samples);
    EXPECT_EQ(apply_exif_orientation(apply_exif_orientation(src, 6), 6).samples,
              apply_exif_orientation(src, 3).samples);
    FlatPicture r8 =
        apply_exif_orientation(apply_exif_orientation(apply_exif_orientation(src, 6), 6), 6);
    FlatPicture e8 = apply_exif_orientation(src, 8);
    EXPECT_EQ(r8.samples, e8.samples);
    EXPECT_EQ(e8.width, 2u);
    // Mirrors undo themselves; 5 is the transpose; 7 is the transpose of the half turn.
    for (std::uint32_t v : {2u, 4u, 5u, 7u})
        EXPECT_EQ(apply_exif_orientation(apply_exif_orientation(src, v), v).samples, src.samples)
            << v;
    FlatPicture five = apply_exif_orientation(src, 5);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(at(five, y, x), at(src, x, y));
            // The result is 2 wide and the source 4, hence the different row steps.
            EXPECT_EQ(five.samples.u16()[2 * (x * 2 + y) + 1],
                      src.samples.u16()[2 * (y * 4 + x) + 1]);  // alpha goes along
        }
    EXPECT_EQ(apply_exif_orientation(src, 7).samples,
              apply_exif_orientation(apply_exif_orientation(src, 3), 5).samples);
    // 1 is upright; 0 and 9 lie outside 1 to 8 and leave the picture alone too.
    for (std::uint32_t v : {0u, 1u, 9u})
        EXPECT_EQ(apply_exif_orientation(src, v).samples, src.samples);
    // The sides swap even when there are no samples to move.
    FlatPicture empty = numbered(0, 3);
    FlatPicture e = apply_exif_orientation(empty, 6);
    EXPECT_EQ(e.width, 3u);
    EXPECT_EQ(e.height, 0u);
}

TEST(Exif, OrientationResetTouchesOnlyTheValue) {
    Tiff t(false);
    t.u16(2);
    t.entry(0x0112, 3, 1, 6);
    t.entry(0x0110, 2, 4, 0x41424300);
    t.u32(0);
    std::vector<std::uint8_t> with_header = {'E', 'x', 'i', 'f', 0, 0};
    with_header.insert(with_header.end(), t.b.begin(), t.b.end());
    for (const auto* block : {&t.b, &with_header}) {
        auto out = exif_with_orientation_reset(*block);
        ASSERT_EQ(out.size(), block->size());
        // The value sits at 18 in the bare block and at 24 behind the six-byte prefix. Big-endian
        // 6 is 00 06, so it becomes 00 01.
        const std::size_t pos = (block == &with_header ? 6 : 0) + 8 + 2 + 8;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (i == pos)
                EXPECT_EQ(out[i], 0);
            else if (i == pos + 1)
                EXPECT_EQ(out[i], 1);
            else
                EXPECT_EQ(out[i], (*block)[i]) << i;
        }
        // The caller's block keeps its 6; the change is in the returned bytes.
        EXPECT_EQ((*block)[pos + 1], 6);
    }
    // A 6 under another tag must stay, and a block that does not parse comes back as it was.
    Tiff none(true);
    none.u16(1);
    none.entry(0x0110, 3, 1, 6);
    EXPECT_EQ(exif_with_orientation_reset(none.b), none.b);
    const std::vector<std::uint8_t> junk = {'E', 'x', 'i', 'f', 0, 0, 'Z'};
    EXPECT_EQ(exif_with_orientation_reset(junk), junk);
}

}  // namespace exif_test
