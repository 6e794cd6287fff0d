// The properties under the layer list: which sections a layer gets, the remembered folds, the
// swatches and controls the shape and fill sections show, and the parsed descriptions kept while
// a layer's bytes stay the same.
#include <gtest/gtest.h>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/properties_handlers.h"
#include "corvel_app/editor/panels/properties.h"
#include "corvel_app_ops/fixtures.h"
#include "records/layer_extra.h"
#include "support/canvas_tools_testing.h"

namespace corvel_app::editor::panels {
namespace {

using S = PropertySection;

raster::Layer pixel(std::uint32_t id) {
    return raster::Layer::make(
        id, "L",
        raster::PixelContent{raster::TiledImage::new_layer_image(
            ops_test::pool(), raster::ColourMode::rgb, raster::SampleDepth::u8)});
}
// The layer comes in by value, so the caller's own stays as it was. The section table relies on
// this to use one text layer both with and without a description.
raster::Layer with_extra(raster::Layer l, const records::LayerExtra& extra) {
    EXPECT_TRUE(records::write_layer_extra(l, extra));
    return l;
}
raster::Layer fill_layer(raster::Fill fill) {
    return raster::Layer::make(
        9, "F", raster::FillContent{std::make_shared<const raster::Fill>(std::move(fill))});
}

// The sections depend on the layer's content and on its extra record together. Text content
// without a text record gets the fixed section and with one the editable section, while pixels
// become a shape only when the record holds a shape.
TEST(PropertySections, EachKindGetsItsSectionThenTheMask) {
    records::LayerExtra shape;
    shape.shape = records::ShapeSpec{};
    records::LayerExtra text;
    text.text = records::default_text_spec();
    records::LayerExtra other;
    other.other["effect"] = true;
    // The text layer borrows the image of a throwaway pixel layer, since text content carries
    // pixels beside its string.
    const raster::Layer text_layer =
        raster::Layer::make(5, "T", raster::TextContent{*pixel(0).content_image(), "hi", nullptr});
    records::Adjustment levels = records::adjust::Levels{};
    struct Case {
        const char* what;
        raster::Layer layer;
        std::vector<S> sections;
    };
    const Case cases[] = {
        {"plain pixels", pixel(1), {S::mask}},
        {"pixels with a description but no shape", with_extra(pixel(1), other), {S::mask}},
        {"shape", with_extra(pixel(1), shape), {S::shape, S::mask}},
        {"group", raster::Layer::make(2, "G", raster::GroupContent{{}, true}), {S::mask}},
        {"adjustment",
         raster::Layer::make(
             3, "A",
             raster::AdjustmentContent{std::make_shared<const records::Adjustment>(levels), 1}),
         {S::adjustment, S::mask}},
        {"adjustment without its record",
         raster::Layer::make(3, "A", raster::AdjustmentContent{}),
         {S::mask}},
        {"solid fill", fill_layer(raster::SolidFill{{1, 0, 0}}), {S::fill, S::mask}},
        {"pattern fill", fill_layer(raster::PatternFill{}), {S::fill, S::mask}},
        {"text from another app", text_layer, {S::text_fixed, S::mask}},
        {"editable text", with_extra(text_layer, text), {S::text, S::mask}},
    };
    for (const Case& c : cases) {
        // A layer without a description yields an empty optional, which is passed on as a null
        // pointer. The optional is a local here, so the record outlives the call that reads it.
        const auto extra = records::read_layer_extra(c.layer.kept_blocks);
        EXPECT_EQ(property_sections(c.layer, extra ? &*extra : nullptr), c.sections) << c.what;
    }
    EXPECT_EQ(property_section_key(S::text_fixed), "text-fixed");
}

// A set bit means folded, so a mask of 0 leaves every section open. For "mask", bit 5, the fold
// mask is 1 << 5 = 32.
TEST(SectionFolds, SevenKeysEachOwnOneBit) {
    const std::pair<const char*, unsigned> keys[] = {
        {"document", 0}, {"text", 1}, {"adjustment", 2}, {"fill", 3},
        {"shape", 4},    {"mask", 5}, {"actions", 6}};
    for (const auto& [key, bit] : keys) {
        EXPECT_EQ(section_fold_mask(key), 1u << bit) << key;
        EXPECT_EQ(section_open(0, key), true) << "no preferences: all open, " << key;
        // Every bit except the section's own is set, which shows that the key is tested against
        // one bit only.
        EXPECT_EQ(section_open(~(1u << bit), key), true) << "other bits do not fold " << key;
        EXPECT_EQ(section_open(1u << bit, key), false) << key;
    }
    // Keys must match exactly, including case and trailing spaces. An unknown key gives no answer
    // instead of "open", even with all bits set. "text-fixed" is a valid section key but owns no
    // fold bit.
    for (const char* key : {"Mask", "text-fixed", "", "mask "}) {
        EXPECT_EQ(section_fold_mask(key), std::nullopt) << key;
        EXPECT_EQ(section_open(0xffffffffu, key), std::nullopt) << key;
    }
    // The last argument is whether the section is now open: false sets the bit, true clears it. 9
    // with 32 added is 41, and clearing 32 gives 9 again. Clearing a bit that is not set changes
    // nothing, so it must not be done by subtraction or by flipping.
    EXPECT_EQ(folded_after_toggle(0b1001, 32, false), 0b101001u);
    EXPECT_EQ(folded_after_toggle(0b101001, 32, true), 0b1001u);
    EXPECT_EQ(folded_after_toggle(0b1001, 32, true), 0b1001u) << "opening an open section";
}

TEST(SectionFolds, TwoTogglesInARowBothLandInThePreferences) {
    auto editor = Editor::create({});
    editor->preferences.folded = 1;  // "document" folded elsewhere
    shell::Preferences stored = editor->preferences;
    int writes = 0;
    // The window's road: the change runs on the stored record, which the editor reads back.
    editor->set_preferences_change([&](const std::function<void(shell::Preferences&)>& change) {
        change(stored);
        editor->preferences = stored;
        ++writes;
    });
    editor->preferences_part().toggle_panel_section_fold(*section_fold_mask("mask"), false);
    editor->preferences_part().toggle_panel_section_fold(*section_fold_mask("fill"), false);
    // "mask" is 32 and "fill" is 8, so with the 1 already there the value is 41. A toggle working
    // from an outdated copy would lose one of the bits.
    EXPECT_EQ(stored.folded, 1u | 32u | 8u);
    editor->preferences_part().toggle_panel_section_fold(*section_fold_mask("mask"), true);
    EXPECT_EQ(stored.folded, 1u | 8u);
    EXPECT_EQ(writes, 3);

    editor->set_preferences_change(nullptr);  // without a window the editor's copy changes
    editor->preferences_part().toggle_panel_section_fold(2, false);
    // The value 2 is the "text" bit. It is added to the 9 left by the earlier toggles, which shows
    // that the editor's copy had followed the stored record.
    EXPECT_EQ(editor->preferences.folded, 1u | 8u | 2u);
}

TEST(Swatches, ChannelsClampScaleAndRound) {
    EXPECT_EQ(swatch_colour({0.5f, 0.0f, 1.0f}), (Rgb8{128, 0, 255}));
    EXPECT_EQ(swatch_colour({-0.2f, 1.7f, 0.2f}), (Rgb8{0, 255, 51}));
    EXPECT_EQ(swatch_colour({std::nanf(""), 0.998f, 0.001f}), (Rgb8{0, 254, 0}));
}

TEST(ShapeSection, PaintsOffShowGreyAndKindsPickTheirSlider) {
    records::ShapeSpec spec;
    spec.kind = records::ShapeKind::polygon;
    spec.sides = 7;
    spec.fill = records::Rgb{0.23f, 0.51f, 0.96f};
    // A width of 0 is what turns the outline off in the view. The fill is on because it holds a
    // colour.
    spec.stroke_width = 0;
    ShapeView v = shape_view(spec);
    EXPECT_EQ(v.kind, 3u);
    EXPECT_TRUE(v.fill_on);
    // 0.23 * 255 = 58.65, 0.51 * 255 = 130.05 and 0.96 * 255 = 244.8, each rounded to the nearest.
    EXPECT_EQ(v.fill, (Rgb8{59, 130, 245}));
    EXPECT_FALSE(v.stroke_on);
    EXPECT_EQ(v.stroke, (Rgb8{128, 128, 128})) << "an outline that is off shows mid grey";
    EXPECT_EQ(v.sides, 7.0);
    EXPECT_EQ(v.radius, std::nullopt);

    spec.kind = records::ShapeKind::round_rect;
    spec.radius = 12;
    v = shape_view(spec);
    // The record still holds sides = 7 from the polygon, so the empty value comes from the kind
    // and not from a missing number. The ellipse below likewise still has the radius 12.
    EXPECT_EQ(v.sides, std::nullopt);
    EXPECT_EQ(v.radius, 12.0);
    spec.kind = records::ShapeKind::ellipse;
    v = shape_view(spec);
    EXPECT_FALSE(v.sides || v.radius);
}

TEST(FillSection, ShowsRgbOfTheModeAndTheGradientShape) {
    // A grey picture's fill of 0.5 shows as mid grey; RGB colours show as they are.
    const raster::Document grey = ops_test::document(4, 4, raster::ColourMode::gray);
    // A grey picture's fill has a single channel, which must be converted to RGB through the
    // document's mode before it can be shown.
    const auto solid = fill_view(grey, fill_layer(raster::SolidFill{{0.5f}}));
    ASSERT_TRUE(solid);
    EXPECT_EQ(solid->kind, FillKind::solid);
    // The conversion from grey may round differently from a plain scaling by 255, so one step
    // either way is accepted.
    for (std::uint8_t c : solid->colour) EXPECT_NEAR(c, 128, 1);

    const raster::Document rgb = ops_test::document(4, 4);
    raster::Gradient g;
    g.stops = {{{1, 0, 0}, 0}, {{0, 0, 1}, 0.5f}, {{0, 1, 0}, 1}};
    g.angle = 30;
    // The panel has three options for five gradient kinds. Angle and diamond have no option of
    // their own and show as option 0, so going to an option and back does not keep them: diamond
    // gives 0, and 0 gives linear.
    const std::pair<raster::GradientKind, std::size_t> shapes[] = {
        {raster::GradientKind::linear, 0},  {raster::GradientKind::radial, 1},
        {raster::GradientKind::angle, 0},   {raster::GradientKind::reflected, 2},
        {raster::GradientKind::diamond, 0},
    };
    for (const auto& [kind, option] : shapes) {
        g.kind = kind;
        const auto v = fill_view(rgb, fill_layer(g));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->gradient_option, option) << int(kind);
        EXPECT_EQ(v->first, (Rgb8{255, 0, 0}));
        EXPECT_EQ(v->last, (Rgb8{0, 255, 0})) << "the last stop, not the middle one";
        EXPECT_EQ(v->angle, 30.0);
    }
    EXPECT_EQ(gradient_kind_of_option(0), raster::GradientKind::linear);
    EXPECT_EQ(gradient_kind_of_option(1), raster::GradientKind::radial);
    EXPECT_EQ(gradient_kind_of_option(2), raster::GradientKind::reflected);
    // An option past the last falls back to linear.
    EXPECT_EQ(gradient_kind_of_option(7), raster::GradientKind::linear);

