#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "l10n/l10n.h"
#include "tools/tool_table.h"

namespace tools {
namespace {

using K = std::uint16_t;

std::vector<Tool> all_tools() {
    std::vector<Tool> out;
    for (std::uint8_t i = 0; i < tool_count; ++i) out.push_back(Tool(i));
    return out;
}

TEST(ToolTable, EveryToolHasOneRowInToolOrderWithAKeyOfItsOwn) {
    std::set<std::string_view> keys, icons;
    for (std::uint8_t i = 0; i < tool_count; ++i) {
        const ToolTraits& t = tool_table()[i];
        SCOPED_TRACE(int(i));
        EXPECT_EQ(t.tool, Tool(i));
        EXPECT_EQ(&traits(Tool(i)), &t);
        EXPECT_TRUE(keys.insert(t.key).second) << t.key;
        EXPECT_TRUE(icons.insert(t.icon).second) << t.icon;
        for (char c : t.key) EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || c == '-');
        EXPECT_TRUE(t.shortcut >= 'A' && t.shortcut <= 'Z');
        EXPECT_LT(t.rail_group, rail_group_count);
        EXPECT_TRUE(t.name && t.short_label && t.tooltip && t.hint);
        EXPECT_EQ(tool_by_key(t.key), t.tool);
    }
    // A number past the table reads as the brush, and an unknown key as nothing.
    EXPECT_EQ(traits(Tool(200)).tool, Tool::brush);
    for (std::string_view key : {"", "Brush", "brush ", "rect", "ellipse"})
        EXPECT_EQ(tool_by_key(key), std::nullopt) << key;
}

TEST(ToolTable, TheRailGroupsAreTheRailsButtonsInOrder) {
    // The rail as its buttons stack the tools, from the top.
    const std::vector<std::vector<Tool>> rail = {
        {Tool::move},
        {Tool::box_select, Tool::oval_select},
        {Tool::freehand_select, Tool::point_select},
        {Tool::paint_select, Tool::similar_select},
        {Tool::crop},
        {Tool::remove_spots, Tool::patch, Tool::red_eye, Tool::clone},
        {Tool::brush, Tool::pencil, Tool::replace_colour, Tool::paint_back},
        {Tool::eraser, Tool::erase_background, Tool::erase_similar},
        {Tool::gradient, Tool::fill},
        {Tool::soften, Tool::sharpen_brush, Tool::smudge},
        {Tool::lighten, Tool::darken, Tool::colour_strength},
        {Tool::text},
        {Tool::shapes},
        {Tool::pen, Tool::edit_path_points, Tool::add_path_point, Tool::delete_path_point},
        {Tool::colour_picker},
        {Tool::hand},
        {Tool::zoom},
    };
    ASSERT_EQ(rail.size(), std::size_t(rail_group_count));
    std::vector<std::vector<Tool>> from_table(rail_group_count);
    for (const ToolTraits& t : tool_table()) from_table[t.rail_group].push_back(t.tool);
    EXPECT_EQ(from_table, rail);
}

// The kinds follow from one another as the tools use them: a stroke paints with an outline and
// takes the digit keys; the options bar and the canvas press agree with the kind.
TEST(ToolTable, TheKindsAgreeWithThePressAndTheOptions) {
    for (const ToolTraits& t : tool_table()) {
        SCOPED_TRACE(std::string(t.key));
        const bool stroke = t.is(kind::stroke);
        EXPECT_EQ(stroke, t.press == Press::stroke || t.press == Press::clone);
        EXPECT_EQ(stroke, t.options == OptionSet::brush);
        if (stroke) {
            EXPECT_TRUE(t.is(kind::paints | kind::outline | kind::opacity));
        }
        if (t.is(kind::paints)) {
            EXPECT_TRUE(t.is(kind::outline));
        }
        if (t.is(kind::masks) || t.is(kind::pixels) || t.is(kind::strength)) {
            EXPECT_TRUE(stroke);
        }
        EXPECT_EQ(t.is(kind::selects), t.options == OptionSet::selection);
        if (t.is(kind::feathers)) {
            EXPECT_TRUE(t.is(kind::selects));
        }
        EXPECT_EQ(t.is(kind::paths), t.options == OptionSet::paths);
        EXPECT_EQ(t.is(kind::paths), t.press == Press::pen || t.press == Press::path_points);
        EXPECT_EQ(t.press == Press::pan || t.press == Press::zoom, t.options == OptionSet::view);
    }
}

// The lists the editor kept in its own code before the table, as they stood: the table gives
// the same tools for each.
TEST(ToolTable, TheTraitsGiveWhatTheOldListsGave) {
    const auto n = [](Tool t) { return unsigned(t); };
    struct Case {
        const char* what;
        K kinds;
        bool (*old)(unsigned);
    };
    const Case cases[] = {
        {"keeps the quick mask, paints into masks", kind::paints,
         [](unsigned v) {
             return v == 5 || v == 9 || (v >= 12 && v <= 18) || (v >= 22 && v <= 27);
         }},
        {"starts a paint stroke", kind::stroke,
         [](unsigned v) { return v == 9 || (v >= 12 && v <= 18) || (v >= 22 && v <= 27); }},
        {"digit keys set the opacity", kind::opacity,
         [](unsigned v) {
             return v == 5 || v == 9 || (v >= 12 && v <= 18) || (v >= 20 && v <= 27);
         }},
        {"shows the brush outline", kind::outline,
         [](unsigned v) {
             return v == 5 || v == 9 || v == 11 || (v >= 12 && v <= 18) || (v >= 22 && v <= 27);
         }},
        {"feathered selection", kind::feathers, [](unsigned v) { return v >= 1 && v <= 4; }},
        {"selection options", kind::selects, [](unsigned v) { return v >= 1 && v <= 6; }},
        {"strength instead of opacity", kind::strength,
         [](unsigned v) { return v >= 22 && v <= 27; }},
        {"paints settings layers' masks", kind::masks,
         [](unsigned v) { return v == 13 || v == 14 || v == 17; }},
        {"path tools", kind::paths, [](unsigned v) { return v >= 28 && v <= 31; }},
        {"needs the layer's pixels", kind::pixels,
         [](unsigned v) { return v == 15 || v == 22 || v == 23 || (v >= 25 && v <= 27); }},
        {"basic", kind::basic,
         [](unsigned v) {
             return v == 0 || v == 1 || v == 5 || v == 7 || v == 8 || v == 9 || v == 13 ||
                    v == 17 || v == 32 || v == 33;
         }},
    };
    for (const Case& c : cases)
        for (Tool t : all_tools())
            EXPECT_EQ(tool_is(t, c.kinds), c.old(n(t))) << c.what << ", tool " << n(t);
    EXPECT_EQ(is_basic_tool(Tool::shapes), true);
    EXPECT_EQ(is_basic_tool(Tool::pen), false);
}

// The switches the stroke setup, the tool commands, the overlay and the path tools kept on tool
// numbers, as they stood: the traits give the same answer for every tool.
TEST(ToolTable, TheStrokeAndPressTraitsGiveWhatTheOldSwitchesGave) {
    using L = l10n::CanvasToolTexts;
    using P = StrokePaint;
    for (Tool t : all_tools()) {
        const unsigned v = unsigned(t);
        SCOPED_TRACE(v);
        const ToolTraits& row = traits(t);
        const StrokeTraits& s = row.stroke;
        // The step's name.
        const l10n::Text L::*step = v == 9               ? &L::step_remove_spots
                                    : v == 12            ? &L::step_clone
                                    : v == 15            ? &L::step_replace_colour
                                    : v == 16            ? &L::step_paint_back
                                    : v == 17 || v == 18 ? &L::step_erase
                                    : v == 22            ? &L::step_soften
                                    : v == 23            ? &L::step_sharpen
                                    : v == 24            ? &L::step_smudge
                                    : v == 25            ? &L::step_lighten
                                    : v == 26            ? &L::step_darken
                                    : v == 27            ? &L::step_colour_strength
                                                         : &L::step_paint;
        EXPECT_EQ(s.step ? s.step : &L::step_paint, step);
        // The dabs: the spot remover's fixed flow and opacity, the pencil's hard tip, and the
        // options' mix mode for the brush and the pencil.
        EXPECT_EQ(s.dabs, v == 9 ? Dabs::spots : v == 14 ? Dabs::hard : Dabs::options);
        EXPECT_EQ(row.is(kind::blends), v == 13 || v == 14);
        // What the stroke lays down.
        const P paint = v == 9               ? P::spot_mark
                        : v == 12            ? P::clone
                        : v == 17 || v == 18 ? P::erase
                        : v == 16            ? P::paint_back
                        : v == 24            ? P::smudge
                        : v == 15            ? P::replace_colour
                        : v == 22            ? P::soften
                        : v == 23            ? P::sharpen
                        : v == 25            ? P::lighten
                        : v == 26            ? P::darken
                        : v == 27            ? P::colour_strength
                                             : P::colour;
        EXPECT_EQ(s.paint, paint);
        // Into a mask the brush and the pencil paint the colour's lightness.
        EXPECT_EQ(s.paint == P::colour && row.is(kind::masks), v == 13 || v == 14);
        // Of the tools that paint the quick mask, the eraser alone clears it.
        if (row.is(kind::masks)) {
            EXPECT_EQ(s.paint == P::erase, v == 17);
        }
        EXPECT_EQ(s.like_first_colour, v == 18);
        // The lessons a finished stroke reports: the spot remover, the guides' own spot tool,
        // as the clone does.
        const std::string_view lesson = v == 9 || v == 12    ? "spots"
                                        : v == 13 || v == 17 ? "mask"
                                        : v == 22            ? "smooth"
                                                             : "";
        EXPECT_EQ(s.lesson, lesson);
        EXPECT_EQ(s.lesson_in_mask_only, v == 13 || v == 17);
        // The tools whose own state the commands, the overlay and the tool change look after.
        EXPECT_EQ(row.press == Press::crop, v == 7);
        EXPECT_EQ(row.press == Press::polygon, v == 4);
        EXPECT_EQ(row.press == Press::pen, v == 28);
        EXPECT_EQ(row.is(kind::oval), v == 2);
        const PathPoints points = v == 29   ? PathPoints::edit
                                  : v == 30 ? PathPoints::add
                                  : v == 31 ? PathPoints::remove
                                            : PathPoints::none;
        EXPECT_EQ(row.path_points, points);
        EXPECT_EQ(row.path_points != PathPoints::none, row.press == Press::path_points);
    }
    // Every tool that takes strokes names its step; the others keep the defaults.
    for (const ToolTraits& row : tool_table()) {
        EXPECT_EQ(row.stroke.step != nullptr, row.is(kind::stroke)) << row.key;
    }
    EXPECT_TRUE(is_tool(Tool::zoom));
    EXPECT_FALSE(is_tool(Tool(tool_count)));
    EXPECT_FALSE(is_tool(Tool(255)));
}

TEST(ToolTable, CursorsHintsAndBarsAsTheSwitchesGaveThem) {
    using U = Cursor;
    using C = l10n::ChromeTexts;
    using O = OptionSet;
    for (Tool t : all_tools()) {
        const unsigned v = unsigned(t);
        SCOPED_TRACE(v);
        const ToolTraits& row = traits(t);
        // The cursor: the hands for Move and Hand, a pointing hand for the picker and the zoom,
        // the arrow for editing points, the text beam for Text, else the crosshair.
        const U cursor = v == 0 || v == 34   ? U::open_hand
                         : v == 8 || v == 35 ? U::pointing_hand
                         : v == 29           ? U::arrow
                         : v == 32           ? U::text_beam
                                             : U::crosshair;
        EXPECT_EQ(row.cursor, cursor);
        // The hints shared by several tools.
        const l10n::Text C::*hint = row.hint;
        if (v == 1 || v == 2) {
            EXPECT_EQ(hint, &C::hint_box_select);
        }
        if (v == 13 || v == 14) {
            EXPECT_EQ(hint, &C::hint_brush);
        }
        if (v >= 22 && v <= 24) {
            EXPECT_EQ(hint, &C::hint_soften);
        }
        if (v >= 25 && v <= 27) {
            EXPECT_EQ(hint, &C::hint_lighten);
        }
        if (v == 35) {
            EXPECT_EQ(hint, &C::hint_zoom);
        }
        // The bar.
        const O bar = v >= 1 && v <= 6 ? O::selection
                      : v == 0         ? O::move
                      : v == 7         ? O::crop
                      : v == 11 || v == 19 || v == 20 || v == 21 || v == 32 || v == 33 ? O::listed
                      : v >= 28 && v <= 31                                             ? O::paths
                      : v == 34 || v == 35                                             ? O::view
                      : v == 8 || v == 10                                              ? O::none
                                                                                       : O::brush;
        EXPECT_EQ(row.options, bar);
    }
    // Every tool but those sharing one has a hint of its own.
    std::vector<const l10n::Text C::*> hints;
    for (const ToolTraits& t : tool_table())
        if (std::find(hints.begin(), hints.end(), t.hint) == hints.end()) hints.push_back(t.hint);
    EXPECT_EQ(hints.size(), std::size_t(tool_count) - 1 - 1 - 2 - 2);
}

// Every hint reads in every language.
TEST(ToolTable, TheHintsReadInEveryLanguage) {
    for (int lang = 0; lang < l10n::language_count; ++lang) {
        l10n::set_ui_language(std::uint8_t(lang));
        for (const ToolTraits& t : tool_table())
            EXPECT_FALSE((l10n::chrome().*t.hint).empty()) << t.key << " " << lang;
    }
    l10n::set_ui_language(0);
}

}  // namespace
}  // namespace tools
