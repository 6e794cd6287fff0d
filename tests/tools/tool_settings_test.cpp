/*
 * Checks the number and toggle options of the tools, the record that stores their values, and the
 * functions that read and write it. An option points to a member of ToolSettings and adds a range,
 * a scale and a label; write_number turns a shown value into a stored one and shown_value turns it
 * back. Several options may share one setting with different ranges, so the tests often compare
 * fields rather than option addresses. Most tests build their own ToolSettings, but the UI
 * language is global and is put back to 0 after use.
 */
#include "tools/tool_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "l10n/l10n.h"

namespace tools {
namespace {

// Every number option is paired with every other, and harmlessly with itself, because number ids
// may repeat. Toggle ids may not, which is why the toggles need only a set.
TEST(ToolOptions, EveryDeclarationHoldsTogether) {
    for (const NumberOption* o : number_options()) {
        SCOPED_TRACE(std::string(o->id));
        EXPECT_FALSE(o->id.empty());
        EXPECT_TRUE(o->label);
        EXPECT_LT(o->min, o->max);
        EXPECT_GE(o->initial, o->min);
        EXPECT_LE(o->initial, o->max);
        // A step of 0 is allowed, but a scale of 0 is not: the scale links the stored and the
        // shown value, and zero would make every stored value show as 0.
        EXPECT_GE(o->step, 0);
        EXPECT_GT(o->scale, 0);
        // Options that share a control id write one setting the same way, so a write by id
        // is the same whichever of them answers; options that share a setting share its
        // default.
        for (const NumberOption* other : number_options()) {
            if (other->id == o->id) {
                EXPECT_EQ(other->field, o->field);
                EXPECT_EQ(other->scale, o->scale);
                EXPECT_EQ(other->unit, o->unit);
                EXPECT_EQ(other->label, o->label);
                EXPECT_EQ(other->text_style, o->text_style);
            }
            // Sharing a setting is looser than sharing an id: ranges and labels may differ, but a
            // fresh record holds just one value for the field, so the defaults must agree.
            if (other->field == o->field) {
                EXPECT_EQ(other->initial, o->initial) << other->id;
            }
        }
        // With a repeated id the lookup may return another declaration than o, so only the field
        // is compared. For toggles below, the pointer itself must match.
        EXPECT_EQ(number_option(o->id)->field, o->field);
    }
    std::set<std::string_view> toggle_ids;
    for (const ToggleOption* t : toggle_options()) {
        EXPECT_TRUE(toggle_ids.insert(t->id).second) << t->id;
        EXPECT_TRUE(t->label);
        EXPECT_EQ(toggle_option(t->id), t);
        EXPECT_EQ(number_option(t->id), nullptr) << t->id;
    }
    EXPECT_EQ(number_option("straighten"), nullptr);
    EXPECT_EQ(toggle_option("perspective"), nullptr);
    EXPECT_EQ(number_option(""), nullptr);
}

TEST(ToolOptions, EachToolListsItsOptionsOnceAndOnlyDeclaredOnes) {
    for (std::uint8_t i = 0; i < tool_count; ++i) {
        SCOPED_TRACE(int(i));
        // One set serves both the numbers and the toggles of a tool, so an id used once in each
        // list is caught as well.
        std::set<std::string_view> ids;
        for (const NumberOption* o : tool_numbers(Tool(i))) {
            EXPECT_TRUE(ids.insert(o->id).second) << o->id;
            bool declared = false;
            // Membership is tested by address: a copy of a declared option with the same id would
            // not count.
            for (const NumberOption* d : number_options()) declared |= d == o;
            EXPECT_TRUE(declared) << o->id;
        }
        for (const ToggleOption* t : tool_toggles(Tool(i))) {
            EXPECT_TRUE(ids.insert(t->id).second) << t->id;
            bool declared = false;
            for (const ToggleOption* d : toggle_options()) declared |= d == t;
            EXPECT_TRUE(declared) << t->id;
        }
        const bool has_options = !tool_numbers(Tool(i)).empty() || !tool_toggles(Tool(i)).empty();
        const OptionSet set = traits(Tool(i)).options;
        // The rule runs one way only: tools of these four sets must list no numbers or toggles,
        // while a tool of another set may also have none and still pass.
        if (set == OptionSet::none || set == OptionSet::move || set == OptionSet::paths ||
            set == OptionSet::view) {
            EXPECT_FALSE(has_options);
        }
    }
    // Every declaration is some tool's.
    for (const NumberOption* o : number_options()) {
        // The opposite direction of the check above: it starts false for each option and turns
        // true once any tool lists that same object.
        bool used = false;
        for (std::uint8_t i = 0; i < tool_count; ++i)
            for (const NumberOption* n : tool_numbers(Tool(i))) used |= n == o;
        EXPECT_TRUE(used) << o->id;
    }
}

// The values a new editor started with before the settings had a record of their own.
TEST(ToolOptions, ANewRecordHoldsTheDefaults) {
    // Exact comparison works for the floats because both sides are the same float constant. Shown
    // values need more care: 0.8f is not exactly 0.8, so the hardness shows as about 80.000001,
    // and the expected value is computed from 0.8f too.
    const ToolSettings s;
    EXPECT_EQ(s.brush_size, 30.0f);
    EXPECT_EQ(s.brush_hardness, 0.8f);
    EXPECT_EQ(s.brush_opacity, 1.0f);
    EXPECT_EQ(s.brush_flow, 1.0f);
    EXPECT_EQ(s.brush_smoothing, 0.0f);
    EXPECT_EQ(s.brush_strength, 50.0f);
    EXPECT_EQ(s.brush_blend_mode, 1);
    EXPECT_EQ(s.sponge_mode, 0);
    EXPECT_EQ(s.tone_range, 1);
    EXPECT_EQ(s.tolerance, 32.0f);
    EXPECT_TRUE(s.contiguous);
    EXPECT_TRUE(s.anti_alias);
    EXPECT_FALSE(s.sample_all_layers);
    EXPECT_EQ(s.feather_radius, 0.0f);
    EXPECT_EQ(s.selection_mode, 0);
    EXPECT_TRUE(s.clone_aligned);
    EXPECT_FALSE(s.crop_ratio_fixed);
    EXPECT_TRUE(s.crop_delete_outside);
    EXPECT_EQ(s.shape_kind, 0);
    EXPECT_TRUE(s.shape_fill);
    EXPECT_FALSE(s.shape_stroke);
    EXPECT_FALSE(s.shape_dashed);
    EXPECT_EQ(s.shape_stroke_width, 4.0);
    EXPECT_EQ(s.shape_radius, 24.0);
    EXPECT_EQ(s.shape_sides, 6u);
    EXPECT_TRUE(s.text_font.empty());
    EXPECT_EQ(s.text_size, 72.0f);
    EXPECT_FALSE(s.text_bold);
    EXPECT_FALSE(s.text_italic);
    EXPECT_EQ(s.text_align, 0);
    EXPECT_EQ(s.gradient_shape, 0);
    EXPECT_FALSE(s.gradient_fade);
    // Shown as the bar shows them.
    EXPECT_DOUBLE_EQ(shown_value(s, option::hardness), double(0.8f) * 100);
    EXPECT_DOUBLE_EQ(shown_value(s, option::sides), 6);
}

TEST(ToolOptions, WritesClampRoundAndScale) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Values go in as the bar shows them, in shown units, and changed is judged against the
    // defaults, since each case starts from a new record.
    struct Case {
        const NumberOption* option;
        double value;
        double shown;  // what the bar shows after the write
        bool changed;
    };
    // Clamping uses the option's own range: 9000 becomes 5000 for brush_size but 1000 for
    // selection_brush_size, though both write one field. NaN falls to the minimum, here 4, and
    // infinities go to the nearest end. Sides are whole numbers, so 6.4 rounds to the default 6
    // and reports no change, while 6.6 gives 7.
    const Case cases[] = {
        {&option::brush_size, 120, 120, true},   {&option::brush_size, 30, 30, false},
        {&option::brush_size, 9000, 5000, true}, {&option::selection_brush_size, 9000, 1000, true},
        {&option::red_eye_size, 1, 4, true},     {&option::red_eye_size, nan, 4, true},
        {&option::hardness, 50, 50, true},       {&option::hardness, -3, 0, true},
        {&option::opacity, 0, 1, true},          {&option::sides, 6.4, 6, false},
        {&option::sides, 6.6, 7, true},          {&option::sides, inf, 100, true},
        {&option::sides, -inf, 3, true},         {&option::outline_width, 0.1, 0.5, true},
        {&option::tolerance, 255.5, 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option->id) + " " + std::to_string(c.value));
        ToolSettings s;
        EXPECT_EQ(write_number(s, *c.option, c.value), c.changed);
        // A tolerance is needed because a percentage passes through a float fraction: an opacity
        // of 1 is kept as 0.01f and multiplied back by 100.
        EXPECT_NEAR(shown_value(s, *c.option), c.shown, 1e-4);
    }
    // The hardness is kept as a fraction, the opacity too.
    ToolSettings s;
    write_number(s, option::hardness, 25);
    write_number(s, option::opacity, 40);
    EXPECT_FLOAT_EQ(s.brush_hardness, 0.25f);
    EXPECT_FLOAT_EQ(s.brush_opacity, 0.4f);
    // A narrower range given by the caller holds.
    write_number(s, option::brush_size, 1, 10, 500);
    // The 1 written is within the option's declared range, so only the bounds of 10 and 500 passed
    // with the call can have raised it to 10.
    EXPECT_EQ(s.brush_size, 10.0f);
}