    const auto empty = fill_view(rgb, fill_layer(raster::Gradient{}));
    EXPECT_EQ(empty->first, (Rgb8{0, 0, 0}));
    EXPECT_EQ(empty->last, (Rgb8{255, 255, 255})) << "no stops: black to white";

    raster::PatternFill p;
    p.scale = 2.5f;
    EXPECT_EQ(fill_view(rgb, fill_layer(p))->scale_percent, 250.0);
    // A layer that is not a fill has no view, so callers must test the result before reading it.
    EXPECT_EQ(fill_view(rgb, pixel(1)), std::nullopt);
}

// The parse counter shows when the cache did real work. A layer with no description never raises
// it, which is why it still stands at 1 after lookups of two different layers.
TEST(LayerExtraCache, ParsesOnceWhileTheBytesStayTheSame) {
    records::LayerExtra extra;
    extra.shape = records::ShapeSpec{};
    raster::Document d = ops_test::document(4, 4);
    d.layers.push_back(with_extra(pixel(1), extra));
    d.layers.push_back(pixel(2));
    LayerExtraCache cache;
    ASSERT_NE(cache.get(d.layers[0]), nullptr);
    EXPECT_EQ(cache.get(d.layers[1]), nullptr) << "no description";
    // A later step shares the unchanged layer's bytes: no new parse.
    raster::Document next = d.shallow_clone();
    EXPECT_TRUE(cache.get(next.layers[0])->shape);
    EXPECT_EQ(cache.parses(), 1u);
    // A changed description under the same id is read anew.
    extra.shape->kind = records::ShapeKind::ellipse;
    // Writing the record gives the layer new bytes while its id stays 1. A cache keyed by id alone
    // would still return the old rectangle or whatever kind was read first.
    next.layers[0] = with_extra(next.layers[0], extra);
    EXPECT_EQ(cache.get(next.layers[0])->shape->kind, records::ShapeKind::ellipse);
    EXPECT_EQ(cache.parses(), 2u);
    // An unreadable block gives none, and is not parsed again while it stays.
    raster::Layer broken = pixel(3);
    // An opening brace followed by x cannot be parsed. Both lookups give null but the counter
    // rises only from 2 to 3, so the failure is remembered as well.
    broken.kept_blocks.push_back(
        {records::kLayerExtraKey,
         std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'{', 'x'})});
    EXPECT_EQ(cache.get(broken), nullptr);
    EXPECT_EQ(cache.get(broken), nullptr);
    EXPECT_EQ(cache.parses(), 3u);
    // Layers not looked up between two sweeps are forgotten.
    cache.sweep();
    // Every layer so far was looked up before the first sweep. After it only this one is, so the
    // second sweep drops the others and leaves one entry.
    cache.get(broken);
    cache.sweep();
    EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
}  // namespace corvel_app::editor::panels

