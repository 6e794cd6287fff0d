/*
 * Checks the tool table from several sides: the form of its rows, the rail groups, the agreement
 * between kinds, press and options, and the hints in each language. The tests read one shared
 * table, row by row or through lookups by number, key or kind. Expected behaviour is partly
 * written as conditions on raw tool numbers, so those literals hold only while the order of Tool
 * stays as it is; a tool inserted in the middle shifts the numbers after it. The last test also
 * switches the UI language, which is shared state, and sets it back to 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "corvel_app/editor/tools/tool_table.h"
#include "l10n/l10n.h"

namespace corvel_app::editor::tools {
namespace {

using K = std::uint16_t;

// Builds the list by casting 0 to tool_count - 1, which relies on the values of Tool running
// without gaps.
std::vector<Tool> all_tools() {
    std::vector<Tool> out;
    for (std::uint8_t i = 0; i < tool_count; ++i) out.push_back(Tool(i));
    return out;
}

TEST(ToolTable, EveryToolHasOneRowInToolOrderWithAKeyOfItsOwn) {
    // Both sets exist to find duplicates: insert returns false in second when the text is already
    // there, and the message then names the repeated key or icon.
    std::set<std::string_view> keys, icons;
    for (std::uint8_t i = 0; i < tool_count; ++i) {
        const ToolTraits& t = tool_table()[i];
        SCOPED_TRACE(int(i));
        EXPECT_EQ(t.tool, Tool(i));
        // Compares addresses, not contents: the lookup must return a reference to the table's own
        // row, not to a copy.
        EXPECT_EQ(&traits(Tool(i)), &t);
        EXPECT_TRUE(keys.insert(t.key).second) << t.key;
        EXPECT_TRUE(icons.insert(t.icon).second) << t.icon;
        // The cast matters because islower is undefined for a negative char. An upper case letter,
        // digit, space or underscore in a key fails here.
        for (char c : t.key) EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || c == '-');
        // Only the range is checked. Unlike keys and icons, nothing here requires a shortcut
        // letter to be unique.
        EXPECT_TRUE(t.shortcut >= 'A' && t.shortcut <= 'Z');
        // The rail test below uses this number as an index into a vector of rail_group_count
        // entries, so it has to stay below that count.
        EXPECT_LT(t.rail_group, rail_group_count);
        EXPECT_TRUE(t.name && t.short_label && t.tooltip && t.hint);
        EXPECT_EQ(tool_by_key(t.key), t.tool);
    }
    // A number past the table reads as the brush, and an unknown key as nothing.
    EXPECT_EQ(traits(Tool(200)).tool, Tool::brush);
    // Keys match exactly: "Brush" and "brush " show that neither case nor a trailing space is
    // forgiven.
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
    // Rows are appended in table order, so the order inside a group comes from the table, while
    // the place of the group comes from rail_group. Swapping pencil and brush in the table would
    // fail the comparison although their group is unchanged.
    for (const ToolTraits& t : tool_table()) from_table[t.rail_group].push_back(t.tool);
    EXPECT_EQ(from_table, rail);
}

// The kinds follow from one another as the tools use them: a stroke paints with an outline and
// takes the digit keys; the options bar and the canvas press agree with the kind.
TEST(ToolTable, TheKindsAgreeWithThePressAndTheOptions) {
    for (const ToolTraits& t : tool_table()) {
        SCOPED_TRACE(std::string(t.key));
        const bool stroke = t.is(kind::stroke);
        // Equality of two conditions checks both directions: a stroke tool must have one of these
        // presses, and a tool with one of these presses must be a stroke.
        EXPECT_EQ(stroke, t.press == Press::stroke || t.press == Press::clone);
        EXPECT_EQ(stroke, t.options == OptionSet::brush);
        if (stroke) {
            EXPECT_TRUE(t.is(kind::paints | kind::outline | kind::opacity));
        }
        // This goes one way only. A tool may show the outline without painting, as number 11 does
        // in the lists below, and may paint without being a stroke, as number 5 does.
        if (t.is(kind::paints)) {
            EXPECT_TRUE(t.is(kind::outline));
        }
        // These three kinds refine a stroke, so a tool that starts no stroke may carry none of
        // them.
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
    // Pairs a kind with the condition that used to decide it. The lambdas capture nothing, which
    // lets them convert to the plain function pointer in old.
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
    // Each condition is run against the whole tool list, so a tool missing from a kind fails just
    // as an extra one does. Tool 5, for example, must be in paints but not in stroke.
    for (const Case& c : cases)
        for (Tool t : all_tools())
            EXPECT_EQ(tool_is(t, c.kinds), c.old(n(t))) << c.what << ", tool " << n(t);
    EXPECT_EQ(is_basic_tool(Tool::shapes), true);
    EXPECT_EQ(is_basic_tool(Tool::pen), false);
}

TEST(ToolTable, CursorsHintsAndBarsAsTheSwitchesGaveThem) {
    using U = Cursor;
    using C = l10n::ChromeTexts;
    using O = OptionSet;
    for (Tool t : all_tools()) {
        const unsigned v = unsigned(t);
        SCOPED_TRACE(v);
        // The row is fetched through traits, so the cursor, hint and bar below are all checked on
        // the same entry.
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
        // Hints are pointers to members of the text struct, so this compares which text is chosen,
        // not its wording, and needs no language to be set.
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
        const O bar = v >= 1 && v <= 6     ? O::selection
                      : v == 0             ? O::move
                      : v == 7             ? O::crop
                      : v == 11            ? O::red_eye
                      : v == 19            ? O::wand
                      : v == 21            ? O::fill
                      : v == 20            ? O::gradient
                      : v >= 28 && v <= 31 ? O::paths
                      : v == 32            ? O::text
                      : v == 33            ? O::shapes
                      : v == 34 || v == 35 ? O::view
                      : v == 8 || v == 10  ? O::none
                                           : O::brush;
        // The final case in the chain, brush, is left for 9, 12 to 18 and 22 to 27, the same
        // numbers as the stroke list above.
        EXPECT_EQ(row.options, bar);
    }
    // Every tool but those sharing one has a hint of its own.
    std::vector<const l10n::Text C::*> hints;
    // Collects distinct hints by linear search, because pointers to members can be compared for
    // equality but have no order for a std::set.
    for (const ToolTraits& t : tool_table())
        if (std::find(hints.begin(), hints.end(), t.hint) == hints.end()) hints.push_back(t.hint);
    // Each shared hint takes away its users less one: 1 and 2 give 1, 13 and 14 give 1, 22 to 24
    // give 2, 25 to 27 give 2. With the 36 tools of the rail above, 30 distinct hints remain.
    EXPECT_EQ(hints.size(), std::size_t(tool_count) - 1 - 1 - 2 - 2);
}

// Every hint reads in every language.
TEST(ToolTable, TheHintsReadInEveryLanguage) {
    for (int lang = 0; lang < l10n::language_count; ++lang) {
        l10n::set_ui_language(std::uint8_t(lang));
        // chrome() is called again for each check, after the language was set, so the member
        // pointer is applied to the texts of the current language.
        for (const ToolTraits& t : tool_table())
            EXPECT_FALSE((l10n::chrome().*t.hint).empty()) << t.key << " " << lang;
    }
    // Later tests in the same process would otherwise run in the last language. A failed EXPECT
    // does not leave the test, so this line is still reached.
    l10n::set_ui_language(0);
}

}  // namespace
}  // namespace corvel_app::editor::tools
