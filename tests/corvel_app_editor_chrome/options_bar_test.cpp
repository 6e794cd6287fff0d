// The tool options bar's records: which controls stand in the bar for every tool and state, in
// which order, with which ranges and values, and when the row must be built again.
#include <gtest/gtest.h>

#include <sstream>

#include "corvel_app/editor/chrome/options_bar.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/tasks/tool_options.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/l10n.h"
#include "support/canvas_tools_testing.h"
#include "support/tab_records_testing.h"

namespace {

using namespace corvel_app::editor;
using namespace corvel_app::editor::chrome;

// The bar as words: ids, "|" for a separator, "caption" and "mask" for the id-less ones; the
// title is left out (every bar starts with it and a separator).
std::string words(const std::vector<OptionControl>& bar) {
    std::string out;
    for (std::size_t i = 0; i < bar.size(); ++i) {
        const auto& c = bar[i];
        // The first two records are checked here and then left out, so the expected lists hold
        // only what comes after the title and its separator.
        if (i == 0) {
            EXPECT_EQ(c.kind, OptionKind::title);
            continue;
        }
        if (i == 1) {
            EXPECT_EQ(c.kind, OptionKind::separator);
            continue;
        }
        // Separators, captions and the mask chip are written by their kind, and every other
        // control by its id.
        std::string w = c.kind == OptionKind::separator   ? "|"
                        : c.kind == OptionKind::caption   ? "caption"
                        : c.kind == OptionKind::mask_chip ? "mask"
                                                          : c.id;
        out += (out.empty() ? "" : " ") + w;
    }
    return out;
}

// "[x]" marks what only the advanced mode shows.
std::string expected(const std::string& spec, bool advanced) {
    std::istringstream in(spec);
    std::string out, w;
    while (in >> w) {
        if (w.front() == '[') {
            if (!advanced) continue;
            // Takes off the brackets: "[flow]" has 6 characters, and the 4 from position 1 on give
            // "flow". In simple mode the whole word was skipped above.
            w = w.substr(1, w.size() - 2);
        }
        out += (out.empty() ? "" : " ") + w;
    }
    return out;
}

// An editor whose tool operations answer from the fields below, so a test can switch on liquify, a
// transform, a crop box or a path by setting a field, without running the real task.
struct Fixture {
    std::shared_ptr<Editor> editor = Editor::create({});
    std::optional<tasks::LiquifyBrush> liquify;
    std::optional<tasks::TransformBox> transform;
    std::optional<tasks::CropBox> crop;
    bool path = false;
    Fixture() {
        tasks::ToolOperations ops;
        // The operations capture this fixture's address and read its fields at each call. A field
        // set later therefore takes effect at the next bar, and the fixture must stay where it is
        // while they are installed.
        ops.liquify = [this](const CanvasTools&) { return liquify; };
        ops.transform = [this](const CanvasTools&) { return transform; };
        ops.crop_box = [this](const CanvasTools&) { return crop; };
        ops.has_path = [this](const CanvasTools&) { return path; };
        tasks::install_tool_operations(std::move(ops));
    }
    // The operations are installed for the whole program, so the editor's own are put back before
    // the fields they read are gone.
    ~Fixture() { tasks::install_tool_operations(tasks::editor_tool_operations()); }
    // Chooses the tool in the editor and builds the bar from the editor's state. The tool stays
    // chosen after the call.
    std::vector<OptionControl> bar(Tool t, bool advanced) {
        CanvasToolsTesting::tool_state(*editor).set_tool(t);
        return options_bar(OptionsBarSource::of(editor->canvas_tools()), advanced);
    }
};

// Shared by the four selection tools that have a feather control. Painting and similar selection
// list their own controls instead.
const char* const selection = "combine feather antialias | refine select-subject remove-background";
const char* const brush_rows = "size hardness opacity [flow] [smoothing]";

TEST(OptionsBar, EveryToolInBothModes) {
    struct Row {
        Tool tool;
        std::string spec;
    } rows[] = {
        {Tool::move, "free-transform | center-h center-v flip-h flip-v"},
        {Tool::box_select, selection},
        {Tool::oval_select, selection},
        {Tool::freehand_select, selection},
        {Tool::point_select, selection},
        {Tool::paint_select, "combine size antialias | refine select-subject remove-background"},
        {Tool::similar_select,
         "combine tolerance contiguous sample-all antialias | refine "
         "select-subject remove-background"},
        {Tool::crop, "caption crop-ratio straighten [crop-delete] | crop-cancel crop-apply"},
        {Tool::colour_picker, ""},
        {Tool::remove_spots, "size hardness [smoothing]"},
        {Tool::patch, ""},
        {Tool::red_eye, "size"},
        {Tool::clone, std::string(brush_rows) + " aligned sample-all"},
        {Tool::brush, "size hardness opacity [flow] brush-blend [smoothing]"},
        {Tool::pencil, "size opacity [flow] brush-blend [smoothing]"},
        {Tool::replace_colour, brush_rows},
        {Tool::paint_back, brush_rows},
        {Tool::eraser, brush_rows},
        {Tool::erase_background, std::string(brush_rows) + " tolerance"},
        {Tool::erase_similar, "tolerance contiguous sample-all"},
        {Tool::gradient, "gradient-shape fade opacity"},
        {Tool::fill, "tolerance contiguous sample-all opacity"},
        {Tool::soften, "size hardness strength [smoothing]"},
        {Tool::sharpen_brush, "size hardness strength [smoothing]"},
        {Tool::smudge, "size hardness strength [smoothing]"},
        {Tool::lighten, "size hardness strength [smoothing] tone"},
        {Tool::darken, "size hardness strength [smoothing] tone"},
        {Tool::colour_strength, "size hardness strength [smoothing] sponge"},
        {Tool::pen, "caption"},
        {Tool::edit_path_points, "caption"},
        {Tool::add_path_point, "caption"},
        {Tool::delete_path_point, "caption"},
        {Tool::text, "font-family font-size bold italic text-align"},
        {Tool::shapes, "shape-kind shape-fill shape-stroke stroke-width dashed"},
        {Tool::hand, "fit actual rotate-left rotate-right"},
        {Tool::zoom, "fit actual rotate-left rotate-right"},
    };
    // Forces a row for a newly added tool: without one the number of rows no longer matches and
    // the test stops here.
    ASSERT_EQ(std::size(rows), tool_count);
    Fixture f;
    for (const auto& r : rows)
        for (bool advanced : {false, true}) {
            const auto bar = f.bar(r.tool, advanced);
            EXPECT_EQ(words(bar), expected(r.spec, advanced))
                << tool_key(r.tool) << (advanced ? " advanced" : " simple");
            // The title skipped by words() is checked here instead, against the tool's own name.
            EXPECT_EQ(bar[0].label, tool_info(r.tool).name);
        }
}

// A running task or a path replaces the tool's controls, and the kind of shape adds to them: 1
// brings the radius and 3 the number of sides, while 2 and 4 add nothing.
TEST(OptionsBar, StatesThatReplaceTheToolsSet) {
    struct Row {
        const char* name;
        std::function<void(Fixture&)> set;
        Tool tool;
        std::string want;
    } rows[] = {
        {"liquify", [](Fixture& f) { f.liquify = tasks::LiquifyBrush{}; }, Tool::brush,
         "liquify-mode | liquify-size liquify-pressure | liquify-reset liquify-cancel "
         "liquify-apply"},
        {"liquify over a transform",
         [](Fixture& f) {
             // Both tasks are set at once, and the bar must show liquify's controls and none of
             // the transform's.
             f.liquify = tasks::LiquifyBrush{};
             f.transform = tasks::TransformBox{{{{0, 0}, {100, 0}, {100, 50}, {0, 50}}}, false};
         },
         Tool::move,
         "liquify-mode | liquify-size liquify-pressure | liquify-reset liquify-cancel "
         "liquify-apply"},
        {"transform", [](Fixture& f) { f.transform = tasks::TransformBox{}; }, Tool::text,
         "caption tx ty tw th tangle perspective | transform-cancel transform-apply"},
        {"path", [](Fixture& f) { f.path = true; }, Tool::pen,
         "path-select path-fill path-stroke path-shape path-clear"},
        {"rounded rectangle",
         [](Fixture& f) { CanvasToolsTesting::tool_settings(*f.editor).shape_kind = 1; },
         Tool::shapes, "shape-kind shape-fill shape-stroke stroke-width dashed radius"},
        {"ellipse", [](Fixture& f) { CanvasToolsTesting::tool_settings(*f.editor).shape_kind = 2; },
         Tool::shapes, "shape-kind shape-fill shape-stroke stroke-width dashed"},
        {"polygon", [](Fixture& f) { CanvasToolsTesting::tool_settings(*f.editor).shape_kind = 3; },
         Tool::shapes, "shape-kind shape-fill shape-stroke stroke-width dashed sides"},
        {"line", [](Fixture& f) { CanvasToolsTesting::tool_settings(*f.editor).shape_kind = 4; },
         Tool::shapes, "shape-kind shape-fill shape-stroke stroke-width dashed"},
    };
    for (const auto& r : rows) {
        // Made anew for each row, so a task or shape kind set by one row does not reach the next.
        Fixture f;
        r.set(f);
        const auto bar = f.bar(r.tool, true);
        EXPECT_EQ(words(bar), r.want) << r.name;
        // Only liquify brings its own title. A transform or a path changes the controls but keeps
        // the name of the chosen tool.
        const std::string title = f.liquify ? "Liquify" : std::string(tool_info(r.tool).name);
        EXPECT_EQ(bar[0].label, title) << r.name;
    }
}

TEST(OptionsBar, PaintingTheMaskEndsEveryBrushList) {
    Fixture f;
    raster::Document doc = ops_test::document(8, 8);
    // The mask editing flag is kept per tab, looked up by the tab's id, so the editor needs an
    // open document first.
    f.editor->add_document_tab(std::move(doc), std::nullopt, std::nullopt);
    TabRecordsTesting::layer_rows(f.editor->layer_queue())
        .of(f.editor->tabs.back().id)
        .mask_editing = true;
    // Taken from different groups of brushes, whose lists end in different controls, to show that
    // the chip comes last in each.
    for (Tool t : {Tool::brush, Tool::remove_spots, Tool::colour_strength, Tool::clone}) {
        const auto bar = f.bar(t, false);
        EXPECT_EQ(bar.back().kind, OptionKind::mask_chip) << tool_key(t);
    }
    // The flag is still on, but the gradient is not a brush and gets no chip.
    EXPECT_NE(f.bar(Tool::gradient, false).back().kind, OptionKind::mask_chip);
    TabRecordsTesting::layer_rows(f.editor->layer_queue())
        .of(f.editor->tabs.back().id)
        .mask_editing = false;
    EXPECT_NE(f.bar(Tool::brush, false).back().kind, OptionKind::mask_chip);
}

// Returns a reference into the bar, so the bar must live as long as the result is used. A bar made
// within the same expression lasts just long enough for reading one field.
const OptionControl& find(const std::vector<OptionControl>& bar, const std::string& id) {
    for (const auto& c : bar)
        if (c.id == id) return c;
    // Gives the caller something valid to read after the failure is noted, so the test goes on and
    // reports its other checks too. It is static because a reference to it is returned.
    static const OptionControl none;
    ADD_FAILURE() << "no " << id;
    return none;
}

TEST(OptionsBar, ValuesRangesAndWidths) {
    Fixture f;
    Editor& e = *f.editor;
    // Opacity is stored as a fraction from 0 to 1 and shown in percent, so 0.5 must come out as
    // 50.
    CanvasToolsTesting::tool_settings(e).brush_opacity = 0.5f;
    CanvasToolsTesting::tool_settings(e).tolerance = 40;
    const auto brush = f.bar(Tool::brush, true);
    const auto& opacity = find(brush, "opacity");
    EXPECT_EQ(opacity.value, 50);
    EXPECT_EQ(opacity.unit, "%");
    EXPECT_EQ(opacity.min, 1);
    EXPECT_EQ(opacity.max, 100);
    // "size" is as wide as "4999.9".
    EXPECT_DOUBLE_EQ(find(brush, "size").width_sample, 4999.9);
    EXPECT_EQ(find(brush, "brush-blend").label, "Normal");
    const auto names = blend_menu_names();
    // The menu starts at mode 1, so a mode stands at its number less one: mode 4 is at index 3.
    ASSERT_EQ(names.size(), 27u);
    EXPECT_EQ(names.front(), "Normal");
    EXPECT_EQ(names[3], "Multiply") << "the item of mode 4";
    EXPECT_EQ(names.back(), "Brightness");
    // Mode 0 comes before the menu's first item, yet the bar must still have a label for it.
    CanvasToolsTesting::tool_settings(e).brush_blend_mode = 0;
    EXPECT_EQ(find(f.bar(Tool::brush, true), "brush-blend").label, "Blend group into layers below");
    // The same "size" control has its own upper limit per tool, 500 for red eye and 1000 for
    // painting a selection.
    EXPECT_EQ(find(f.bar(Tool::red_eye, false), "size").max, 500);
    EXPECT_EQ(find(f.bar(Tool::paint_select, false), "size").max, 1000);

    // One "All layers" for Fill and Clone.
    tasks::flip_toggle_option(e.canvas_tools(), "sample-all");
    EXPECT_TRUE(find(f.bar(Tool::fill, false), "sample-all").on);
    EXPECT_TRUE(find(f.bar(Tool::clone, false), "sample-all").on);
    // One "Range" for the wand tools and Erase background.
    EXPECT_EQ(find(f.bar(Tool::erase_background, false), "tolerance").value, 40);

    // The last number is the angle, which the straighten control shows. Once the box is gone, the
    // control falls back to 0 instead of keeping the old angle.
    f.crop = tasks::CropBox{0, 0, 10, 10, 12.5};
    EXPECT_EQ(find(f.bar(Tool::crop, false), "straighten").value, 12.5);
    f.crop.reset();
    EXPECT_EQ(find(f.bar(Tool::crop, false), "straighten").value, 0);

    // The corners run from the top left round to the bottom left. The left edge gives tx = 10, and
    // the width is 110 - 10 = 100.
    f.transform = tasks::TransformBox{{{{10, 20}, {110, 20}, {110, 70}, {10, 70}}}, false};
    const auto t = f.bar(Tool::move, false);
    EXPECT_EQ(find(t, "tx").value, 10);
    EXPECT_EQ(find(t, "tw").value, 100);
    EXPECT_EQ(find(t, "tw").label, "W");
    EXPECT_DOUBLE_EQ(find(t, "tx").width_sample, 999999.9);
}

// The sample is the number with the longest text among the lower limit, a value just under the
// upper limit, and the current value. Between 1 and 5000 that is 4999.9, longer than "5000"
// itself. At equal length the current value is kept, as with 55.5 against 99.9, and a value beyond
// the limits, such as 12345.6, still counts.
TEST(OptionsBar, WidthSampleTakesTheLongestText) {
    struct Row {
        double min, max, value, want;
    } rows[] = {
        {1, 5000, 30, 4999.9},       {0, 255, 32, 254.9},
        {-45, 45, 0, 44.9},       // "44.9" beats "-45" by length
        {-45, 45, -12.5, -12.5},  // the value wins a tie
        {1, 100, 55.5, 55.5},        {3, 100, 6, 99.9},
        {1, 5000, 12345.6, 12345.6},
    };
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(option_width_sample(r.min, r.max, r.value, 1), r.want)
            << r.min << " " << r.max << " " << r.value;
}

// The key tells when the row of controls must be built again. It has to stay the same while only
// values move, and to differ when the mode, the tool or the kind of shape changes the controls.
TEST(OptionsBar, SetKeyChangesOnlyWithTheSet) {
    Fixture f;
    Editor& e = *f.editor;
    CanvasToolsTesting::tool_state(e).set_tool(Tool::brush);
    const std::string brush = options_bar_set_key(
        options_bar(OptionsBarSource::of(e.canvas_tools()), false), e.tool_state().tool());
    // Size and opacity change what two controls show, but not which controls there are.
    CanvasToolsTesting::tool_settings(e).brush_size = 400;
    CanvasToolsTesting::tool_settings(e).brush_opacity = 0.2f;
    EXPECT_EQ(options_bar_set_key(options_bar(OptionsBarSource::of(e.canvas_tools()), false),
                                  e.tool_state().tool()),
              brush)
        << "values only";
    EXPECT_NE(options_bar_set_key(options_bar(OptionsBarSource::of(e.canvas_tools()), true),
                                  e.tool_state().tool()),
              brush)
        << "advanced";
    CanvasToolsTesting::tool_state(e).set_tool(Tool::eraser);
    EXPECT_NE(options_bar_set_key(options_bar(OptionsBarSource::of(e.canvas_tools()), false),
                                  e.tool_state().tool()),
              brush)
        << "another tool";
    CanvasToolsTesting::tool_state(e).set_tool(Tool::shapes);
    const std::string shapes = options_bar_set_key(
        options_bar(OptionsBarSource::of(e.canvas_tools()), false), e.tool_state().tool());
    // A polygon adds the "sides" control while the tool stays the same, so the key has to follow
    // the controls and not just the tool.
    CanvasToolsTesting::tool_settings(e).shape_kind = 3;
    EXPECT_NE(options_bar_set_key(options_bar(OptionsBarSource::of(e.canvas_tools()), false),
                                  e.tool_state().tool()),
              shapes)
        << "shape kind";
}

TEST(OptionsBar, TextsFollowTheLanguage) {
    Fixture f;
    l10n::set_ui_language(1);
    const auto bar = f.bar(Tool::brush, false);
    // The records hold finished texts, so the language can go back before they are checked, and
    // the bar must still read in German.
    l10n::set_ui_language(0);
    EXPECT_EQ(find(bar, "opacity").label, "Deckkraft");
    EXPECT_EQ(bar[0].label, "Pinsel");
}

TEST(OptionsBar, UpdatingInPlaceGivesTheFreshBarAndNamesWhatChanged) {
    // One kept list walked through every tool in both modes, then through a transform, liquify
    // and a path: after each step it equals a bar built afresh, and the set is reported changed
    // exactly when the set key moves.
    Fixture f;
    Editor& e = *f.editor;
    // Both are kept from step to step, because the update works on what the step before left in
    // them. The key is kept alongside to work out independently whether the set has changed.
    std::vector<OptionControl> kept;
    OptionsBarChanges changes;
    std::string key;
    // Updates the kept list, builds a second one from the same state, and compares the two. The
    // second one shares nothing with the first, so a record left over from an earlier tool shows
    // up as a difference.
    const auto step = [&](bool advanced, const std::string& what) {
        SCOPED_TRACE(what);
        update_options_bar(OptionsBarSource::of(e.canvas_tools()), advanced, kept, changes);
        const auto fresh = options_bar(OptionsBarSource::of(e.canvas_tools()), advanced);
        EXPECT_EQ(kept, fresh);
        // There must be one mark per record, since the checks further down read the marks by the
        // record's index.
        ASSERT_EQ(changes.changed.size(), kept.size());
        // The tool passed in is always the same, so the key can move only when the records do, not
        // merely because another tool was chosen.
        const std::string now = options_bar_set_key(fresh, Tool::move);
        // The key starts out empty, so the very first step has to report a changed set.
        EXPECT_EQ(changes.set_changed, now != key);
        key = now;
    };
    for (bool advanced : {false, true})
        for (std::uint8_t t = 0; t < tool_count; ++t) {
            CanvasToolsTesting::tool_state(e).set_tool(Tool(t));
            step(advanced, std::string(tool_info(e.tool_state().tool()).name) +
                               (advanced ? " advanced" : ""));
        }
    CanvasToolsTesting::tool_state(e).set_tool(Tool::shapes);
    // Adds the radius, swaps it for the number of sides, and then takes that away too, so the list
    // has to replace and drop controls in place.
    for (std::uint8_t kind : {1, 3, 0}) {
        CanvasToolsTesting::tool_settings(e).shape_kind = kind;
        step(false, "shape kind " + std::to_string(kind));
    }
    CanvasToolsTesting::tool_state(e).set_tool(Tool::move);
    f.transform = tasks::TransformBox{{{{0, 0}, {100, 0}, {100, 50}, {0, 50}}}, false};
    step(false, "transform");
    // Taken away before liquify starts, so the kept list goes straight from one task's controls to
    // the other's.
    f.transform.reset();
    f.liquify = tasks::LiquifyBrush{};
    step(false, "liquify");
    f.liquify.reset();
    CanvasToolsTesting::tool_state(e).set_tool(Tool::pen);
    f.path = true;
    // The path's controls take the place of the pen's caption, and the next step must bring the
    // caption back.
    step(false, "path");
    f.path = false;
    step(false, "no path");

    // Values alone: only their records are marked, and the set stays.
    CanvasToolsTesting::tool_state(e).set_tool(Tool::brush);
    // Takes in the move from the pen to the brush first, so the next step sees nothing but the two
    // values.
    step(true, "brush");
    CanvasToolsTesting::tool_settings(e).brush_size = 321;
    CanvasToolsTesting::tool_settings(e).brush_blend_mode = 3;
    step(true, "brush values");
    EXPECT_FALSE(changes.set_changed);
    // Separators have no id and must stay unmarked, like every control whose value did not move.
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(changes.changed[i], kept[i].id == "size" || kept[i].id == "brush-blend")
            << kept[i].id;
    // Nothing has changed since the step before, so the marks that step set for the size and the
    // blend mode must be cleared.
    step(true, "nothing");
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_FALSE(changes.changed[i]) << kept[i].id;
    // A language switch re-texts every record that shows a text.
    l10n::set_ui_language(1);
    // The kept records still hold English texts at this point, so the update has to notice the new
    // wording although no setting has changed.
    step(true, "German");
    l10n::set_ui_language(0);
    EXPECT_TRUE(changes.changed[0]) << "the title";
}

}  // namespace
