// Plane decoding and the merged image.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>

#include "psd/reader.h"
#include "psd_builder.h"

namespace channel_test {

using namespace psd_test;

namespace {

// Gives the first failure, whether it comes from opening the plane or from one of its rows, and an
// empty string when all h rows decode. Callers therefore need not know at which stage a payload is
// refused.
std::string decode_error(std::uint16_t code, const Bytes& payload, std::uint64_t w, std::uint64_t h,
                         unsigned bps, bool psb = false) {
    auto d = psd::open_psd_channel(code, payload, w, h, bps, psb);
    if (!d.ok()) return d.error().message;
    // Allocated only once the plane has opened: the oversized case below asks for rows of 2^40
    // bytes and has to be refused before this line.
    Bytes row(w * bps);
    for (std::uint64_t y = 0; y < h; ++y) {
        auto s = d->decode_row(row);
        if (!s.ok()) return s.error().message;
    }
    return "";
}

// The counterpart for payloads that should decode in full: the rows are joined in order, so the
// result is w × h × bps bytes without padding.
Bytes rows(std::uint16_t code, const Bytes& payload, std::uint64_t w, std::uint64_t h, unsigned bps,
           bool psb = false) {
    auto d = psd::open_psd_channel(code, payload, w, h, bps, psb);
    EXPECT_TRUE(d.ok());
    Bytes out, row(w * bps);
    for (std::uint64_t y = 0; y < h; ++y) {
        auto s = d->decode_row(row);
        EXPECT_TRUE(s.ok()) << s.error().message;
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

Bytes zlib(const Bytes& raw) {
    // n goes in as the room available, the worst case for this input, and comes back as the bytes
    // written. The resize then drops the unused tail.
    uLongf n = compressBound(uLong(raw.size()));
    Bytes out(n);
    compress(out.data(), &n, raw.data(), uLong(raw.size()));
    out.resize(n);
    return out;
}

}  // namespace

TEST(PsdPackBits, RowsUnpackAndDamagedRowsFail) {
    // Puts the row table in front of the packed bytes: a single big-endian two-byte length, as the
    // plane has one row.
    auto one_row = [](const Bytes& packed) {
        Bytes p{std::uint8_t(packed.size() >> 8), std::uint8_t(packed.size())};
        p.insert(p.end(), packed.begin(), packed.end());
        return p;
    };
    // A count byte of 3 means 3 + 1 = 4 literal bytes.
    EXPECT_EQ(rows(1, one_row({3, 10, 11, 12, 13}), 4, 1, 1), (Bytes{10, 11, 12, 13}));
    // 0xFD is -3 as a signed byte, which repeats the next byte 1 + 3 = 4 times.
    EXPECT_EQ(rows(1, one_row({0xFD, 7}), 4, 1, 1), (Bytes{7, 7, 7, 7}));
    // 0x80 does nothing in PackBits and must use up no data byte, or the run after it would be
    // misread.
    EXPECT_EQ(rows(1, one_row({0x80, 0xFD, 7}), 4, 1, 1), (Bytes{7, 7, 7, 7}));
    struct Case {
        Bytes payload;
        const char* message;
    };
    // For a row of 4: 0xFC repeats 5 times; 5 promises 6 literals where 2 follow; 0xFD lacks its
    // value; {1, 2, 3} ends after 2 samples; a length of 9 has 1 byte behind it; and one byte is
    // only half a table entry.
    const std::vector<Case> cases = {
        {one_row({0xFC, 7}), "RLE row too long"}, {one_row({5, 10, 11}), "short RLE literal"},
        {one_row({0xFD}), "short RLE run"},       {one_row({1, 2, 3}), "short RLE row"},
        {Bytes{0, 9, 0xFD}, "short RLE data"},    {Bytes{0}, "short RLE table"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_error(1, c.payload, 4, 1, 1), c.message);
    // Extra packed bytes inside a row's length are passed over.
    Bytes two{0, 4, 0, 2, 0xFD, 1, 9, 9, 0xFD, 2};
    // The run fills row 0 from 2 of its 4 bytes. Row 1 must start at the table's offset 4 and not
    // where unpacking stopped, or the 9s would be read as a count.
    EXPECT_EQ(rows(1, two, 4, 2, 1), (Bytes{1, 1, 1, 1, 2, 2, 2, 2}));
    // PSB tables have four-byte entries.
    Bytes psb{0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0xFD, 1, 0xFD, 2, 0xFD, 3};
    // Three entries take 12 bytes, so the packed rows begin at byte 12.
    EXPECT_EQ(rows(1, psb, 4, 3, 1, true), (Bytes{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
}

TEST(PsdPlanes, RawZipAndPrediction) {
    EXPECT_EQ(decode_error(0, Bytes(7, 0), 4, 2, 1), "short raw channel");
    EXPECT_EQ(decode_error(4, {}, 4, 2, 1), "unknown channel compression");
    // 2^40 × 2^30 = 2^70 wraps to 0 in 64 bits, which the empty payload would satisfy, so the size
    // has to be refused before it is multiplied out.
    EXPECT_EQ(decode_error(0, {}, std::uint64_t(1) << 40, std::uint64_t(1) << 30, 1),
              "channel too large");
    const Bytes four(4, 1);
    auto d = psd::open_psd_channel(0, four, 4, 1, 1, false);
    Bytes row(4);
    // A decoder moves on by one row per call, so the second call on this one-row plane has nothing
    // left to read.
    ASSERT_TRUE(d->decode_row(row).ok());
    EXPECT_EQ(d->decode_row(row).error().message, "read past the last row");
    auto small = psd::open_psd_channel(0, four, 4, 1, 1, false);
    Bytes short_row(3);
    EXPECT_EQ(small->decode_row(short_row).error().message, "row buffer too small");

    Bytes raw(300);
    // The step of 7 makes the rows differ: row 1 starts at 700 mod 256 = 188, so a shifted or
    // repeated row is noticed.
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = std::uint8_t(i * 7);
    EXPECT_EQ(rows(2, zlib(raw), 100, 3, 1), raw);
    Bytes cut = zlib(raw);
    cut.resize(cut.size() / 2);
    EXPECT_EQ(decode_error(2, cut, 100, 3, 1), "broken zip channel data");
    // The low four bits of 0x33 name compression method 3, while a zlib stream needs 8, so this
    // fails at its header.
    Bytes garbage(50, 0x33);
    EXPECT_EQ(decode_error(2, garbage, 10, 1, 1), "broken zip channel data");

    // 8-bit: running sums; 16-bit: sums of samples; 32-bit: byte sums, then the byte planes.
    EXPECT_EQ(rows(3, zlib({5, 1, 255}), 3, 1, 1), (Bytes{5, 6, 5}));
    // Sums are big-endian and carry across both bytes: 0x0010, 0x0011, then adding 0xFFFF wraps
    // back to 0x0010.
    EXPECT_EQ(rows(3, zlib({0x00, 0x10, 0x00, 0x01, 0xFF, 0xFF}), 3, 1, 2),
              (Bytes{0x00, 0x10, 0x00, 0x11, 0x00, 0x10}));
    EXPECT_EQ(rows(3, zlib({0x3F, 0x01, 0x00, 0x00}), 1, 1, 4), (Bytes{0x3F, 0x40, 0x40, 0x40}));
    // Two floats 1.0 (3F 80 00 00) and 2.0 (40 00 00 00): planes 3F 40 | 80 00 | 00 00 | 00 00,
    // stored as differences of the whole row.
    Bytes planes{0x3F, 0x40, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00};
    Bytes diffs(planes.size());
    // The differences run across plane borders and wrap modulo 256: 0x3F is kept, 0x40 - 0x3F =
    // 0x01, 0x80 - 0x40 = 0x40, 0x00 - 0x80 = 0x80.
    diffs[0] = planes[0];
    for (std::size_t i = 1; i < planes.size(); ++i)
        diffs[i] = std::uint8_t(planes[i] - planes[i - 1]);
    EXPECT_EQ(rows(3, zlib(diffs), 2, 1, 4), (Bytes{0x3F, 0x80, 0, 0, 0x40, 0, 0, 0}));
}

TEST(PsdMergedImage, ChannelsAndTransparency) {
    auto merged = [](File f) {
        Bytes b = build(f);
        auto file = psd::read_psd_header(b, raster::DecodeLimits::opening());
        EXPECT_TRUE(file.ok()) << file.error().message;
        return psd::read_psd_merged_image(*file, 1 << 20);
    };
    File rgba;
    rgba.channels = 4;
    rgba.merged_alpha = true;
    rgba.layers.push_back(rgba_layer("a", 0, 0, 1, 1, 1, 1, 1, 1));
    EXPECT_EQ(merged(rgba)->extra_channels, 1);
    // While the file has layers, merged_alpha decides whether the fourth channel is reported as an
    // extra one.
    rgba.merged_alpha = false;
    EXPECT_EQ(merged(rgba)->extra_channels, 0);
    // Without layers the fourth channel is reported although merged_alpha is still false.
    rgba.layers.clear();
    EXPECT_EQ(merged(rgba)->extra_channels, 1);
    File two;
    two.channels = 2;
    EXPECT_EQ(merged(two).error().message, "the merged image lacks colour channels");
    File duotone;
    duotone.channels = 1;
    // Mode 8 is duotone. Its single channel is read as gray, so one channel is enough here.
    duotone.mode = 8;
    EXPECT_EQ(merged(duotone)->mode, raster::ColourMode::gray);
    File missing;
    // One byte cannot hold the two-byte compression code, which is told apart from a code followed
    // by too little data.
    missing.image_data = {0};
    EXPECT_EQ(merged(missing).error().message, "the merged image is missing");
    File short_table;
    short_table.image_data = {0, 1, 0, 2, 0, 2, 0, 2, 0, 2};  // 2 rows x 3 channels need 6 entries
    EXPECT_EQ(merged(short_table).error().message, "short RLE table");
    File raw_short;
    raw_short.image_data = {0, 0, 1, 2, 3};
    EXPECT_EQ(merged(raw_short).error().message, "short raw channel");
    File too_big;
    too_big.width = too_big.height = 1000;
    const Bytes big_bytes = build(too_big);
    // The header passes under the opening limits; the 1000 bytes given to the image read are what
    // the picture exceeds.
    auto f = psd::read_psd_header(big_bytes, raster::DecodeLimits::opening());
    EXPECT_EQ(psd::read_psd_merged_image(*f, 1000).error(),
              psd::ReadError::limit("decoded pixels exceed the memory limit"));
}

TEST(PsdMergedImage, EveryCompressionGivesTheSameSamples) {
    // 3 x 2 RGB at 16 bits: every sample distinct.
    const unsigned w = 3, h = 2, ch = 3;
    std::vector<std::uint16_t> planes(w * h * ch);
    // The values run 7, 1007, up to 17007, so they fit 16 bits and a swapped byte or channel
    // cannot go unnoticed.
    for (std::size_t i = 0; i < planes.size(); ++i) planes[i] = std::uint16_t(1000 * i + 7);
    Bytes raw;
    for (auto v : planes) {
        raw.push_back(std::uint8_t(v >> 8));
        raw.push_back(std::uint8_t(v));
    }
    File f;
    f.width = w;
    f.height = h;
    f.depth = 16;
    f.has_layer_section = false;
    std::vector<Bytes> sections;
    Bytes r0{0, 0};
    r0.insert(r0.end(), raw.begin(), raw.end());
    sections.push_back(r0);
    Bytes z{0, 2};
    // All three channels go into a single zlib stream, one plane after another.
    Bytes zz = zlib(raw);
    z.insert(z.end(), zz.begin(), zz.end());
    sections.push_back(z);
    // PackBits: every row one literal of 6 bytes.
    Out rle;
    rle.u16(1);
    // The lengths of all 6 rows, across the three channels, come before any packed row. Each is 7:
    // a count byte and 3 samples × 2 bytes.
    for (unsigned i = 0; i < h * ch; ++i) rle.u16(7);
    for (unsigned i = 0; i < h * ch; ++i) {
        rle.u8(5);
        rle.b.insert(rle.b.end(), raw.begin() + i * 6, raw.begin() + i * 6 + 6);
    }
    sections.push_back(rle.b);
    for (const Bytes& s : sections) {
        f.image_data = s;
        const Bytes bytes = build(f);
        auto file = psd::read_psd_header(bytes, raster::DecodeLimits::opening());
        ASSERT_TRUE(file.ok());
        auto pic = psd::read_psd_merged_image(*file, 1 << 20);
        ASSERT_TRUE(pic.ok()) << pic.error().message;
        // The file stores whole planes and the picture interleaves them. For c = 1, p = 2, sample
        // 7 of the picture is planes[8] = 8007.
        for (unsigned c = 0; c < ch; ++c)
            for (unsigned p = 0; p < w * h; ++p)
                EXPECT_EQ(pic->samples.u16()[p * ch + c], planes[c * w * h + p]);
    }
}

TEST(PsdMergedImage, FloatsWithNaNReadAsZero) {
    File f;
    f.width = 2;
    f.height = 1;
    f.channels = 1;
    f.mode = 1;
    f.depth = 32;
    f.has_layer_section = false;
    Out o;
    o.u16(0);
    o.f32(0.25f);
    // A quiet NaN given by its bits. It has to come back as 0, since NaN equals nothing and the
    // comparison below would fail.
    o.u32(0x7FC00000u);
    f.image_data = o.b;
    const Bytes bytes = build(f);
    auto file = psd::read_psd_header(bytes, raster::DecodeLimits::opening());
    auto pic = psd::read_psd_merged_image(*file, 1 << 20);
    ASSERT_TRUE(pic.ok());
    EXPECT_EQ(pic->samples.f32(), (std::vector<float>{0.25f, 0.0f}));
}

TEST(PsdPlanes, StartingPastTheEndOfAShortPlaneFails) {
    // A band of a damaged plane may start where the plane's data would be, beyond the bytes the
    // file holds: its first row fails as the row-by-row read fails there, and reads nothing.
    struct Case {
        std::uint16_t code;
        Bytes payload;  // four rows of four samples promised
        const char* message;
    };
    const std::vector<Case> cases = {
        {0, {1, 2, 3, 4, 5}, "short raw channel"},
        {1, {0, 2, 0, 2, 0, 2, 0, 2, 0xFD, 7}, "short RLE data"},
    };
    for (const Case& c : cases) {
        auto d = psd::open_psd_channel(c.code, c.payload, 4, 4, 1, false);
        // Opening succeeds although bytes are lacking; the shortage is reported by the row that
        // meets it.
        ASSERT_TRUE(d.ok()) << c.code;
        ASSERT_TRUE(d->can_seek());
        const std::uint64_t row3[] = {3};
        // Raw row 3 would start at byte 12 of a 5-byte payload. The PackBits row starts after
        // three rows of 2 bytes, at offset 6 in packed data of only 2 bytes. Neither position may
        // be read from.
        d->seek(3, d->row_positions(row3)[0]);
        Bytes row(4);
        auto s = d->decode_row(row);
        ASSERT_FALSE(s.ok()) << c.code;
        EXPECT_EQ(s.error().message, c.message) << c.code;
    }
}

}  // namespace channel_test
