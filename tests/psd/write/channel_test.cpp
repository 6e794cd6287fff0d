// Channel encoders against the format's golden rows and against our own decoder.
#include <cstdio>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "common/files.h"
#include "psd/reader.h"
#include "psd/writer_channel.h"
#include "psd/writer_sink.h"
#include "support/temp_folder.h"

namespace channel_test {

namespace {

using Row = std::vector<std::uint8_t>;

// Checks the channel encoders first against fixed bytes: PackBits rows, row length fields, the
// predictor, the choice of compression and the sample conversion. Whole channels are then written
// to a memory sink and decoded by the reader, which ties the encoders together. The last tests
// cover the sinks, where lengths are reserved as zeros and patched once the data behind them is
// written. There the memory sink's bytes serve as the reference for the file and replacement
// sinks.
Row rle(const Row& in) {
    Row out;
    psd::encode_psd_rle_row(in, out);
    return out;
}

TEST(PsdRle, GoldenRows) {
    struct Case {
        Row in, out;
    };
    Row r128(128, 'Z'), r129(129, 'Z');
    // A header byte is read as signed: n from 0 up means n + 1 literal bytes follow, and a
    // negative n means the next byte repeats 1 - n times. So 0xFE (-2) gives three A's and 0x81
    // (-127) gives 128 Z's, the longest run, which is why 129 Z's need a second packet. The
    // closing pair in ABCC stays within the literals.
    std::vector<Case> cases = {
        {{'A', 'A', 'A', 'B'}, {0xFE, 0x41, 0x00, 0x42}},
        {{'A', 'B', 'A', 'B'}, {0x03, 0x41, 0x42, 0x41, 0x42}},
        {{'A', 'B', 'C', 'C'}, {0x03, 0x41, 0x42, 0x43, 0x43}},
        {r128, {0x81, 'Z'}},
        {r129, {0x81, 'Z', 0x00, 'Z'}},
        {{}, {}},
        {{7}, {0x00, 7}},
    };
    for (const auto& c : cases) EXPECT_EQ(rle(c.in), c.out) << c.in.size();
}

// Decodes PackBits independently of the reader, to check the two agree with a third party.
Row unpack(const Row& in) {
    Row out;
    for (std::size_t i = 0; i < in.size();) {
        // The cast to a signed byte is what separates runs from literals: 0xFE becomes -2 and
        // yields 1 + 2 = 3 copies.
        int h = std::int8_t(in[i++]);
        if (h >= 0) {
            out.insert(out.end(), in.begin() + long(i), in.begin() + long(i) + h + 1);
            i += std::size_t(h) + 1;
        } else {
            // PackBits defines -128 as a header that produces nothing, so the encoder must not
            // emit it.
            EXPECT_NE(h, -128);
            out.insert(out.end(), std::size_t(1 - h), in[i++]);
        }
    }
    return out;
}

TEST(PsdRle, RandomRowsRoundTripWithinWorstCase) {
    std::mt19937 rng(5);
    for (int t = 0; t < 400; ++t) {
        Row in(rng() % 700);
        int alphabet = 1 + int(rng() % 4);
        // An alphabet of 1 gives one long run, 2 and 3 give many short runs, and 4 stands for the
        // full byte range, which is nearly all literals. Lengths from 0 to 699 include the empty
        // row and rows beyond the 128-byte packet limit.
        for (auto& b : in) b = std::uint8_t(rng() % unsigned(alphabet == 4 ? 256 : alphabet));
        Row out = rle(in);
        EXPECT_LE(out.size(), psd::psd_rle_worst_case(in.size()));
        EXPECT_EQ(unpack(out), in);
    }
}

TEST(PsdRle, RowLengthLimitInPsdOnly) {
    std::vector<std::uint8_t> table;
    EXPECT_TRUE(psd::psd_put_rle_row_length(table, 65535, false).ok());
    auto r = psd::psd_put_rle_row_length(table, 65536, false);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text, "an RLE row is too long for PSD");
    EXPECT_TRUE(psd::psd_put_rle_row_length(table, 70000, true).ok());
    // PSD lengths take two bytes and PSB lengths four: 65535 is FF FF and 70000 is 00 01 11 70.
    // The refused 65536 must have added nothing in between.
    EXPECT_EQ(table, (Row{0xFF, 0xFF, 0x00, 0x01, 0x11, 0x70}));
}

TEST(PsdPredict, GoldenRows) {
    // Each byte becomes its difference from the one before, modulo 256: 12 - 10 = 2, 11 - 12 = -1
    // = 0xFF, 200 - 11 = 189. The first byte is kept.
    Row a = {10, 12, 11, 200};
    psd::predict_psd_row(a, 1);
    EXPECT_EQ(a, (Row{10, 2, 0xFF, 189}));
    Row b = {0x01, 0x00, 0x00, 0xFF, 0x01, 0x00};  // 256, 255, 256
    // At two bytes the difference is taken on whole big-endian samples: 255 - 256 = 0xFFFF, then
    // 256 - 255 = 1.
    psd::predict_psd_row(b, 2);
    EXPECT_EQ(b, (Row{0x01, 0x00, 0xFF, 0xFF, 0x00, 0x01}));
    Row c = {0x3F, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00};  // 1.0f, 2.0f
    // The byte deltas run on across the plane borders: 0x80 - 0x40 = 0x40 where the second plane
    // begins, and 0x00 - 0x80 = 0x80 where the third does.
    psd::predict_psd_row(c, 4);
    // Planes: 3F 40 | 80 00 | 00 00 | 00 00, then byte deltas.
    EXPECT_EQ(c, (Row{0x3F, 0x01, 0x40, 0x80, 0x00, 0x00, 0x00, 0x00}));
}

TEST(PsdCompressionChoice, ByWidthDepthAndFormat) {
    using C = psd::PsdCompression;
    // PackBits needs one header per 128 literals, so a row of 65026 bytes can grow to 65026 + 509
    // = 65535, the most a two-byte length holds. One more byte tips PSD over to zip. At two bytes
    // a sample the border is 32513 pixels, and PSB with its four-byte lengths has no such border
    // there. Four-byte samples are zipped in both formats.
    struct Case {
        std::uint64_t w;
        unsigned bps;
        bool psb;
        C want;
    } cases[] = {
        {40000, 1, false, C::packbits},      {65026, 1, false, C::packbits},
        {65027, 1, false, C::zip_predicted}, {32513, 2, false, C::packbits},
        {32514, 2, false, C::zip_predicted}, {32514, 2, true, C::packbits},
        {1, 4, false, C::zip_predicted},     {1, 4, true, C::zip_predicted},
    };
    for (const auto& c : cases)
        EXPECT_EQ(psd::choose_psd_compression(c.w, c.bps, c.psb), c.want) << c.w << " " << c.bps;
}

TEST(PsdSamples, Conversion) {
    float v[] = {0.0f, 1.0f, 0.5f, -2.0f, 3.0f, 0.25f};
    std::uint8_t b1[6], b2[12], b4[24];
    psd::put_psd_samples(v, 1, b1);
    // Integer samples are clamped and then rounded: 0.5 gives 128, 0.25 gives 64.25 and so 64,
    // while -2 and 3 end at 0 and 255.
    EXPECT_EQ(Row(b1, b1 + 6), (Row{0, 255, 128, 0, 255, 64}));
    psd::put_psd_samples(v, 2, b2);
    EXPECT_EQ(b2[4], 0x80);
    EXPECT_EQ(b2[5], 0x00);  // 0.5 * 65535 + 0.5 = 32768
    EXPECT_EQ(b2[8], 0xFF);
    psd::put_psd_samples(v, 4, b4);
    EXPECT_EQ(Row(b4 + 12, b4 + 16), (Row{0xC0, 0x00, 0x00, 0x00}));  // -2 kept unclamped
}

// Every form and depth written by the encoder reads back through the reader's decoder.
TEST(PsdChannel, RoundTripThroughReader) {
    // The row of 33000 two-byte samples is 66000 bytes, too long for a PSD row length, so it
    // expects code 3 (zip with prediction) where the narrow one expects 1 (PackBits).
    struct Case {
        std::uint64_t w, h;
        unsigned bps;
        bool psb;
        std::uint16_t want_code;
    } cases[] = {
        {37, 11, 1, false, 1}, {37, 11, 2, false, 1},   {37, 11, 4, false, 3}, {37, 11, 1, true, 1},
        {300, 3, 2, true, 1},  {33000, 2, 2, false, 3}, {5, 300, 4, true, 3},
    };
    for (const auto& c : cases) {
        std::mt19937 rng(unsigned(c.w * 7 + c.h));
        std::vector<Row> plane(c.h, Row(c.w * c.bps));
        // About a third of the bytes are random and the others repeat in steps of nine, so a row
        // mixes runs with literals. The seed comes from the size, which makes a failure
        // repeatable.
        for (auto& row : plane)
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = (rng() % 3 == 0) ? std::uint8_t(rng()) : std::uint8_t(i / 9);
        psd::PsdMemorySink sink;
        auto len = psd::write_psd_channel(sink, c.w, c.h, c.bps, c.psb,
                                          [&](std::uint64_t r, std::span<std::uint8_t> out) {
                                              std::memcpy(out.data(), plane[r].data(), out.size());
                                          });
        ASSERT_TRUE(len.ok());
        const Row& bytes = sink.bytes();
        // The returned length counts the two-byte compression code as well, which is cut off below
        // because the decoder takes the code as an argument.
        ASSERT_EQ(*len, bytes.size());
        std::uint16_t code = std::uint16_t(bytes[0] << 8 | bytes[1]);
        EXPECT_EQ(code, c.want_code) << c.w;
        auto dec =
            psd::open_psd_channel(code, psd::Bytes(bytes).subspan(2), c.w, c.h, c.bps, c.psb);
        ASSERT_TRUE(dec.ok()) << dec.error().message;
        Row got(c.w * c.bps);
        for (std::uint64_t r = 0; r < c.h; ++r) {
            ASSERT_TRUE(dec->decode_row(got).ok()) << r;
            ASSERT_EQ(got, plane[r]) << "row " << r << " w " << c.w << " bps " << c.bps;
        }
    }
}

// With no width there is neither a row nor a table of row lengths after the code, although the
// height is 10.
TEST(PsdChannel, EmptyPlaneIsOnlyTheRawCode) {
    psd::PsdMemorySink sink;
    auto len = psd::write_psd_channel(sink, 0, 10, 1, false, [](std::uint64_t, auto) {
        ADD_FAILURE() << "no row of an empty plane is read";
    });
    ASSERT_TRUE(len.ok());
    EXPECT_EQ(*len, 2u);
    EXPECT_EQ(sink.bytes(), (Row{0, 0}));
}

TEST(PsdSink, FileAndMemoryGiveTheSameBytesWithPatches) {
    // Writes 200 length fields, eight bytes for even i and four for odd, each followed by up to
    // 19999 bytes. The lengths are patched only after the last chunk, so early patches reach far
    // back. The generator is seeded inside, so each sink receives the same calls.
    auto run = [](psd::PsdSink& s) {
        std::mt19937 rng(1);
        std::vector<std::uint64_t> fields;
        for (int i = 0; i < 200; ++i) {
            fields.push_back(*psd::psd_write_zeros(s, i % 2 == 0));
            Row chunk(rng() % 20000, std::uint8_t(i));
            ASSERT_TRUE(s.write(chunk).ok());
        }
        for (std::size_t i = 0; i < fields.size(); ++i)
            ASSERT_TRUE(psd::psd_write_section_length(s, s.pos(), fields[i], i % 2 == 0).ok());
    };
    psd::PsdMemorySink mem;
    run(mem);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    psd::PsdFileSink file(f);
    run(file);
    // Buffered bytes and patches have to reach the FILE before it is rewound and read.
    ASSERT_TRUE(file.flush().ok());
    EXPECT_EQ(file.pos(), mem.pos());
    Row back(file.pos());
    std::rewind(f);
    ASSERT_EQ(std::fread(back.data(), 1, back.size(), f), back.size());
    std::fclose(f);
    EXPECT_EQ(back, mem.bytes());
    // The first field is a PSB length covering everything after it.
    EXPECT_EQ(back[7], std::uint8_t(mem.pos() - 8));

    // The save's sink holds a megabyte at a time: its patches land in the bytes still held, in
    // the file, or across both. After a restart the file is written again from nothing.
    test_support::TempFolder dir("lumara-psd-sink");
    auto replacement =
        common::FileReplacement::begin(dir.path / "a.psd", common::ReplacementOptions{});
    ASSERT_TRUE(replacement.ok());
    psd::PsdReplacementSink saved(*replacement);
    // Three megabytes exceed what the sink holds, so part of them is already in the file when
    // restart is called. The final comparison fails if any of it survives.
    ASSERT_TRUE(saved.write(Row(3 << 20, 7)).ok());
    ASSERT_TRUE(saved.restart().ok());
    run(saved);
    ASSERT_TRUE(saved.flush().ok());
    EXPECT_FALSE(saved.file_failed());
    EXPECT_EQ(saved.pos(), mem.pos());
    // The data is read back under its final name, so the replacement must be committed first.
    ASSERT_TRUE(replacement->commit().ok());
    const std::string written = test_support::read_file(dir.path / "a.psd");
    EXPECT_EQ(Row(written.begin(), written.end()), mem.bytes());
}

TEST(PsdSink, SectionLengthLimitOfPsd) {
    psd::PsdMemorySink s;
    auto at = psd::psd_write_zeros(s, false);
    ASSERT_TRUE(at.ok());
    // The end position is only passed in, so no 4 GB need be written. The length counts from
    // behind the four-byte field: here it is 0x100000000, one more than 32 bits hold, and the next
    // call gives the largest that fits.
    auto r = psd::psd_write_section_length(s, 4 + 0x100000000ull, *at, false);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text, "a section is too large for PSD; save as PSB");
    ASSERT_TRUE(psd::psd_write_section_length(s, 4 + 0xFFFFFFFFull, *at, false).ok());
    EXPECT_EQ(s.bytes(), (Row{0xFF, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
}  // namespace channel_test
