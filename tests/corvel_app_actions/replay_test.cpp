// Replay of recorded steps: the operation each step kind calls with the step's values, the
// active layer as steps add, replace and remove layers, refusals and where they stop.
#include <gtest/gtest.h>

#include <cmath>

#include "corvel_app/actions/replay.h"
#include "l10n/l10n.h"

namespace replay_test {

using namespace corvel_app::actions;
namespace adj = records::adjust;
using raster::Document;
using raster::Layer;

namespace {

// The layer carries no image. That is enough because FakeOps looks at ids, kinds and locks but
// never at pixels.
Layer pixel_layer(std::uint32_t id, const char* name) {
    return Layer::make(id, name, raster::LayerKind(raster::PixelContent{}));
}

// Layers are listed from bottom to top, so a replay without a given layer starts at 4. Layer 3
// sits inside group 2, and the first layer added later gets id 5.
Document three_layers() {
    Document d;
    d.width = 40;
    d.height = 30;
    d.layers.push_back(pixel_layer(1, "bottom"));
    Layer group = Layer::make(2, "group", raster::LayerKind(raster::GroupContent{}));
    group.children()->push_back(pixel_layer(3, "inside"));
    d.layers.push_back(std::move(group));
    d.layers.push_back(pixel_layer(4, "top"));
    d.next_layer_id = 5;
    return d;
}

// Records every call; layer-bound calls refuse as the paint target does.
struct FakeOps : StepOperations {
    std::vector<std::string> log;
    bool grey_fails = false;

