// The segmented options as declared: each list of choices, what a stored value reads as, and
// which tools show which choice.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "l10n/l10n.h"
#include "tools/tool_settings.h"

namespace tools {
namespace {

TEST(ToolChoices, EveryDeclarationHoldsTogether) {
    std::set<std::string_view> ids;
    for (const ChoiceOption* c : choice_options()) {
        SCOPED_TRACE(std::string(c->id));
        // insert reports false in second when the id is already in the set, so two declarations
        // with one id fail here. The lookup on the next line depends on that uniqueness, since it
        // must return this very object.
        EXPECT_TRUE(ids.insert(c->id).second);
        EXPECT_EQ(choice_option(c->id), c);
        // Choices, numbers and toggles share one space of ids: an id that answers as a choice must
        // not answer in the other two lookups.
        EXPECT_EQ(number_option(c->id), nullptr);
        EXPECT_EQ(toggle_option(c->id), nullptr);
        EXPECT_TRUE(c->label);
        ASSERT_GE(c->choices.size(), 2u);
        // A setting in one field stores a value of its own for each choice, and starts at one.
        EXPECT_EQ(c->field == nullptr, c->read != nullptr);
        // read and write come as a pair. With only one of them, a choice could be shown but not
        // stored, or stored but not shown.
        EXPECT_EQ(c->read == nullptr, c->write == nullptr);
        std::set<std::uint8_t> values;
        for (const Choice& ch : c->choices) {
            EXPECT_TRUE(values.insert(ch.value).second) << int(ch.value);
            // A choice takes its text from exactly one source, a translated label or a fixed
            // string. Having both or neither makes the two sides differ.
            EXPECT_EQ(ch.label == nullptr, !ch.fixed.empty());
        }
        if (c->field) {
            EXPECT_TRUE(values.count(c->initial));
        }
    }
    EXPECT_EQ(choice_option("liquify-mode"), nullptr);
    EXPECT_EQ(choice_option(""), nullptr);
}

// What the bar showed as chosen for each stored value before the choices were declared, and
// what each segment stored.
TEST(ToolChoices, StoredValuesReadAndWriteAsTheBarDidBefore) {
    // old_read maps a stored byte to a segment index and old_write maps an index back to a byte.
    // The lambdas below capture nothing, so they convert to these plain function pointers.
    struct Case {
        const ChoiceOption* option;
        std::uint8_t ToolSettings::*field;
        std::size_t (*old_read)(unsigned);
        std::uint8_t (*old_write)(std::size_t);
    };
    // Bytes beyond the choices are read in two ways: combine turns 4 into index 0, while
    // text_align and tone clamp, so 200 reads as 2. sponge runs backwards: stored 1 is index 0 and
    // stored 0 is index 1, and any other byte, such as 7, also reads as 0.
    const Case cases[] = {
        {&option::combine, &ToolSettings::selection_mode,
         [](unsigned v) -> std::size_t { return v < 4 ? v : 0; },
         [](std::size_t i) { return std::uint8_t(i); }},
        {&option::gradient_shape, &ToolSettings::gradient_shape,
         [](unsigned v) -> std::size_t { return v < 3 ? v : 0; },
         [](std::size_t i) { return std::uint8_t(i); }},
        {&option::text_align, &ToolSettings::text_align,
         [](unsigned v) -> std::size_t { return std::min(v, 2u); },
         [](std::size_t i) { return std::uint8_t(i); }},
        {&option::tone, &ToolSettings::tone_range,
         [](unsigned v) -> std::size_t { return std::min(v, 2u); },
         [](std::size_t i) { return std::uint8_t(i); }},
        {&option::sponge, &ToolSettings::sponge_mode,
         [](unsigned v) -> std::size_t { return v ? 0 : 1; },
         [](std::size_t i) { return std::uint8_t(i == 0 ? 1 : 0); }},
        {&option::shape_kind, &ToolSettings::shape_kind,
         [](unsigned v) -> std::size_t { return v < 5 ? v : 0; },
         [](std::size_t i) { return std::uint8_t(i); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option->id));
        EXPECT_EQ(c.option->field, c.field);
        // Every value the byte can hold is tried, not only those a segment writes. The counter is
        // wider than the field because a std::uint8_t would wrap from 255 to 0 and never end the
        // loop.
        for (unsigned v = 0; v < 256; ++v) {
            ToolSettings s;
            s.*c.field = std::uint8_t(v);
            EXPECT_EQ(chosen_index(s, *c.option), c.old_read(v)) << v;
        }
        for (std::size_t i = 0; i < c.option->choices.size(); ++i) {
            ToolSettings s;
            const std::uint8_t before = s.*c.field;
            // The result says whether the stored byte changed, not whether the index was valid. A
            // fresh record has tone_range 1, so writing index 1 returns false while 0 and 2 return
            // true.
            EXPECT_EQ(write_choice(s, *c.option, i), c.old_write(i) != before) << i;
            EXPECT_EQ(s.*c.field, c.old_write(i)) << i;
            EXPECT_EQ(chosen_index(s, *c.option), i);
            // The same choice again changes nothing.
            EXPECT_FALSE(write_choice(s, *c.option, i));
        }
        // Past the choices: nothing changes.
        for (std::size_t i : {c.option->choices.size(), std::size_t(255), std::size_t(-1)}) {
            // The indices tried are the first one past the end, 255, which would still fit in the
            // field, and the largest std::size_t, which would wrap to 0 if one were added to it.
            ToolSettings s;
            s.*c.field = 1;
            EXPECT_FALSE(write_choice(s, *c.option, i));
            EXPECT_EQ(s.*c.field, 1);
        }
    }
}

// A ratio spans three settings, the fixed flag and the two sides, so a write must move them
// together and a read must look at all three.
TEST(ToolChoices, TheCropRatioNamesItsPresetsAndStoresTheirSides) {
    const ChoiceOption& ratio = option::crop_ratio;
    // Choice 0 is the free ratio, which shifts the presets by one: preset i is choice i + 1
    // throughout this test.
    ASSERT_EQ(ratio.choices.size(), crop_ratio_presets.size() + 1);
    EXPECT_NE(ratio.choices[0].label, nullptr);  // "Free", translated
    for (std::size_t i = 0; i < crop_ratio_presets.size(); ++i) {
        const auto [w, h] = crop_ratio_presets[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(std::string(ratio.choices[i + 1].fixed),
                  std::to_string(int(w)) + ":" + std::to_string(int(h)));
        ToolSettings s;
        // Each pass starts from a fresh record, which reads as free, so choosing any preset counts
        // as a change and choosing it again does not. Going back to choice 0 clears the sides as
        // well as the flag.
        EXPECT_TRUE(write_choice(s, ratio, i + 1));
        EXPECT_TRUE(s.crop_ratio_fixed);
        EXPECT_EQ(s.crop_ratio_width, w);
        EXPECT_EQ(s.crop_ratio_height, h);
        EXPECT_EQ(chosen_index(s, ratio), i + 1);
        EXPECT_FALSE(write_choice(s, ratio, i + 1));
        EXPECT_TRUE(write_choice(s, ratio, 0));
        EXPECT_FALSE(s.crop_ratio_fixed);
        EXPECT_EQ(s.crop_ratio_width, 0);
        EXPECT_EQ(s.crop_ratio_height, 0);
        EXPECT_EQ(chosen_index(s, ratio), 0u);
    }
    // A ratio no preset has, or a preset's sides without the ratio fixed, read as "Free".
    ToolSettings s;
    // 7:5 is fixed but matches no preset, so it falls back to index 0. Below, 16:9 has the sides
    // of a preset but the flag is off, and the flag wins.
    s.crop_ratio_fixed = true;
    s.crop_ratio_width = 7;
    s.crop_ratio_height = 5;
    EXPECT_EQ(chosen_index(s, ratio), 0u);
    s.crop_ratio_fixed = false;
    s.crop_ratio_width = 16;
    s.crop_ratio_height = 9;
    EXPECT_EQ(chosen_index(s, ratio), 0u);
    // An index equal to the number of choices is already out of range, and the refused write
    // leaves the width of 16 in place.
    EXPECT_FALSE(write_choice(s, ratio, ratio.choices.size()));
    EXPECT_EQ(s.crop_ratio_width, 16);
}

// The choices each tool's bar shows, as the bar's own code listed them.
TEST(ToolChoices, EachToolShowsTheChoicesItsBarShowed) {
    for (std::uint8_t v = 0; v < tool_count; ++v) {
        SCOPED_TRACE(int(v));
        // This stays empty for a tool not named below, so a tool that gains a choice unexpectedly
        // fails too. Comparing vectors also checks the order of the choices.
        std::vector<std::string_view> old;
        if (v >= 1 && v <= 6) old = {"combine"};
        if (v == 7) old = {"crop-ratio"};
        if (v == 20) old = {"gradient-shape"};
        if (v == 25 || v == 26) old = {"tone"};
        if (v == 27) old = {"sponge"};
        if (v == 32) old = {"text-align"};
        if (v == 33) old = {"shape-kind"};
        std::vector<std::string_view> now;
        for (const ChoiceOption* c : tool_choices(Tool(v))) now.push_back(c->id);
        EXPECT_EQ(now, old);
    }
    // Only the rounded rectangle and the polygon bring a number of their own.
    for (std::size_t i = 0; i < option::shape_kind.choices.size(); ++i) {
        // Pointers are compared, so choices 1 and 3 must refer to the declared options themselves
        // and the others must hold null.
        const NumberOption* own = option::shape_kind.choices[i].own;
        EXPECT_EQ(own, i == 1 ? &option::corner_radius : i == 3 ? &option::sides : nullptr) << i;
    }
}

TEST(ToolChoices, ANewRecordHoldsEachChoicesDefault) {
    const ToolSettings s;
    for (const ChoiceOption* c : choice_options())
        if (c->field) {
            // The arrow binds tighter than .*, so this reads the member of s that c->field points
            // to. Options without a single field are skipped here; the crop ratio is checked
            // through chosen_index below.
            EXPECT_EQ(s.*c->field, c->initial) << c->id;
        }
    EXPECT_EQ(chosen_index(s, option::tone), 1u);        // midtones
    EXPECT_EQ(chosen_index(s, option::sponge), 1u);      // less colour
    EXPECT_EQ(chosen_index(s, option::crop_ratio), 0u);  // free
}

TEST(ToolChoices, EveryChoiceReadsInEveryLanguage) {
    for (int lang = 0; lang < l10n::language_count; ++lang) {
        // The language is global state that l10n::options() reads, so it has to be set before the
        // labels are looked up. A label is a pointer to a member of that table, hence the .*
        // access.
        l10n::set_ui_language(std::uint8_t(lang));
        for (const ChoiceOption* c : choice_options()) {
            EXPECT_FALSE((l10n::options().*c->label).empty()) << c->id << " " << lang;
            for (const Choice& ch : c->choices)
                if (ch.label) {
                    EXPECT_FALSE((l10n::options().*ch.label).empty()) << c->id << " " << lang;
                }
        }
    }
    // Later tests in the same process would otherwise run in the last language tried. The checks
    // above are EXPECT, which do not return on failure, so this line is still reached.
    l10n::set_ui_language(0);
}

}  // namespace
}  // namespace tools
