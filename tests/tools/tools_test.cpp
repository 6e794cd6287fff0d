/*
 * Checks the tool table through its lookups by walking the tool numbers below tool_count, or a few
 * chosen tools and tasks, and comparing the answers with fixed expectations. Texts come from the
 * current interface language, which is global, so a test sets the language before it reads a
 * record, and a guard puts language 0 back when the test ends.
 */
#include "tools/tool_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "l10n/l10n.h"

namespace corvel_app::editor {
namespace {

// Resets to language 0, not to whichever language was current before.
struct LanguageGuard {
    ~LanguageGuard() { l10n::set_ui_language(0); }
};

TEST(ToolCatalogue, EveryToolHasItsRecordInEveryLanguage) {
    LanguageGuard guard;
    // Tool numbers that have no alias. The check runs both ways: an alias on a listed tool fails,
    // and so does a missing one on any other.
    const std::set<int> without_alias{0, 7, 11, 13, 14, 17, 20, 22, 23, 28, 32, 33, 34, 35};
    std::set<std::string_view> keys;
    for (std::uint8_t i = 0; i < tool_count; ++i) {
        const Tool tool = Tool(i);
        keys.insert(tool_key(tool));
        l10n::set_ui_language(0);
        // Read in language 0 and kept as the reference for the other languages below.
        const ToolInfo en = tool_info(tool);
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(en.shortcut))) << int(i);
        EXPECT_EQ(en.alias.has_value(), !without_alias.count(i)) << int(i);
        EXPECT_FALSE(en.icon.empty()) << int(i);
        for (int lang = 1; lang < l10n::language_count; ++lang) {
            l10n::set_ui_language(std::uint8_t(lang));
            const ToolInfo other = tool_info(tool);
            EXPECT_FALSE(other.name.empty() || other.short_label.empty() || other.tooltip.empty())
                << int(i) << " " << lang;
            // Keys, letters and pictures do not change with the language.
            EXPECT_EQ(other.shortcut, en.shortcut);
            EXPECT_EQ(other.icon, en.icon);
            EXPECT_EQ(other.alias.has_value(), en.alias.has_value());
        }
    }
    // A set drops duplicates, so the sizes match only if no two tools share a key.
    EXPECT_EQ(keys.size(), std::size_t(tool_count));
}

TEST(ToolCatalogue, TheEnglishRecordsAsTheToolsShowThem) {
    LanguageGuard guard;
    l10n::set_ui_language(0);
    const ToolInfo box = tool_info(Tool::box_select);
    EXPECT_EQ(box.name, "Box select");
    EXPECT_EQ(box.short_label, "Select");
    EXPECT_EQ(box.shortcut, 'M');
    EXPECT_EQ(box.alias, "Also called: Rectangular Marquee");
    EXPECT_EQ(tool_key(Tool::box_select), "rect-select");
    EXPECT_EQ(tool_info(Tool::edit_path_points).alias, "Direct Selection");
    EXPECT_EQ(tool_info(Tool::zoom).tooltip, "Click to zoom in, Alt-click to zoom out.");
    l10n::set_ui_language(1);
    // The name follows the language while the key stays the same.
    EXPECT_EQ(tool_info(Tool::brush).name, "Pinsel");
    EXPECT_EQ(tool_key(Tool::brush), "brush");
}

TEST(ToolCatalogue, TasksChooseTheirToolsAndTheBasicSetHasTen) {
    // Indexed by task number; the last task, 8, has no tool and must give nullopt.
    const std::optional<Tool> expected[] = {Tool::paint_select, Tool::remove_spots, Tool::move,
                                            Tool::move,         Tool::move,         Tool::text,
                                            Tool::remove_spots, Tool::move,         std::nullopt};
    for (std::uint8_t task = 0; task < 9; ++task)
        EXPECT_EQ(tool_for_task(task), expected[task]) << int(task);
    int basic = 0;
    for (std::uint8_t i = 0; i < tool_count; ++i) basic += is_basic_tool(Tool(i));
    EXPECT_EQ(basic, 10);
    EXPECT_TRUE(is_basic_tool(Tool::shapes));
    EXPECT_FALSE(is_basic_tool(Tool::pen));
}

}  // namespace
}  // namespace corvel_app::editor