    // Locks are looked at before the kind, so a locked group or adjustment layer reports
    // layer_locked. Tests that expect a refusal by kind need an unlocked layer.
    EditStatus target(Document& doc, std::uint32_t id) {
        const Layer* l = raster::find_layer_by_id(doc, id);
        if (!l) return common::err(EditRefusal::choose_layer_first);
        if (l->locks.all || l->locks.pixels) return common::err(EditRefusal::layer_locked);
        if (l->is_group()) return common::err(EditRefusal::group_has_no_pixels);
        if (std::holds_alternative<raster::AdjustmentContent>(l->kind))
            return common::err(EditRefusal::adjustment_layer);
        return common::ok();
    }
    std::uint32_t insert_layer(Document& doc, std::optional<std::uint32_t> anchor,
                               Layer layer) override {
        layer.id = doc.next_layer_id++;
        log.push_back("insert " + layer.name + " above " +
                      (anchor ? std::to_string(*anchor) : "-"));
        // The id is kept aside because the layer is moved into the list before the function
        // returns.
        std::uint32_t id = layer.id;
        if (anchor) {
            if (auto path = raster::find_layer_path(doc.layers, *anchor)) {
                raster::LayerList* list = &doc.layers;
                // The path holds one index per level. The loop follows all but the last to reach
                // the list that contains the anchor. For layer 3 the path is {1, 0}: step into the
                // children of doc.layers[1], then insert at 0 + 1, directly above it.
                for (std::size_t i = 0; i + 1 < path->size(); ++i)
                    list = (*list)[(*path)[i]].children();
                list->insert(list->begin() + std::ptrdiff_t(path->back() + 1), std::move(layer));
                return id;
            }
        }
        // Reached without an anchor and also when the anchor is not in the document; either way
        // the layer goes on top.
        doc.layers.push_back(std::move(layer));
        return id;
    }
    EditStatus apply_adjustment_to_layer(Document& doc, std::uint32_t id,
                                         const records::Adjustment& a) override {
        // The macro returns the refusal at once, so a refused call leaves no line in the log.
        // Tests rely on this when they compare the log after a refusal.
        LUMARA_TRY(target(doc, id));
        log.push_back("adjust " + std::to_string(id) + " kind " + std::to_string(a.index()));
        return common::ok();
    }
    EditStatus check_paint_target(Document& doc, std::uint32_t id) override {
        // Nothing is logged here, so a test can tell a mere check of the layer from a correction
        // that was really applied.
        return target(doc, id);
    }
    void apply_local_adjustment(Document&, std::uint32_t id, const Local& l) override {
        log.push_back("local " + std::to_string(id) + " kind " + std::to_string(l.index()));
    }
    EditStatus apply_filter_to_layer(Document& doc, std::uint32_t id, const AnyFilter& f,
                                     const Colours& c) override {
        LUMARA_TRY(target(doc, id));
        // Only the number of components of the main colour is logged: 3 for the RGB colours that
        // these tests pass.
        log.push_back("filter " + std::to_string(id) + " kind " + std::to_string(f.kind) +
                      " main " + std::to_string(c.main.size()));
        return common::ok();
    }
    std::vector<records::Adjustment> compute_auto_adjustment(const Document&,
                                                             AutoHow how) override {
        log.push_back("auto " + std::to_string(int(how)));
        // Two adjustments for one way and a single one for the rest, so that a test can see one
        // auto step add more than one layer.
        if (how == AutoHow::improve) return {adj::Levels{}, adj::Vibrance{18, 0}};
        return {adj::Levels{}};
    }
    EditStatus resize_image(Document& doc, std::uint32_t w, std::uint32_t h,
                            ResizeMethod m) override {
        log.push_back("resize " + std::to_string(w) + "x" + std::to_string(h) + " " +
                      std::string(resize_method_name(m)));
        doc.width = w;
        doc.height = h;
        return common::ok();
    }
    void turn(Document& doc, TurnHow how) override {
        log.push_back("turn " + std::to_string(int(how)));
        // Only quarter turns swap the sides; a half turn or a mirroring keeps them.
        if (how == TurnHow::clockwise || how == TurnHow::counter_clockwise)
            std::swap(doc.width, doc.height);
    }
    EditStatus rotate_by_degrees(Document&, double degrees) override {
        // NaN and infinity are refused before the log line, and the document is left as it was.
        if (!std::isfinite(degrees)) return common::err(EditRefusal::nothing_to_change);
        log.push_back("rotate " + std::to_string(degrees));
        return common::ok();
    }
    bool convert_to_grey(Document& doc) override {
        // The call is logged even when it is set to fail. The mode changes on success only, and it
        // is what lets the replay pass over a second conversion.
        log.push_back("grey");
        if (grey_fails) return false;
        doc.mode = raster::ColourMode::gray;
        return true;
    }
    std::uint32_t flatten(Document& doc) override {
        log.push_back("flatten");
        // The merged layer gets a new id instead of reusing an old one, so the replay has to take
        // the returned id as its active layer.
        std::uint32_t id = doc.next_layer_id++;
        doc.layers.clear();
        doc.layers.push_back(pixel_layer(id, "Background"));
        return id;
    }
};

const Colours colours{{0, 0, 0}, {1, 1, 1}};

}  // namespace

TEST(Replay, EachStepKindCallsItsOperationWithTheStepsValues) {
    l10n::set_ui_language(0);
    Document d = three_layers();
    FakeOps ops;
    std::vector<Step> steps{
        step::Filter{{7, {1, 2}}},
        step::Adjust{records::Adjustment(adj::Invert{}), false},
        step::Adjust{Local(local::ReplaceColor{}), true},
        step::ImageSize{80, 60, ResizeMethod::lanczos3},
        step::ImageSize{8, 6},
        step::Turn{TurnHow::counter_clockwise},
        step::Rotate{12.5},
        step::Grayscale{},
        step::Grayscale{},  // already grey: not converted again
        step::Adjust{Local(local::ShadowsHighlights{}), false},  // grey now: changes nothing
        step::Flatten{},
        step::Filter{{0, {}}},
    };
    auto r = apply_recorded_step(d, std::nullopt, steps, colours, ops);
    ASSERT_TRUE(r.ok());
    // Twelve steps leave ten lines, because the second Grayscale and the local correction on the
    // grey picture call no logged operation. "kind 8" is the place of Invert in the adjustment
    // variant, counted from 0.
    std::vector<std::string> expected{"filter 4 kind 7 main 3",
                                      "adjust 4 kind 8",
                                      "local 4 kind 2",
                                      "resize 80x60 lanczos3",
                                      "resize 8x6 bicubic",
                                      "turn 1",
                                      "rotate 12.500000",
                                      "grey",
                                      "flatten",
                                      "filter 5 kind 0 main 3"};
    EXPECT_EQ(ops.log, expected);
    EXPECT_EQ(*r, 5u);  // a flatten makes its layer active, and the filter after it works on it
    // The last resize gives 8 x 6, and the counter-clockwise turn swaps that to 6 x 8. The
    // rotation in the fake leaves the size alone.
    EXPECT_EQ(d.width, 6u);
    EXPECT_EQ(d.height, 8u);
}

TEST(Replay, AdjustmentLayersAreInsertedAboveTheActiveLayerAndNamed) {
    l10n::set_ui_language(0);
    Document d = three_layers();
    FakeOps ops;
    std::vector<Step> steps{
        step::Adjust{records::Adjustment(adj::HueSaturation{0, -100, 0, false, {}}), true},
        step::Adjust{records::Adjustment(adj::HueSaturation{0, -99, 0, false, {}}), true},
        step::Auto{AutoHow::improve},
        step::Auto{AutoHow::contrast},
    };
    // The replay starts at layer 3 inside the group, so every new layer must land in the group and
    // not at the top of the document.
    auto r = apply_recorded_step(d, 3, steps, colours, ops);
    ASSERT_TRUE(r.ok());
    // The group's list is looked up after the replay, since inserting layers can move the storage
    // of the list they go into.
    const auto& inside = *d.layers[1].children();
    std::vector<std::string> names;
    for (const Layer& l : inside) names.push_back(l.name);
    // Each new layer becomes the active one, so the next goes above it and the names appear in
    // step order. Saturation -100 is named "Remove colour" while -99 keeps the ordinary name, and
    // the improve step adds two layers with one name.
    EXPECT_EQ(names, (std::vector<std::string>{"inside", "Remove colour", "Hue and saturation",
                                               "Auto improve", "Auto improve", "Auto tone"}));
    EXPECT_EQ(*r, inside.back().id);
    const auto& a = std::get<raster::AdjustmentContent>(inside[1].kind);
    // The number stored in the layer equals the variant index of its adjustment; HueSaturation is
    // at 3, counted from 0.
    EXPECT_EQ(a.kind, 3);
    EXPECT_TRUE(inside[1].visible);
    EXPECT_EQ(inside[1].opacity, 1.f);
    EXPECT_FALSE(inside[1].mask.has_value());
    // The layer owns a copy: changing the step's adjustment later changes nothing in it.
    EXPECT_EQ(std::get<adj::HueSaturation>(a.adjustment->variant()).saturation, -100.f);
}

TEST(Replay, RefusalsStopTheReplayAndKeepEarlierChanges) {
    FakeOps ops;
    // Without layers there is no active layer: layer-bound steps refuse, layer-adding ones
    // put their layers on top and make the last active.
    Document empty;
    struct Case {
        Step step;
        // The first three refusals come from the absence of an active layer. The last comes from
        // the operation itself, which turns down NaN and needs no layer.
        EditRefusal refusal;
    } refusing[] = {
        {step::Filter{{0, {}}}, EditRefusal::choose_layer_first},
        {step::Adjust{records::Adjustment(adj::Invert{}), false}, EditRefusal::choose_layer_first},
        {step::Adjust{Local(local::ShadowsHighlights{}), true}, EditRefusal::choose_layer_first},
        {step::Rotate{std::nan("")}, EditRefusal::nothing_to_change},
    };
    // All cases share one document, which works because none of these refusals adds a layer to it.
    for (const Case& c : refusing) {
        auto r = apply_recorded_step(empty, std::nullopt, {c.step}, colours, ops);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), c.refusal);
    }
    auto added =
        apply_recorded_step(empty, std::nullopt, {step::Auto{AutoHow::tone}}, colours, ops);
    ASSERT_TRUE(added.ok());
    // The fake yields one adjustment for this way, so a single layer is added to the empty list,
    // and the result must be its id.
    EXPECT_EQ(*added, empty.layers.back().id);

    // The third of five steps refuses (a group is active): the first two stay applied.
    Document d = three_layers();
    // The auto step above has written to the same log, which must be empty for the comparison
    // below.
    ops.log.clear();
    auto r = apply_recorded_step(d, 2,
                                 {step::Turn{TurnHow::half}, step::ImageSize{10, 10},
                                  step::Filter{{0, {}}}, step::Flatten{}, step::Grayscale{}},
                                 colours, ops);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), EditRefusal::group_has_no_pixels);
    // The refused filter leaves no line, and neither Flatten nor Grayscale is reached. Nothing is
    // rolled back, so a caller that wants all or nothing has to work on a copy.
    EXPECT_EQ(ops.log, (std::vector<std::string>{"turn 2", "resize 10x10 bicubic"}));
    EXPECT_EQ(d.width, 10u);

    // A locked layer refuses a local correction even on a grey picture; unlocked it is a no-op.
    Document grey = three_layers();
    grey.mode = raster::ColourMode::gray;
    // Index 2 is the top layer with id 4, the one the replay picks when no layer is given.
    grey.layers[2].locks.pixels = true;
    auto locked = apply_recorded_step(
        grey, std::nullopt, {step::Adjust{Local(local::ReplaceColor{}), false}}, colours, ops);
    ASSERT_FALSE(locked.ok());
    EXPECT_EQ(locked.error(), EditRefusal::layer_locked);
    ops.log.clear();
    // Starting at layer 1 avoids the locked layer. The step then succeeds, and the empty log shows
    // that the correction itself was never called.
    EXPECT_TRUE(apply_recorded_step(grey, 1, {step::Adjust{Local(local::ReplaceColor{}), false}},
                                    colours, ops)
                    .ok());
    EXPECT_TRUE(ops.log.empty());

    // A failed conversion to grey refuses with "nothing to change".
    Document colour = three_layers();
    // The setting stays on for the rest of the test, so later grey conversions through the same
    // ops would fail too.
    ops.grey_fails = true;
    auto g = apply_recorded_step(colour, std::nullopt, {step::Grayscale{}}, colours, ops);
    ASSERT_FALSE(g.ok());
    EXPECT_EQ(g.error(), EditRefusal::nothing_to_change);
}