TEST(ToolOptions, TheBracketKeysStepTheActiveToolsOwnSize) {
    struct Case {
        Tool tool;
        double min, max;
    };
    // paint_select and red_eye have narrower ranges of their own, while move and text get the same
    // range as the brush, so the call has an answer for them too.
    const Case cases[] = {{Tool::brush, 1, 5000},        {Tool::eraser, 1, 5000},
                          {Tool::paint_select, 1, 1000}, {Tool::red_eye, 4, 500},
                          {Tool::move, 1, 5000},         {Tool::text, 1, 5000}};
    for (const Case& c : cases) {
        const NumberOption& size = size_option(c.tool);
        // The options may be different objects with different limits, but all must write the brush
        // size, so the field is compared and not the address.
        EXPECT_EQ(size.field, option::brush_size.field) << int(c.tool);
        EXPECT_EQ(size.min, c.min) << int(c.tool);
        EXPECT_EQ(size.max, c.max) << int(c.tool);
    }
}

TEST(ToolOptions, UnitsReadTheSameInEveryLanguage) {
    EXPECT_EQ(unit_text(Unit::pixels), "px");
    EXPECT_EQ(unit_text(Unit::percent), "%");
    EXPECT_EQ(unit_text(Unit::degrees), "°");
    EXPECT_EQ(unit_text(Unit::none), "");
    for (int lang = 0; lang < l10n::language_count; ++lang) {
        // The labels are looked up in the table of the current language, so this must come before
        // the loops below.
        l10n::set_ui_language(std::uint8_t(lang));
        for (const NumberOption* o : number_options()) {
            EXPECT_FALSE((l10n::options().*o->label).empty()) << o->id << " " << lang;
        }
        for (const ToggleOption* t : toggle_options()) {
            EXPECT_FALSE((l10n::options().*t->label).empty()) << t->id << " " << lang;
            // A tip is optional, unlike a label. The null check must come first, since applying a
            // null member pointer is undefined behaviour.
            if (t->tip) {
                EXPECT_FALSE((l10n::options().*t->tip).empty()) << t->id;
            }
        }
    }
    // Restores language 0 for the tests that run after this one in the same process.
    l10n::set_ui_language(0);
}

}  // namespace
}  // namespace tools
