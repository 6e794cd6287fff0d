// The layer list's rows: order and depth, clipping indent, folding, closed groups, the effects
// badge, reading row keys back and where a dragged row is meant to land.
#include <gtest/gtest.h>

#include "corvel_app/editor/panels/layer_rows.h"
#include "corvel_app_ops/fixtures.h"
#include "records/layer_extra.h"

namespace corvel_app::editor::panels {
namespace {

raster::Layer pixel(std::uint32_t id, const char* name) {
    return raster::Layer::make(
        id, name,
        raster::PixelContent{raster::TiledImage::new_layer_image(
            ops_test::pool(), raster::ColourMode::rgb, raster::SampleDepth::u8)});
}
// Children are given bottom first, like the document's own layer list. The open flag belongs to
// the layer itself and is separate from the panel's folded ids.
raster::Layer group(std::uint32_t id, raster::LayerList children, bool open = true) {
    raster::Layer g = raster::Layer::make(id, "G", raster::GroupContent{std::move(children), open});
    return g;
}
// An effect layer is an ordinary pixel layer whose extra record has "effect" set. The record is
// written into the layer, so the badge rule has to read it back from there.
raster::Layer effect(std::uint32_t id, bool clipped) {
    raster::Layer l = pixel(id, "fx");
    records::LayerExtra extra;
    extra.other["effect"] = true;
    EXPECT_TRUE(records::write_layer_extra(l, extra));
    l.clipped = clipped;
    return l;
}

using Pairs = std::vector<std::pair<std::uint32_t, unsigned>>;

// Bottom to top: 1, group 2 (3, clipped 4), closed group 5 (6), 7.
raster::Document stack() {
    raster::Document d = ops_test::document(4, 4);
    raster::Layer clipped = pixel(4, "clipped");
    clipped.clipped = true;
    d.layers.push_back(pixel(1, "bottom"));
    d.layers.push_back(group(2, {pixel(3, "inner"), std::move(clipped)}));
    d.layers.push_back(group(5, {pixel(6, "hidden inside")}, false));
    d.layers.push_back(pixel(7, "top"));
    // One above the highest id in use, counting the layers inside groups.
    d.next_layer_id = 8;
    return d;
}

TEST(LayerRows, TopFirstWithDepthFoldingAndClosedGroups) {
    const raster::Document d = stack();
    // The list is built bottom first and shown top first. Group 5 is closed, so layer 6 has no
    // row. Clipped layer 4 has depth 1 in these pairs, because they count group nesting only; the
    // clipping indent appears in layer_list_rows.
    EXPECT_EQ(panel_row_pairs(d, {}), (Pairs{{7, 0}, {5, 0}, {2, 0}, {4, 1}, {3, 1}, {1, 0}}));
    EXPECT_EQ(panel_row_pairs(d, {2}), (Pairs{{7, 0}, {5, 0}, {2, 0}, {1, 0}}));
    // A folded id whose layer is gone changes nothing.
    EXPECT_EQ(panel_row_pairs(d, {99}).size(), 6u);

    // With group 2 folded, the rows are 7, 5, 2 and 1, so index 1 is the closed group and index 2
    // the folded one.
    const auto rows = layer_list_rows(d, {2});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].key, "2");
    EXPECT_EQ(rows[2].folded, true);
    EXPECT_EQ(rows[1].folded, false);  // closed by its own flag, not folded in the panel
    // A layer that is not a group has no fold state at all, which differs from a group that is not
    // folded.
    EXPECT_EQ(rows[0].folded, std::nullopt);
    EXPECT_EQ(rows[1].icon, LayerIcon::folder);
    const auto open = layer_list_rows(d, {});
    EXPECT_EQ(open[3].depth, 2u) << "a clipped layer sits one level deeper";
    EXPECT_EQ(open[4].depth, 1u);
}

// In each table case the layer asked about has id 1 and lies at the bottom, so only what is
// stacked above it can earn the badge. An effect above counts when it is clipped, even with other
// clipped layers between, and not when it is unclipped.
TEST(LayerRows, EffectsBadgeRule) {
    struct Case {
        const char* what;
        raster::LayerList bottom_up;
        bool badge_on_first;
    };
    std::vector<Case> cases;
    cases.push_back({"a clipped effect above", {pixel(1, "a"), effect(2, true)}, true});
    cases.push_back({"an effect above a clipped run",
                     {pixel(1, "a"),
                      [] {
                          auto l = pixel(2, "c");
                          l.clipped = true;
                          return l;
                      }(),
                      effect(3, true)},
                     true});
    cases.push_back({"an unclipped effect above", {pixel(1, "a"), effect(2, false)}, false});
    cases.push_back({"nothing around", {pixel(1, "a"), pixel(2, "b")}, false});
    // The loop takes a non-const reference because each case's layer list is moved into its
    // document.
    for (Case& c : cases) {
        raster::Document d = ops_test::document(2, 2);
        d.layers = std::move(c.bottom_up);
        EXPECT_EQ(layer_has_effects(d, 1), c.badge_on_first) << c.what;
    }
    raster::Document below = ops_test::document(2, 2);
    // The same unclipped effect that gives no badge to the layer under it does give one to the
    // layer over it.
    below.layers.push_back(effect(1, false));
    below.layers.push_back(pixel(2, "b"));
    EXPECT_TRUE(layer_has_effects(below, 2)) << "an effect layer directly below";
    EXPECT_FALSE(layer_has_effects(below, 1)) << "the bottom layer has nothing below";
}

TEST(LayerRows, RowKeysReadAsLayerIds) {
    struct Case {
        std::string_view key;
        std::optional<std::uint32_t> id;
    };
    // The whole key must be a decimal number that fits 32 bits. 4294967295 is the largest that
    // does; one more gives no id and does not wrap round to 0. One leading plus is accepted, but
    // not alone, and spaces, signs below zero and hex prefixes are refused.
    const Case cases[] = {{"12", 12},           {"+12", 12},           {"4294967295", 4294967295u},
                          {"-1", std::nullopt}, {"12a", std::nullopt}, {"4294967296", std::nullopt},
                          {"+", std::nullopt},  {"", std::nullopt},    {" 12", std::nullopt},
                          {"0x1", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(parse_row_id(c.key), c.id) << c.key;
}

TEST(LayerRows, RowMovesNameLayersAndDirection) {
    // The rows are 7, 5, 2, 4, 3, 1 at indexes 0 to 5. Moving from index 2 to index 0 therefore
    // drags layer 2 towards layer 7, and a smaller target index means upward.
    const auto rows = layer_list_rows(stack(), {});
    const auto up = row_move(rows, 2, 0);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->dragged, 2u);
    EXPECT_EQ(up->target, 7u);
    EXPECT_TRUE(up->upward);
    EXPECT_FALSE(row_move(rows, 0, 2)->upward);
    // Six rows make 6 the first index out of range, and it is refused both as the target and as
    // the source.
    EXPECT_FALSE(row_move(rows, 0, 6));
    EXPECT_FALSE(row_move(rows, 6, 0));
}

}  // namespace
}  // namespace corvel_app::editor::panels