// Two limits apply: no side above 300000, and a cap on the area. 300000 x 3333 = 999,900,000
// pixels passes, while 300000 x 3334 = 1,000,200,000 and 31623 x 31623 = 1,000,014,129 do not. A
// zero side is refused as well.
TEST(Replay, ImageSizeBounds) {
    struct Case {
        std::uint32_t w, h;
        bool ok;
    } cases[] = {{300000, 3333, true}, {300000, 3334, false}, {300001, 1, false},
                 {0, 100, false},      {100, 0, false},       {1, 1, true},
                 {1, 300000, true},    {31623, 31623, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(image_size_allowed(c.w, c.h), c.ok) << c.w << "x" << c.h;
        // Each case gets its own document and log, so a resize that went through cannot affect the
        // next case.
        Document d = three_layers();
        FakeOps ops;
        auto r = apply_recorded_step(d, std::nullopt, {step::ImageSize{c.w, c.h}}, colours, ops);
        EXPECT_EQ(r.ok(), c.ok);
        if (!c.ok) {
            // A zero side is reported as too_large too; there is no separate refusal for it.
            EXPECT_EQ(r.error(), EditRefusal::too_large);
            // The size is checked before the operation is called, so a refused size never reaches
            // resize_image.
            EXPECT_TRUE(ops.log.empty());
        }
    }
}

// A size recorded with proportions kept holds the side the user gave and takes the other from
// each picture, rounded as the Picture size sheet rounds it (halves away from zero, at least 1);
// one recorded without them gives every picture exactly the recorded size.
TEST(Replay, ImageSizeWithProportionsKeptFollowsEachPicture) {
    // The last argument names the side that is held. Without one, both recorded numbers are used
    // as they are.
    const auto sized = [](std::uint32_t w, std::uint32_t h, std::optional<KeptSide> kept) {
        return step::ImageSize{w, h, ResizeMethod::bicubic, kept};
    };
    const step::ImageSize wide = sized(1200, 800, KeptSide::width),
                          high = sized(1200, 800, KeptSide::height),
                          exact = sized(1200, 800, std::nullopt);
    struct Case {
        step::ImageSize step;
        // The size of the picture the step is replayed on, not the size asked for. Holding width
        // 1200 on 7 x 5 gives 1200 * 5 / 7 = 857.1, so 857 high; holding height 800 on 40 x 30
        // gives 1066.7, so 1067 wide. The recorded other side plays no part.
        std::uint32_t w, h;
        const char* resized;  // empty: refused as too large
    } cases[] = {
        {wide, 40, 30, "resize 1200x900 bicubic"},
        {wide, 20, 30, "resize 1200x1800 bicubic"},
        {wide, 25, 25, "resize 1200x1200 bicubic"},
        {wide, 7, 5, "resize 1200x857 bicubic"},
        {wide, 6000, 4005, "resize 1200x801 bicubic"},
        {high, 40, 30, "resize 1067x800 bicubic"},
        {high, 20, 30, "resize 533x800 bicubic"},
        {high, 25, 25, "resize 800x800 bicubic"},
        {exact, 40, 30, "resize 1200x800 bicubic"},
        {exact, 20, 30, "resize 1200x800 bicubic"},
        // The sheet's own examples: 1000 wide on 1920 x 1080 is 562.5 high, 600 high 1066.7 wide.
        {sized(1000, 1, KeptSide::width), 1920, 1080, "resize 1000x563 bicubic"},
        {sized(1, 600, KeptSide::height), 1920, 1080, "resize 1067x600 bicubic"},
        {sized(1, 1, KeptSide::width), 1000, 1, "resize 1x1 bicubic"},
        {sized(300000, 1, KeptSide::width), 1, 2, ""},
        {sized(1, 200000, KeptSide::height), 6, 1, ""},
        {sized(0, 5, KeptSide::width), 4, 4, ""},
    };
    // The limits apply to the size worked out for the picture: 300000 wide on 1 x 2 would be
    // 600000 high and is refused. The raise to at least 1 is for the derived side only (0.001
    // becomes 1 for 1 wide on 1000 x 1), so a held width of 0 is still refused.
    for (const Case& c : cases) {
        Document d = three_layers();
        d.width = c.w;
        d.height = c.h;
        FakeOps ops;
        auto r = apply_recorded_step(d, std::nullopt, {c.step}, colours, ops);
        // Names the case in a failure message, as the recorded size followed by the picture's
        // size.
        const std::string trace = std::to_string(c.step.width) + "x" +
                                  std::to_string(c.step.height) + " on " + std::to_string(c.w) +
                                  "x" + std::to_string(c.h);
        if (*c.resized) {
            ASSERT_TRUE(r.ok()) << trace;
            // Comparing the whole log also proves that the resize was called exactly once.
            EXPECT_EQ(ops.log, std::vector<std::string>{c.resized}) << trace;
        } else {
            ASSERT_FALSE(r.ok()) << trace;
            EXPECT_EQ(r.error(), EditRefusal::too_large) << trace;
            EXPECT_TRUE(ops.log.empty()) << trace;
        }
    }
}

TEST(Replay, ActiveLayerFollowsTheDocument) {
    FakeOps ops;
    Document d = three_layers();
    // An empty action returns the starting layer: the given one, or the topmost one.
    EXPECT_EQ(*apply_recorded_step(d, 3, {}, colours, ops), 3u);
    // Layer 4 is the last entry of the outer list; the layer inside the group does not count as
    // the topmost.
    EXPECT_EQ(*apply_recorded_step(d, std::nullopt, {}, colours, ops), 4u);
    // A vanished layer is replaced by the topmost after a step succeeds.
    EXPECT_EQ(*apply_recorded_step(d, 99, {step::Turn{TurnHow::half}}, colours, ops), 4u);
    // An active layer that is set is not checked up front: the operation refuses it.
    auto r = apply_recorded_step(d, 99, {step::Filter{{0, {}}}}, colours, ops);
    ASSERT_FALSE(r.ok());
    // The half turn above succeeds with the same unknown id 99 because it needs no layer. The
    // filter passes 99 on, and the fake's lookup finds nothing.
    EXPECT_EQ(r.error(), EditRefusal::choose_layer_first);
}

TEST(Replay, LayerNamesInEveryKind) {
    l10n::set_ui_language(0);
    // Names and kinds are matched by position, so a new kind needs an entry at the same place in
    // both arrays and a higher count in the loop.
    const char* expected[] = {"Levels",
                              "Curves",
                              "Brightness and contrast",
                              "Hue and saturation",
                              "Vibrance",
                              "Colour balance",
                              "Black and white",
                              "Exposure",
                              "Invert colours",
                              "Black or white",
                              "Fewer colours",
                              "Colour by brightness",
                              "Photo filter",
                              "Mix colour channels",
                              "Adjust one colour",
                              "Replace a colour",
                              "Shadows and highlights"};
    records::Adjustment kinds[] = {
        adj::Levels{},        adj::Curves{},           adj::BrightnessContrast{},
        adj::HueSaturation{}, adj::Vibrance{},         adj::ColorBalance{},
        adj::BlackWhite{},    adj::Exposure{},         adj::Invert{},
        adj::Threshold{},     adj::Posterize{},        adj::GradientMap{},
        adj::PhotoFilter{},   adj::ChannelMixer{},     adj::SelectiveColor{},
        adj::ReplaceColor{},  adj::ShadowsHighlights{}};
    for (int i = 0; i < 17; ++i) EXPECT_EQ(adjustment_layer_name(kinds[i]), expected[i]);
    // Remove colour needs all four conditions.
    EXPECT_EQ(adjustment_layer_name(adj::HueSaturation{0, -150, 0, false, {}}), "Remove colour");
    // This line and the two below each break a single condition: here the flag is set, then the
    // first value is 1, then the third. The saturation condition is met by -100 and anything
    // lower, as -150 above shows.
    EXPECT_EQ(adjustment_layer_name(adj::HueSaturation{0, -100, 0, true, {}}),
              "Hue and saturation");
    EXPECT_EQ(adjustment_layer_name(adj::HueSaturation{1, -100, 0, false, {}}),
              "Hue and saturation");
    EXPECT_EQ(adjustment_layer_name(adj::HueSaturation{0, -100, 1, false, {}}),
              "Hue and saturation");
}

}  // namespace replay_test
