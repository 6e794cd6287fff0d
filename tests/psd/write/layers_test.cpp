// Layer information written by us and read back by our reader: records, blocks and channels.
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "psd/reader.h"
#include "psd/writer_layers.h"

namespace layers_test {

namespace {

using Row = std::vector<std::uint8_t>;

// The writer's callback and the read-back check both call this, so the pixels need no stored copy.
// x / 3 gives runs of three equal samples: layer 1, channel -2, row 0 starts 52, 52, 52, 57. id +
// 5 keeps the negative channel ids above zero before the unsigned cast.
std::uint8_t sample(std::size_t index, std::int16_t id, std::uint64_t r, std::uint64_t x) {
    return std::uint8_t(index * 31 + unsigned(id + 5) * 7 + r * 3 + (x / 3) * 5);
}

// The tests index these by position. File order puts a group's end marker before its members and
// the opening record last.
std::vector<psd::PsdLayerRecord> sample_records() {
    std::vector<psd::PsdLayerRecord> recs(4);
    recs[0].name = "</Layer group>";
    recs[0].section = psd::PsdSection::group_end;
    recs[0].visible = false;

    recs[1].name = "Épée è";
    recs[1].has_pixel_data = true;
    // Top, left, bottom, right: 20 rows of 35 samples, starting above the canvas.
    recs[1].rect = {-3, 5, 17, 40};
    recs[1].layer_id = 77;
    recs[1].opacity = 128;
    recs[1].fill_opacity = 40;
    recs[1].blend = {'m', 'u', 'l', ' '};
    recs[1].mask = psd::PsdWriteMask{{0, 0, 9, 12}, 255, true};
    // This name block and the lsdk one below must not come back as given: the writer makes its own
    // luni, and the key list in the test allows just one and no lsdk.
    recs[1].blocks.push_back({{'l', 'u', 'n', 'i'}, {0, 0, 0, 1, 0, 'x'}});
    recs[1].blocks.push_back({{'l', 's', 'd', 'k'}, {0, 0, 0, 1}});
    // Three bytes, an odd length, so the block needs padding.
    recs[1].blocks.push_back({{'q', 'v', 'l', 'x'}, {'{', '}', '!'}});
    recs[1].blocks.push_back({{'L', 'M', 's', 'k'}, {1, 2, 3, 4}});

    recs[2].name = "clipped";
    recs[2].has_pixel_data = true;
    // A single row of 298 samples. At two bytes a sample no neighbouring bytes are equal, so the
    // row needs literals beyond PackBits' 128-byte limit.
    recs[2].rect = {2, 2, 3, 300};
    recs[2].clipping = 1;

    recs[3].name = "Group";
    recs[3].section = psd::PsdSection::open_group;
    recs[3].blend = {'p', 'a', 's', 's'};
    return recs;
}

// Channel data in read is used as spans, so the bytes it was parsed from stay beside it.
struct Written {
    Row bytes;
    psd::LayerRecords read;
};

Written write_and_read(const std::vector<psd::PsdLayerRecord>& recs, unsigned bps, bool psb) {
    psd::PsdMemorySink sink;
    Row lead = {9, 9, 9};  // the section need not start at 0
    EXPECT_TRUE(sink.write(lead).ok());
    auto st = psd::write_psd_layer_section(
        sink, recs,
        [&](std::size_t i, std::int16_t id, std::uint64_t r, std::span<std::uint8_t> row) {
            // b / bps is the sample, b % bps the byte within it. The XOR makes a sample's bytes
            // differ, so a swapped byte order shows.
            for (std::size_t b = 0; b < row.size(); ++b)
                row[b] = sample(i, id, r, b / bps) ^ std::uint8_t(b % bps);
        },
        3, bps, psb);
    // EXPECT rather than ASSERT, which returns no value and so cannot be used in this function.
    EXPECT_TRUE(st.ok());
    Written w;
    // Without the lead, the caller's multiple-of-4 check counts from the section's own start.
    w.bytes.assign(sink.bytes().begin() + 3, sink.bytes().end());
    psd::PsdHeader hd;
    hd.width = 400;
    hd.height = 400;
    hd.depth = std::uint16_t(bps * 8);
    hd.mode = 3;
    hd.psb = psb;
    auto read = psd::read_psd_layer_records(w.bytes, hd, raster::DecodeLimits::opening());
    EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().message);
    // After a failed read the list stays empty, and the caller's ASSERT on the layer count stops
    // before any indexing.
    if (read.ok()) w.read = std::move(*read);
    return w;
}

TEST(PsdLayerSection, RoundTripThroughReader) {
    const auto recs = sample_records();
    for (unsigned bps : {1u, 2u, 4u})
        for (bool psb : {false, true}) {
            SCOPED_TRACE(testing::Message() << "bps " << bps << " psb " << psb);
            Written w = write_and_read(recs, bps, psb);
            EXPECT_EQ(w.bytes.size() % 4, 0u);
            ASSERT_EQ(w.read.layers.size(), recs.size());
            EXPECT_TRUE(w.read.merged_alpha);
            const auto& L = w.read.layers;
            // 0x18 is set on the two records without pixel data; the hidden one adds 0x02.
            EXPECT_EQ(L[0].flags, 0x1A);
            EXPECT_EQ(L[3].flags, 0x18);
            EXPECT_EQ(L[1].flags, 0);
            EXPECT_EQ(L[1].name, "Épée è");
            EXPECT_EQ(L[1].opacity, 128);
            EXPECT_EQ(L[1].blend, psd::key_of("mul "));
            EXPECT_TRUE(L[2].clipping);
            ASSERT_TRUE(L[1].mask.has_value());
            EXPECT_EQ(L[1].mask->bottom, 9);
            EXPECT_EQ(L[1].mask->right, 12);
            EXPECT_EQ(L[1].mask->default_colour, 255);
            // The mask's third field, true, comes back as bit 0x02.
            EXPECT_EQ(L[1].mask->flags, 2);
            std::vector<std::string> keys;
            for (const auto& b : L[1].blocks) keys.emplace_back(b.key.data(), 4);
            // luni, lyid and iOpa are made from the record's name, id and fill opacity; the kept
            // blocks follow in their given order.
            EXPECT_EQ(keys, (std::vector<std::string>{"luni", "lyid", "iOpa", "qvlx", "LMsk"}));
            EXPECT_EQ(L[1].block(psd::key_of("iOpa"))->data[0], 40);
            const auto* qv = L[1].block(psd::key_of("qvlx"));
            ASSERT_NE(qv, nullptr);
            EXPECT_EQ(Row(qv->data.begin(), qv->data.begin() + 3), (Row{'{', '}', '!'}));
            EXPECT_EQ(L[1].block(psd::key_of("LMsk"))->data.size(), 4u);
            const auto* lsct = L[3].block(psd::key_of("lsct"));
            ASSERT_NE(lsct, nullptr);
            // A group's opening record holds type, signature and blend key, four bytes each; the
            // end marker holds the type alone.
            EXPECT_EQ(lsct->data.size(), 12u);
            EXPECT_EQ(L[0].block(psd::key_of("lsct"))->data.size(), 4u);

            for (std::size_t i = 0; i < recs.size(); ++i) {
                // Transparency and three colours, plus channel -2 where there is a mask.
                ASSERT_EQ(L[i].channels.size(), recs[i].mask ? 5u : 4u);
                for (const auto& ch : L[i].channels) {
                    // The mask channel has its own size: for record 1 it is 12 x 9, while the
                    // other channels are 35 x 20.
                    psd::PsdWriteRect r = ch.id == -2              ? recs[i].mask->rect
                                          : recs[i].has_pixel_data ? recs[i].rect
                                                                   : psd::PsdWriteRect{};
                    std::uint16_t code = std::uint16_t(ch.data[0] << 8 | ch.data[1]);
                    if (r.width() == 0 || r.height() == 0) {
                        // An empty channel is its two-byte compression code and nothing more.
                        EXPECT_EQ(ch.length, 2u);
                        continue;
                    }
                    // 3 is ZIP with prediction, used for 32-bit samples; 1 is PackBits.
                    EXPECT_EQ(code, bps == 4 ? 3 : 1);
                    auto dec = psd::open_psd_channel(code, ch.data.subspan(2), r.width(),
                                                     r.height(), bps, psb);
                    ASSERT_TRUE(dec.ok());
                    Row got(r.width() * bps);
                    // The decoder moves on a row per call, so rows must be read in order from 0.
                    for (std::uint64_t y = 0; y < r.height(); ++y) {
                        ASSERT_TRUE(dec->decode_row(got).ok());
                        for (std::size_t b = 0; b < got.size(); ++b)
                            ASSERT_EQ(got[b], sample(i, ch.id, y, b / bps) ^ std::uint8_t(b % bps))
                                << "layer " << i << " channel " << ch.id << " row " << y;
                    }
                }
            }
        }
}

TEST(PsdWriteLayerRecords, NameFieldAndBlockLengths) {
    psd::PsdLayerRecord rec;
    rec.name = std::string(300, 'n');
    Row out;
    psd::write_psd_layer_records(out, {rec}, {{0, 0, 0, 0}}, 3, false);
    // count 2, rect 16, channels 2 + 4 × 6, blend 12, extra length 4, mask 4, ranges 4 + 32.
    const std::size_t name_at = 2 + 16 + 2 + 4 * 6 + 12 + 4 + 4 + 4 + 32;
    // name_at is 100. The 300-character name is cut to 255, and with its length byte fills 256
    // bytes, already a multiple of 4, so luni follows directly.
    EXPECT_EQ(out[name_at], 255);
    EXPECT_EQ(std::memcmp(out.data() + name_at + 256, "8BIMluni", 8), 0);

    Row psb_block, psd_block;
    // Layr takes an eight-byte length in PSB, and that length counts the padding: three bytes
    // become 4.
    psd::put_psd_layer_block(psb_block, {'L', 'a', 'y', 'r'}, Row{1, 2, 3}, true);
    EXPECT_EQ(psb_block,
              (Row{'8', 'B', 'I', 'M', 'L', 'a', 'y', 'r', 0, 0, 0, 0, 0, 0, 0, 4, 1, 2, 3, 0}));
    // luni keeps a four-byte length even with the PSB flag set; its one byte is padded to 2.
    psd::put_psd_layer_block(psd_block, {'l', 'u', 'n', 'i'}, Row{1}, true);
    EXPECT_EQ(psd_block, (Row{'8', 'B', 'I', 'M', 'l', 'u', 'n', 'i', 0, 0, 0, 2, 1, 0}));
}

// The "luni" name is the name's UTF-16 units and nothing after them: a zero unit at the end
// is shown by other readers as part of the name ("Background\0").
TEST(PsdWriteLayerRecords, UnicodeNameBlockHoldsTheUnitsWithoutATerminator) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> units;  // UTF-16, worked out by hand
    } cases[] = {
        {"Background", {'B', 'a', 'c', 'k', 'g', 'r', 'o', 'u', 'n', 'd'}},
        {"Layer 2", {'L', 'a', 'y', 'e', 'r', ' ', '2'}},
        {"H\xC3\xA9", {0x48, 0xE9}},
        {"\xF0\x9F\x98\x80!", {0xD83D, 0xDE00, '!'}},  // a surrogate pair
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        psd::PsdLayerRecord rec;
        rec.name = c.name;
        Row out;
        psd::write_psd_layer_records(out, {rec}, {{0, 0, 0, 0}}, 3, false);
        Row want{'8', 'B', 'I', 'M', 'l', 'u', 'n', 'i'};
        const std::size_t body = 4 + 2 * c.units.size();  // even: never padded
        // Block length, then unit count, both big-endian: "Layer 2" has 7 units, so 18 and 7.
        for (int k = 3; k >= 0; --k) want.push_back(std::uint8_t(body >> (8 * k)));
        for (int k = 3; k >= 0; --k) want.push_back(std::uint8_t(c.units.size() >> (8 * k)));
        for (std::uint16_t u : c.units) {
            want.push_back(std::uint8_t(u >> 8));
            want.push_back(std::uint8_t(u));
        }
        // Only signature and key are searched for, so a wrong length or unit fails in the
        // comparison below, with both rows printed.
        auto at = std::search(out.begin(), out.end(), want.begin(), want.begin() + 8);
        ASSERT_NE(at, out.end());
        ASSERT_GE(std::size_t(out.end() - at), want.size());
        EXPECT_EQ(Row(at, at + std::ptrdiff_t(want.size())), want);
    }
}

TEST(PsdLayerSection, EmptyListIsCountAndPadding) {
    psd::PsdMemorySink sink;
    // With no layers there are no rows to ask for, so the callback may be null.
    ASSERT_TRUE(psd::write_psd_layer_section(sink, {}, nullptr, 3, 1, false).ok());
    EXPECT_EQ(sink.bytes(), (Row{0, 0, 0, 0}));
}

}  // namespace
}  // namespace layers_test
