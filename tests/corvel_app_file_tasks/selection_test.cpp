/*
 * Checks the masks made from a document's saved channels and from its colour channels. Saved
 * channels are built in memory from sample levels and go either straight into saved_channel_mask
 * with the wanted size, or into a document's list from which the task picks one by index. Colour
 * channels are taken from a one-layer document of a single colour. Reads reach a little past the
 * document's edge, where 0 is expected, and a saved channel that cannot be used must give no mask
 * at all, which is not the same as an empty mask.
 */
#include "corvel_app/file_tasks/selection_task.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "corvel_app_file_tasks/support.h"

namespace corvel_app::file_tasks {
namespace {

using tasks_test::pool;

// Every sample different from its neighbours, so a wrong column or row shows.
std::vector<std::uint8_t> levels(std::uint32_t w, std::uint32_t h) {
    // Samples lie row by row, sample (x, y) at y * w + x. Levels wrap at 256 and so repeat further
    // off: sample (40, 0) is 280 % 256 = 24.
    std::vector<std::uint8_t> out(std::size_t(w) * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) out[std::size_t(y) * w + x] = (x * 7 + y * 13) % 256;
    return out;
}

TEST(SavedSelection, IsStretchedOrShrunkToTheDocumentByNearestSample) {
    // cw and ch are the channel's own size, w and h the document's. The two functions state the
    // expected sample independently of the code under test.
    struct Case {
        const char* what;
        std::uint32_t cw, ch, w, h;
        std::function<std::uint32_t(std::uint32_t)> column, row;  // document pixel -> sample
    };
    // The divisions round down: at 100 samples over 600 pixels, pixels 0 to 5 take column 0 and
    // pixel 599 takes column 99. Shrinking 100 rows to 50 takes rows 0, 2, 4 up to 98 and skips
    // the others, with no averaging.
    const Case cases[] = {
        {"the same size", 100, 100, 100, 100, [](auto x) { return x; }, [](auto y) { return y; }},
        {"stretched across, shrunk down", 100, 100, 200, 50, [](auto x) { return x / 2; },
         [](auto y) { return 2 * y; }},
        {"over several tiles", 100, 100, 600, 300, [](auto x) { return x / 6; },
         [](auto y) { return y / 3; }},
        {"shrunk to one pixel", 3, 5, 1, 1, [](auto) { return 0u; }, [](auto) { return 0u; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto src = levels(c.cw, c.ch);
        auto mask = saved_channel_mask(records::make_saved_channel("Alpha 1", c.cw, c.ch, src), c.w,
                                       c.h, pool());
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->mode(), raster::ColourMode::gray);
        EXPECT_EQ(mask->samples_per_pixel(), 1u);
        EXPECT_EQ(mask->pool(), pool());
        // Three columns and rows more than the document has, so a mask that runs over the edge is
        // noticed.
        const raster::FloatBuffer got =
            mask->read_rect({0, 0, std::int32_t(c.w) + 3, std::int32_t(c.h) + 3});
        // The mask keeps 8-bit levels: each pixel must read back as its sample's level.
        int wrong = 0;
        for (std::uint32_t y = 0; y < c.h + 3; ++y)
            for (std::uint32_t x = 0; x < c.w + 3; ++x) {
                // Outside the document the level must be 0; testing the bounds first also keeps
                // the index inside src.
                const long want =
                    x < c.w && y < c.h ? src[std::size_t(c.row(y)) * c.cw + c.column(x)] : 0;
                const float v = got.pixel(x, y)[0];
                // The tolerance is a thousandth of a level, so a blend of two samples fails even
                // where it rounds to the right level. Each wrong pixel is counted but only the
                // first four are printed; the check after the loops fails on the whole count.
                if ((std::lround(v * 255.0f) != want ||
                     std::abs(v * 255.0f - float(want)) > 1e-3f) &&
                    ++wrong < 5)
                    ADD_FAILURE() << "(" << x << ", " << y << "): " << v * 255.0f << " for "
                                  << want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(SavedSelection, WhatCannotBeReadLoadsNothing) {
    // The channels below state 100 x 100, so 10,000 samples; the longer one holds 10,001 and the
    // shorter 9,999.
    const auto ten_thousand = levels(100, 100);
    auto longer = ten_thousand, shorter = ten_thousand;
    longer.push_back(1);
    shorter.pop_back();
    auto damaged = records::make_saved_channel("a", 100, 100, ten_thousand);
    damaged.data[damaged.data.size() / 2] ^= 0x5a;
    auto no_header = records::make_saved_channel("a", 100, 100, ten_thousand);
    no_header.data[0] = 0x79;  // compression method 9
    auto checksum = records::make_saved_channel("a", 100, 100, ten_thousand);
    // A zlib stream ends with its checksum, so changing the last byte leaves the compressed
    // samples as they were and only the comparison at the end can notice.
    checksum.data.back() ^= 1;
    struct Case {
        const char* what;
        records::SavedChannel channel;
    };
    // 32768 x 32769 is 1,073,774,592 samples, over the limit the case names. 16384 x 16384 is 2^28
    // and under it, so that case has to be refused for its four bytes of data, not for its size.
    const Case cases[] = {
        {"no columns", records::make_saved_channel("a", 0, 100, {})},
        {"no rows", records::make_saved_channel("a", 100, 0, {})},
        {"more than 2^29 samples",
         {"a", 32768, 32769, records::make_saved_channel("a", 1, 1, {255}).data}},
        {"one byte more than its size", records::make_saved_channel("a", 100, 100, longer)},
        {"one byte less than its size", records::make_saved_channel("a", 100, 100, shorter)},
        {"damaged data", damaged},
        {"not a zlib stream", no_header},
        {"a wrong checksum", checksum},
        {"far too little data for its size", {"a", 16384, 16384, {0x78, 0x9c, 0x03, 0x00}}},
        {"no data", {"a", 10, 10, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first test makes a mask of this same size from an undamaged 100 x 100 channel, so a
        // refusal here comes from the channel.
        EXPECT_FALSE(saved_channel_mask(c.channel, 200, 50, pool()));
    }
}

TEST(SavedSelection, TheTaskReadsTheDocumentsListByIndex) {
    raster::Document doc = tasks_test::sample_document(64, 32);
    std::vector<std::uint8_t> full(64 * 32, 255), none(16 * 16, 0);
    ASSERT_TRUE(
        records::write_saved_channels(doc, {records::make_saved_channel("Empty", 16, 16, none),
                                            records::make_saved_channel("All", 64, 32, full)}));
    // The index follows the order of writing: 0 is "Empty", 1 is "All". Each call is handed a
    // clone, so the document can be used again.
    auto all = load_saved_selection_task(doc.shallow_clone(), 1);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->read_rect({0, 0, 64, 32}), raster::FloatBuffer::filled(64, 32, 1, 1.0f));
    EXPECT_EQ(all->read_rect({64, 0, 65, 1}).data[0], 0.0f);
    auto empty = load_saved_selection_task(doc.shallow_clone(), 0);
    ASSERT_TRUE(empty);
    // A channel of zeros still loads: the mask exists but stores no tiles. The two calls below
    // return nothing instead, one for an index past the two entries, the other for a document
    // without saved channels.
    EXPECT_EQ(empty->tile_count(), 0u);
    EXPECT_FALSE(load_saved_selection_task(doc.shallow_clone(), 2));
    EXPECT_FALSE(load_saved_selection_task(tasks_test::sample_document(8, 8), 0));
}

// One opaque layer of a single colour (channels then alpha), over a canvas of two tiles.
raster::Document one_colour(raster::ColourMode mode, std::vector<float> pixel) {
    raster::Document doc;
    doc.pool = pool();
    doc.mode = mode;
    doc.width = 300;
    doc.height = 20;
    auto img = raster::TiledImage::new_layer_image(pool(), mode, raster::SampleDepth::u8);
    raster::FloatBuffer buf = raster::FloatBuffer::filled(300, 20, pixel.size(), 0);
    // Samples are interleaved, so the remainder gives the channel: with four per pixel, sample 5
    // is the second pixel's green. The pixel given must therefore have one value for each colour
    // channel of the mode, plus alpha.
    for (std::size_t i = 0; i < buf.data.size(); ++i) buf.data[i] = pixel[i % pixel.size()];
    img.write_buffer(0, 0, buf);
    doc.layers.push_back(raster::Layer::make(1, "Colour", raster::PixelContent{std::move(img)}));
    doc.next_layer_id = 2;
    return doc;
}

TEST(ColourChannelSelection, TakesTheChannelTimesAlpha) {
    struct Case {
        const char* what;
        raster::ColourMode mode;
        std::vector<float> pixel;
        std::size_t index;
        float want;
    };
    const float half = 128.0f / 255.0f, fifth = 51.0f / 255.0f;
    // An index past the end falls back to the last colour channel, as 3 does in RGB and 2 in gray.
    // CMYK stores 1 for no ink, so the value is inverted: 1 selects nothing and 0 selects fully.
    // Alpha then scales the result, so red 1 at alpha 128/255 gives 128/255.
    const Case cases[] = {
        {"red", raster::ColourMode::rgb, {fifth, half, 1, 1}, 0, fifth},
        {"past the last channel: blue", raster::ColourMode::rgb, {fifth, half, 1, 1}, 3, 1},
        {"half covered", raster::ColourMode::rgb, {1, 0, 0, half}, 0, half},
        {"gray", raster::ColourMode::gray, {half, 1}, 2, half},
        {"CMYK without ink", raster::ColourMode::cmyk, {1, 1, 1, 1, 1}, 1, 0},
        {"CMYK with full ink", raster::ColourMode::cmyk, {1, 0, 1, 1, 1}, 1, 1},
        {"transparent", raster::ColourMode::rgb, {1, 1, 1, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const raster::TiledImage mask = colour_channel_mask(one_colour(c.mode, c.pixel), c.index);
        const raster::FloatBuffer got = mask.read_rect({0, 0, 301, 20});
        // One 8-bit level is about 0.0039, so this tolerance does not let a neighbouring level
        // pass. The second pixel read is the canvas's last one, in the other tile.
        EXPECT_NEAR(got.pixel(0, 0)[0], c.want, 1e-3);
        EXPECT_NEAR(got.pixel(299, 19)[0], c.want, 1e-3);
        EXPECT_EQ(got.pixel(300, 0)[0], 0.0f);
    }
}

}  // namespace
}  // namespace corvel_app::file_tasks
