// Replaying through the image operations gives the same pixels as calling each step's own
// operation directly on a copy of the same document, for every step kind.
#include <gtest/gtest.h>

#include "corvel_app/actions/image_operations.h"
#include "corvel_app/ops/filters/engine.h"
#include "corvel_app/ops/histogram_ops.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/local_adjust.h"
#include "corvel_app/ops/tile_ops.h"
#include "l10n/l10n.h"
#include "raster/colour_mode.h"
#include "raster/resample.h"
#include "raster/svg_path.h"
#include "raster/transform.h"
#include "records/doc_extra.h"
#include "records/layer_extra.h"

namespace replay_pixels_test {

using namespace corvel_app::actions;
namespace adj = records::adjust;
namespace ops = corvel_app::ops;
using raster::Document;

namespace {

Document picture() {
    Document d;
    d.pool = raster::TilePool::create(raster::TilePool::unlimited);
    d.width = 300;
    d.height = 200;
    auto image = raster::TiledImage::new_layer_image(d.pool, raster::ColourMode::rgb,
                                                     raster::SampleDepth::u8);
    // All four channels start at 1. The loop below overwrites the first three, so the fourth stays
    // at 1 over the whole picture.
    auto buf = raster::FloatBuffer::filled(300, 200, 4, 1.0f);
    for (std::size_t y = 0; y < 200; ++y)
        for (std::size_t x = 0; x < 300; ++x) {
            float* p = buf.pixel(x, y);
            // Red grows from left to right and green from top to bottom, so a turn or mirror in
            // the wrong direction changes the pixels. Dividing by 299 and 199 makes the last
            // column and row exactly 1.
            p[0] = float(x) / 299;
            p[1] = float(y) / 199;
            // Blue jumps between neighbours, which brings out differences in filtering and
            // resampling that smooth ramps would hide. At x 40, y 0 it is 280 % 256 = 24, stored
            // as 24/255.
            p[2] = float((x * 7 + y * 13) % 256) / 255;
        }
    image.write_buffer(0, 0, buf);
    d.layers.push_back(
        raster::Layer::make(1, "Background", raster::LayerKind(raster::PixelContent{image})));
    d.next_layer_id = 2;
    return d;
}

// A failed ASSERT in here returns from this helper only; the calling test goes on with its next
// case.
void expect_same(const Document& a, const Document& b) {
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_EQ(a.mode, b.mode);
    std::vector<std::uint32_t> ia, ib;
    raster::append_layer_ids(a.layers, ia);
    raster::append_layer_ids(b.layers, ib);
    // The ids must agree, order included, before the loop starts, because it looks up each id of a
    // in b and uses the result without a null check.
    ASSERT_EQ(ia, ib);
    const raster::Rect canvas{0, 0, std::int32_t(a.width), std::int32_t(a.height)};
    for (std::uint32_t id : ia) {
        const raster::Layer* la = raster::find_layer_by_id(a, id);
        const raster::Layer* lb = raster::find_layer_by_id(b, id);
        EXPECT_EQ(la->name, lb->name);
        if (const auto* x = std::get_if<raster::AdjustmentContent>(&la->kind)) {
            // std::get throws if the layer in b is of another kind, so a mismatch ends the test
            // with an exception and not with a comparison.
            const auto& y = std::get<raster::AdjustmentContent>(lb->kind);
            // Both sides are dereferenced so that the adjustments' values are compared and not
            // their addresses.
            EXPECT_EQ(*x->adjustment, *y.adjustment);
        }
        if (la->content_image()) {
            // Pixels are compared for exact equality, without a tolerance, and only inside the
            // canvas; whatever a layer holds beyond it is not looked at.
            EXPECT_TRUE(la->content_image()->read_rect(canvas) ==
                        lb->content_image()->read_rect(canvas))
                << id;
        }
    }
}

const Colours black_white{{0, 0, 0}, {1, 1, 1}};

}  // namespace

TEST(ReplayPixels, EveryStepKindMatchesItsOperation) {
    ImageOperations image_ops;
    // The middle point lifts 0.4 to 0.7, so the curve visibly changes the picture and a skipped
    // step could not pass unnoticed.
    const records::Adjustment curve = adj::Curves{{{{0, 0}, {0.4f, 0.7f}, {1, 1}}}};
    struct Case {
        const char* what;
        Step step;
        std::function<void(Document&)> direct;
    } cases[] = {
        {"adjust on the layer", step::Adjust{curve, false},
         [&](Document& d) {
             ASSERT_TRUE(ops::apply_adjustment_to_layer(d, 1, nullptr, curve).ok());
         }},
        {"adjust as a layer", step::Adjust{curve, true},
         [&](Document& d) { ops::insert_layer(d, 1, make_adjustment_layer(curve, "Curves")); }},
        {"local", step::Adjust{Local(local::ReplaceColor{30, 40, 90, 10, -5}), true},
         [](Document& d) {
             // A local correction has no layer form: although the step asks for a layer, the
             // expected result is a change to layer 1 itself.
             auto t = ops::paint_target(d, 1, false);
             ASSERT_TRUE(t.ok());
             ops::apply_local_adjustment(**t, ops::LocalReplaceColor{30, 40, 90, 10, -5}, nullptr,
                                         d.mode);
         }},
        {"filter", step::Filter{{0, {3}}},
         [](Document& d) {
             ops::filters::AnyFilter f;
             f.kind = 0;
             f.values = {3};
             ASSERT_TRUE(ops::filters::apply_filter_to_layer(d, 1, false, nullptr, f,
                                                             {{0, 0, 0}, {1, 1, 1}})
                             .ok());
         }},
        {"auto", step::Auto{AutoHow::improve},
         [](Document& d) {
             auto list = ops::compute_auto_adjustment(d, ops::AutoCorrection::improve);
             // An auto correction can yield several adjustments. Each one goes above the layer
             // inserted before it, starting above layer 1, so they must stack in list order.
             std::optional<std::uint32_t> at = 1;
             for (const auto& a : list)
                 at = ops::insert_layer(d, at, make_adjustment_layer(a, "Auto improve"));
         }},
        {"image size", step::ImageSize{150, 120, ResizeMethod::lanczos3},
         [](Document& d) {
             ASSERT_TRUE(
                 raster::resize_document_image(d, 150, 120, raster::ResampleFilter::lanczos3).ok());
         }},
        {"turn", step::Turn{TurnHow::counter_clockwise},
         [](Document& d) { raster::turn_document(d, raster::TurnKind::ccw); }},
        {"mirror", step::Turn{TurnHow::flip_vertical},
         [](Document& d) { raster::turn_document(d, raster::TurnKind::mirror_y); }},
        {"rotate", step::Rotate{17.5},
         [](Document& d) { ASSERT_TRUE(ops::rotate_by_degrees(d, 17.5).ok()); }},
        {"grayscale", step::Grayscale{},
         [](Document& d) {
             // The mode change hands back a new document instead of editing d, so the result has
             // to be moved over d for the comparison to see it.
             auto g = raster::change_mode(d, raster::ColourMode::gray, d.depth, {});
             ASSERT_TRUE(g.ok());
             d = std::move(*g);
         }},
        {"flatten", step::Flatten{}, [](Document& d) { ops::flatten(d); }},
    };
    l10n::set_ui_language(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh picture and two clones of it. Since expect_same compares
        // ids, a layer added by a step must get the same number on both sides.
        Document base = picture();
        Document replayed = base.shallow_clone();
        Document direct = base.shallow_clone();
        // Without a given layer the replay starts at the topmost one. The picture has a single
        // layer with id 1, which is the id the direct calls name.
        auto r = apply_recorded_step(replayed, std::nullopt, {c.step}, black_white, image_ops);
        ASSERT_TRUE(r.ok());
        c.direct(direct);
        expect_same(replayed, direct);
    }
}

TEST(ReplayPixels, FiveStepActionAndRefusalsOfTheRealOperations) {
    ImageOperations image_ops;
    Document d = picture();
    std::vector<Step> steps{
        step::Filter{{0, {2}}}, step::Adjust{records::Adjustment(adj::Invert{}), false},
        step::ImageSize{100, 80}, step::Turn{TurnHow::clockwise}, step::Flatten{}};
    auto r = apply_recorded_step(d, std::nullopt, steps, black_white, image_ops);
    ASSERT_TRUE(r.ok());
    // The resize gives 100 x 80 and the clockwise turn after it swaps the sides, so the width ends
    // at 80.
    EXPECT_EQ(d.width, 80u);
    EXPECT_EQ(d.height, 100u);
    ASSERT_EQ(d.layers.size(), 1u);
    // The returned id must name the layer that is left after flattening, since a caller would go
    // on working with it.
    EXPECT_EQ(*r, d.layers[0].id);

    // An adjustment layer is active: a filter refuses with the paint target's reason.
    Document a = picture();
    // The first step adds a layer and makes it active, so the filter meets that adjustment layer
    // and not the picture below it.
    auto added = apply_recorded_step(
        a, std::nullopt,
        {step::Adjust{records::Adjustment(adj::Invert{}), true}, step::Filter{{0, {2}}}},
        black_white, image_ops);
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error(), EditRefusal::adjustment_layer);
    // The catalogue's rule brings values to the kind's settings.
    AnyFilter f{0, {1e9f, 5, 6}};
    catalogue_filter_rule()(f);
    // The rule edits f in place. Only the number of values is checked, against the settings that
    // kind 0 has; what becomes of 1e9 is not asserted.
    EXPECT_EQ(f.values.size(), ops::filters::filter_setting_specs(0).size());
}