namespace corvel_app::editor::panels {
namespace {

// Records the messages in order instead of showing them. The returned number is the count so far,
// so the first is 1 and none is 0.
struct PatternToasts : ToastPort {
    std::vector<std::string> texts;
    std::uint64_t show(ToastRequest t) override {
        texts.push_back(t.text);
        return texts.size();
    }
};

// The first pixel of the pattern's tile, as RGB samples.
std::vector<float> first_pixel(const raster::Layer& l) {
    // Both gets throw when the layer is not a fill or the fill is not a pattern, so a wrong kind
    // fails the test instead of reading other data.
    const auto& p = std::get<raster::PatternFill>(*std::get<raster::FillContent>(l.kind).fill);
    // The buffer has four channels and starts at zero. Only the first three are returned.
    raster::FloatBuffer px = raster::FloatBuffer::filled(1, 1, 4, 0.0f);
    raster::read_tiles_into_buffer(px, p.image, {0, 0, 1, 1});
    return {px.data[0], px.data[1], px.data[2]};
}

TEST(FillPattern, ANewTileInTheWorkingColoursKeepsTheScaleAndRefusesOtherKinds) {
    // The services keep a plain pointer to this object, so it is declared before the editor and
    // destroyed after it.
    PatternToasts toasts;
    EditorServices services;
    services.toasts = &toasts;
    auto editor = Editor::create(services);
    raster::Document d = ops_test::document(8, 8);
    d.layers.push_back(pixel(1));
    raster::PatternFill pattern;
    pattern.scale = 2.5f;
    d.layers.push_back(raster::Layer::make(
        2, "P", raster::FillContent{std::make_shared<const raster::Fill>(pattern)}));
    d.next_layer_id = 3;
    editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
    Editor::Tab& tab = *editor->current_tab();
    // Returns a copy of the layer as the document holds it now, so it must be called again after
    // each change. The id must exist, since the result of the search is dereferenced unchecked.
    const auto layer = [&](std::uint32_t id) { return *find_layer_by_id(tab.document(), id); };

    CanvasToolsTesting::tool_state(*editor).set_main_colour({1, 0, 0});
    handlers::set_fill_pattern(*editor, editor->tool_state(), 2, 0);
    EXPECT_EQ(tab.steps.back().label, "Change fill");
    // The layer copy is gone after this statement, but the fill is held by a shared pointer that
    // the document's layer holds too. The reference is meant for the checks just below, before the
    // next change replaces the fill.
    const auto& made =
        std::get<raster::PatternFill>(*std::get<raster::FillContent>(layer(2).kind).fill);
    EXPECT_FLOAT_EQ(made.scale, 2.5f) << "the scale stays";
    EXPECT_GT(made.width, 0u);
    // The samples are copied out now, so they can still be compared after the repaint.
    const std::vector<float> red = first_pixel(layer(2));

    // The same button again after a new main colour repaints the pattern.
    CanvasToolsTesting::tool_state(*editor).set_main_colour({0, 0, 1});
    handlers::set_fill_pattern(*editor, editor->tool_state(), 2, 0);
    EXPECT_NE(first_pixel(layer(2)), red);

    // Counted after the two successful changes, so any step added by the refused calls below would
    // show.
    const std::size_t steps = tab.steps.size();
    // Layer 1 exists but holds pixels, and 77 names no layer. Both are refused with the same
    // message, and neither may change the document or add an undo step.
    handlers::set_fill_pattern(*editor, editor->tool_state(), 1, 1);
    EXPECT_TRUE(std::holds_alternative<raster::PixelContent>(layer(1).kind));
    handlers::set_fill_pattern(*editor, editor->tool_state(), 77, 1);
    EXPECT_EQ(tab.steps.size(), steps);
    // The exact list also shows that the two successful changes above gave no message.
    EXPECT_EQ(toasts.texts,
              (std::vector<std::string>{"Choose a layer first.", "Choose a layer first."}));
}

}  // namespace
}  // namespace corvel_app::editor::panels
