// The options bar reads the tools' option declarations: every number and toggle it shows for a
// tool is one the tool declares, with the declared range, unit and label, and every option a
// tool declares shows in some state of its bar.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>
#include <vector>

#include "corvel_app/editor/chrome/options_bar.h"
#include "corvel_app/editor/editor.h"
#include "l10n/options_texts.h"
#include "support/canvas_tools_testing.h"
#include "tools/tool_settings.h"

namespace corvel_app::editor::chrome {
namespace {

TEST(DeclaredOptions, TheBarShowsEachToolsDeclaredOptionsWithTheirRanges) {
    auto e = Editor::create({});
    for (std::uint8_t i = 0; i < tools::tool_count; ++i) {
        const Tool tool = Tool(i);
        SCOPED_TRACE(std::string(tool_key(tool)));
        CanvasToolsTesting::tool_state(*e).set_tool(tool);
        std::set<std::string> shown;
        for (bool advanced : {false, true}) {
            for (std::uint8_t kind = 0; kind < 5; ++kind) {
                CanvasToolsTesting::tool_settings(*e).shape_kind = kind;
                for (const OptionControl& c :
                     options_bar(OptionsBarSource::of(e->canvas_tools()), advanced)) {
                    if (c.kind == OptionKind::number) {
                        const tools::NumberOption* declared = nullptr;
                        for (const tools::NumberOption* o : tools::tool_numbers(tool))
                            if (o->id == c.id) declared = o;
                        // Numbers of the operations in progress (the crop's straighten) are
                        // the operation's, not a setting's.
                        if (!tools::number_option(c.id)) continue;
                        ASSERT_NE(declared, nullptr) << c.id;
                        EXPECT_EQ(c.min, declared->min) << c.id;
                        EXPECT_EQ(c.max, declared->max) << c.id;
                        EXPECT_EQ(c.unit, tools::unit_text(declared->unit)) << c.id;
                        EXPECT_EQ(c.label, l10n::options().*declared->label) << c.id;
                        EXPECT_DOUBLE_EQ(c.value,
                                         tools::shown_value(e->tool_settings(), *declared));
                        shown.insert(c.id);
                    } else if (c.kind == OptionKind::toggle) {
                        const tools::ToggleOption* declared = nullptr;
                        for (const tools::ToggleOption* o : tools::tool_toggles(tool))
                            if (o->id == c.id) declared = o;
                        if (!tools::toggle_option(c.id)) continue;
                        ASSERT_NE(declared, nullptr) << c.id;
                        EXPECT_EQ(c.on, e->tool_settings().*declared->field) << c.id;
                        EXPECT_EQ(c.label, l10n::options().*declared->label) << c.id;
                        shown.insert(c.id);
                    }
                }
            }
        }
        CanvasToolsTesting::tool_settings(*e).shape_kind = 0;
        for (const tools::NumberOption* o : tools::tool_numbers(tool))
            EXPECT_TRUE(shown.count(std::string(o->id))) << o->id << " is declared but never shown";
        for (const tools::ToggleOption* o : tools::tool_toggles(tool))
            EXPECT_TRUE(shown.count(std::string(o->id))) << o->id << " is declared but never shown";
    }
}

// Every segmented control of a tool setting is a declared choice of the tool, with the declared
// choices' names and icons in order and the chosen one marked; every declared choice shows.
TEST(DeclaredOptions, TheBarShowsEachToolsDeclaredChoices) {
    auto e = Editor::create({});
    const auto& t = l10n::options();
    for (std::uint8_t i = 0; i < tools::tool_count; ++i) {
        const Tool tool = Tool(i);
        SCOPED_TRACE(std::string(tool_key(tool)));
        CanvasToolsTesting::tool_state(*e).set_tool(tool);
        std::set<std::string> shown;
        for (bool advanced : {false, true}) {
            for (const OptionControl& c :
                 options_bar(OptionsBarSource::of(e->canvas_tools()), advanced)) {
                if (c.kind != OptionKind::segments) continue;
                const tools::ChoiceOption* declared = tools::choice_option(c.id);
                if (!declared) continue;  // the liquify brush's mode is not a setting
                bool the_tools = false;
                for (const tools::ChoiceOption* o : tools::tool_choices(tool))
                    the_tools |= o == declared;
                EXPECT_TRUE(the_tools) << c.id;
                ASSERT_EQ(c.segments.size(), declared->choices.size()) << c.id;
                EXPECT_EQ(c.selected, tools::chosen_index(e->tool_settings(), *declared));
                for (std::size_t k = 0; k < c.segments.size(); ++k) {
                    const tools::Choice& ch = declared->choices[k];
                    const std::string name(ch.label ? t.*ch.label : ch.fixed);
                    if (ch.icon.empty()) {
                        EXPECT_EQ(c.segments[k].label, name) << c.id << " " << k;
                    } else {
                        EXPECT_EQ(c.segments[k].icon, ch.icon) << c.id << " " << k;
                        EXPECT_EQ(c.segments[k].tip_title, name) << c.id << " " << k;
                    }
                }
                shown.insert(c.id);
            }
        }
        for (const tools::ChoiceOption* o : tools::tool_choices(tool))
            EXPECT_TRUE(shown.count(std::string(o->id))) << o->id << " is declared but never shown";
    }
}

// The shape kinds' own numbers show with their kind alone.
TEST(DeclaredOptions, AShapeKindsOwnNumberShowsWhileItIsChosen) {
    auto e = Editor::create({});
    CanvasToolsTesting::tool_state(*e).set_tool(Tool::shapes);
    for (std::uint8_t kind = 0; kind < 8; ++kind) {
        CanvasToolsTesting::tool_settings(*e).shape_kind = kind;
        std::set<std::string> ids;
        for (const OptionControl& c : options_bar(OptionsBarSource::of(e->canvas_tools()), true))
            ids.insert(c.id);
        EXPECT_EQ(ids.count("radius"), kind == 1 ? 1u : 0u) << int(kind);
        EXPECT_EQ(ids.count("sides"), kind == 3 ? 1u : 0u) << int(kind);
    }
}

// The bar shows a tool's declared options in the order of the tool's one list, whatever kind
// each is; a number a choice brings shows in its place while that choice is chosen.
TEST(DeclaredOptions, TheBarFollowsTheToolsOneListInOrder) {
    auto e = Editor::create({});
    const auto id_of = [](const tools::ToolOption& o) {
        return std::visit([](const auto* p) { return std::string(p->id); }, o);
    };
    for (std::uint8_t i = 0; i < tools::tool_count; ++i) {
        const Tool tool = Tool(i);
        SCOPED_TRACE(std::string(tool_key(tool)));
        CanvasToolsTesting::tool_state(*e).set_tool(tool);
        for (std::uint8_t kind : {0, 1, 3}) {
            CanvasToolsTesting::tool_settings(*e).shape_kind = kind;
            std::set<std::string> listed;
            std::vector<std::string> expected;
            for (const tools::ToolOption& o : tools::tool_options(tool)) {
                listed.insert(id_of(o));
                const auto* n = std::get_if<const tools::NumberOption*>(&o);
                if (n && ((*n)->id == "radius" || (*n)->id == "sides") &&
                    (*n)->id != (kind == 1   ? "radius"
                                 : kind == 3 ? "sides"
                                             : ""))
                    continue;
                expected.push_back(id_of(o));
            }
            std::vector<std::string> shown;
            for (const OptionControl& c :
                 options_bar(OptionsBarSource::of(e->canvas_tools()), true))
                if (!c.id.empty() && listed.count(c.id)) shown.push_back(c.id);
            EXPECT_EQ(shown, expected) << int(kind);
        }
    }
    CanvasToolsTesting::tool_settings(*e).shape_kind = 0;
    // The bar's fields stand on the list alone: a tool with none shows none of them.
    CanvasToolsTesting::tool_state(*e).set_tool(Tool::colour_picker);
    for (const OptionControl& c : options_bar(OptionsBarSource::of(e->canvas_tools()), true))
        EXPECT_TRUE(c.kind == OptionKind::title || c.kind == OptionKind::separator) << c.id;
}

}  // namespace
}  // namespace corvel_app::editor::chrome