// A recorded turn is the editor's turn: the guides and paths turn with the pixels, and a layer
// keeps every kept key but the text description that no longer matches it.
TEST(ReplayPixels, ReplayedTurnKeepsGuidesPathsAndOtherLayerKeys) {
    ImageOperations image_ops;
    Document d = picture();  // 300 x 200
    records::DocExtra extra;
    // True marks a vertical guide, placed by its x, and false a horizontal one, placed by its y. A
    // quarter turn therefore has to flip the flag as well as work out the position.
    extra.guides = {{true, 40}, {false, 30}};
    extra.work_path = "M10 20L50 20";
    ASSERT_TRUE(records::store_doc_extra(d, extra));
    records::LayerExtra layer_extra;
    layer_extra.text = records::TextSpec{};
    layer_extra.text->text = "Hi";
    // An entry beyond the typed fields, here to show that rewriting the layer's data carries such
    // keys along.
    layer_extra.other["effects"] = "kept";
    ASSERT_TRUE(records::write_layer_extra(d.layers[0], layer_extra));

    auto r = apply_recorded_step(d, std::nullopt, {step::Turn{TurnHow::clockwise}}, black_white,
                                 image_ops);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(d.width, 200u);
    EXPECT_EQ(d.height, 300u);
    const records::DocExtra turned = records::doc_extra(d);
    // Clockwise: x' = h - y, y' = x. The vertical guide at x 40 lies across at y 40; the
    // horizontal one at y 30 stands at x 170.
    EXPECT_EQ(turned.guides, (std::vector<records::Guide>{{false, 40}, {true, 170}}));
    ASSERT_TRUE(turned.work_path);
    auto path = raster::parse_svg_path(*turned.work_path);
    ASSERT_TRUE(path);
    // The move and the line make one segment each, with the end point in pts[0]. With h = 200,
    // (10, 20) goes to (200 - 20, 10) = (180, 10) and (50, 20) to (180, 50).
    ASSERT_EQ(path->size(), 2u);
    EXPECT_EQ((*path)[0].pts[0], (raster::PointF{180, 10}));
    EXPECT_EQ((*path)[1].pts[0], (raster::PointF{180, 50}));
    const auto kept = records::read_layer_extra(d.layers[0].kept_blocks);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->text);
    // A lost key would come back as the empty default and fail the comparison.
    EXPECT_EQ(kept->other.value("effects", ""), "kept");
}

}  // namespace replay_pixels_test
