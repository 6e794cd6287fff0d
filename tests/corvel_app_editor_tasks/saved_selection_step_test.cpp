// Keeping a selection as a saved selection: the samples as bytes, the free number, the name's
// length, and the limits that refuse without writing; read back by the loader.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "corvel_app/editor/tasks/saved_selection_step.h"
#include "records/saved_channels.h"

namespace corvel_app::editor::tasks {
namespace {

raster::Document picture(std::uint32_t w, std::uint32_t h) {
    raster::Document d;
    d.pool = raster::TilePool::create(raster::TilePool::unlimited);
    d.width = w;
    d.height = h;
    return d;
}

std::vector<records::SavedChannel> kept(const raster::Document& d) {
    return records::read_saved_channels(d.kept_resources);
}

TEST(SaveSelectionStep, SamplesAreClampedAndRoundedAcrossTiles) {
    // 300 x 260 crosses the 256-sample tiles both ways, and the samples sit on either side.
    raster::Document d = picture(300, 260);
    Selection s = raster::TiledImage::new_selection(d.pool);
    const struct {
        std::int32_t x, y;
        float value;
        std::uint8_t stored;
    } cases[] = {{0, 0, 0.5f, 128},     {299, 259, 1.0f, 255},  {257, 3, -0.4f, 0},
                 {3, 258, 2.5f, 255},   {100, 100, 0.25f, 64},  {280, 10, NAN, 0},
                 {255, 255, 0.002f, 1}, {256, 256, 0.998f, 254}};
    for (const auto& c : cases)
        s.write_buffer(c.x, c.y, raster::FloatBuffer::filled(1, 1, 1, c.value));
    auto name = save_selection_to_snapshot("Saved selection", d, &s);
    ASSERT_TRUE(name.ok());
    EXPECT_EQ(name.value(), "Saved selection 1");
    const auto channels = kept(d);
    ASSERT_EQ(channels.size(), 1u);
    // The store is zlib, as the loader wants it.
    ASSERT_GE(channels[0].data.size(), 2u);
    EXPECT_EQ(channels[0].data[0], 0x78);
    auto bytes = records::load_saved_channel(channels[0], 300, 260);
    ASSERT_TRUE(bytes.ok());
    for (const auto& c : cases)
        EXPECT_EQ(bytes.value()[std::size_t(c.y) * 300 + std::size_t(c.x)], c.stored)
            << c.x << "," << c.y;
    EXPECT_EQ(bytes.value()[1], 0) << "an unselected sample";
    // Without a selection everything is selected.
    ASSERT_TRUE(save_selection_to_snapshot("Saved selection", d, nullptr).ok());
    auto all = records::load_saved_channel(kept(d)[1], 300, 260);
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(std::count(all.value().begin(), all.value().end(), 255), 300 * 260);
}

TEST(SaveSelectionStep, TakesTheFirstFreeNumberAndCutsTheNameTo200Characters) {
    raster::Document d = picture(4, 4);
    const std::vector<std::uint8_t> px(16, 255);
    ASSERT_TRUE(records::write_saved_channels(
                    d, {records::make_saved_channel("Saved selection 1", 4, 4, px),
                        records::make_saved_channel("saved selection 2", 4, 4, px),
                        records::make_saved_channel("Saved selection 3", 4, 4, px)})
                    .ok());
    // Names compare byte for byte: "saved selection 2" does not take 2.
    EXPECT_EQ(next_saved_selection_name("Saved selection", d), "Saved selection 2");
    // 199 two-byte characters, the space and the number: the number's digit is the 201st.
    std::string base;
    for (int i = 0; i < 199; ++i) base += "\u00e9";
    auto long_name = save_selection_to_snapshot(base, d, nullptr);
    ASSERT_TRUE(long_name.ok());
    EXPECT_EQ(long_name.value(), base + " ");
    EXPECT_EQ(kept(d).back().name, base + " ");
}

TEST(SaveSelectionStep, TheLimitsRefuseAndWriteNothing) {
    // The 56th is kept, the 57th refused.
    raster::Document d = picture(2, 2);
    for (int i = 0; i < 55; ++i) ASSERT_TRUE(save_selection_to_snapshot("S", d, nullptr).ok());
    auto fifty_sixth = save_selection_to_snapshot("S", d, nullptr);
    ASSERT_TRUE(fifty_sixth.ok());
    EXPECT_EQ(fifty_sixth.value(), "S 56");
    const auto before = kept(d);
    auto refused = save_selection_to_snapshot("S", d, nullptr);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), ops::EditRefusal::too_large);
    EXPECT_EQ(kept(d), before);
    // One sample beyond what the loader reads is refused before anything is read or written;
    // the largest allowed size is taken at its word (its bytes are not made here).
    raster::Document huge = picture(1u << 16, (1u << 13) + 1);
    ASSERT_GT(std::uint64_t(huge.width) * huge.height, max_saved_selection_samples);
    auto too_large = save_selection_to_snapshot("S", huge, nullptr);
    ASSERT_FALSE(too_large.ok());
    EXPECT_EQ(too_large.error(), ops::EditRefusal::too_large);
    EXPECT_TRUE(huge.kept_resources.empty());
    EXPECT_EQ(max_saved_selection_samples, std::uint64_t(1) << 29);
}

TEST(SaveSelectionStep, AsAStepItChangesNoPixelAndReportsTheNameOfItsRun) {
    raster::Document d = picture(4, 4);
    auto name = std::make_shared<SavedName>();
    StepOperation op = save_selection_step_operation("Saved selection", name);
    StepContext context;
    context.selection = raster::TiledImage::new_selection(d.pool);
    StepResult first = run_step_operation(*op, d.shallow_clone(), context);
    ASSERT_TRUE(first.document);
    EXPECT_EQ(name->get(), "Saved selection 1");
    ASSERT_TRUE(first.outcome.changed);
    EXPECT_EQ(first.outcome.changed->x1, 1);
    EXPECT_EQ(first.outcome.selection.kind, SelectionChange::Kind::unchanged);
    // A run again on a newer state answers the newer name.
    StepResult again = run_step_operation(*op, first.document->shallow_clone(), context);
    ASSERT_TRUE(again.document);
    EXPECT_EQ(name->get(), "Saved selection 2");
}

}  // namespace
}  // namespace corvel_app::editor::tasks
