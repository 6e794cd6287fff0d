// One check over every text table: each slot is filled in all seven languages, each
// translation keeps exactly the English text's placeholders (a dropped or renamed "{name}" would
// show the braces or lose the value), and the compiled texts are those of the table's TOML file
// as a TOML reader other than the build's generator reads it.
#include <cpptoml.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "l10n/actions_texts.h"
#include "l10n/adjust_row_texts.h"
#include "l10n/ai_approval_texts.h"
#include "l10n/ai_tool_texts.h"
#include "l10n/base_texts.h"
#include "l10n/canvas_texts.h"
#include "l10n/canvas_tool_texts.h"
#include "l10n/chrome_texts.h"
#include "l10n/color_texts.h"
#include "l10n/command_extra_texts.h"
#include "l10n/command_texts.h"
#include "l10n/draw_tool_texts.h"
#include "l10n/edit_texts.h"
#include "l10n/editor_core_texts.h"
#include "l10n/editor_texts.h"
#include "l10n/file_task_texts.h"
#include "l10n/files_texts.h"
#include "l10n/fill_layer_texts.h"
#include "l10n/filter_texts.h"
#include "l10n/home_texts.h"
#include "l10n/inspector_texts.h"
#include "l10n/layer_edit_texts.h"
#include "l10n/layers_panel_texts.h"
#include "l10n/learn_guide_texts.h"
#include "l10n/learn_texts.h"
#include "l10n/live_texts.h"
#include "l10n/menu_texts.h"
#include "l10n/models_texts.h"
#include "l10n/options_texts.h"
#include "l10n/paths_view_texts.h"
#include "l10n/picture_io_texts.h"
#include "l10n/picture_sheet_texts.h"
#include "l10n/properties_texts.h"
#include "l10n/recovery_texts.h"
#include "l10n/settings_texts.h"
#include "l10n/sheet_body_texts.h"
#include "l10n/sheet_texts.h"
#include "l10n/shell_texts.h"
#include "l10n/start_task_texts.h"
#include "l10n/text_panel_texts.h"
#include "l10n/tool_texts.h"
#include "l10n/toolkit_texts.h"
#include "l10n/tour_texts.h"
#include "l10n/ui_texts.h"
#include "l10n/welcome_texts.h"

namespace every_table_test {

namespace {

// The "{…}" names of a text; an unclosed brace counts as a name of its own so it is reported.
std::multiset<std::string> placeholders(l10n::Text t) {
    // A multiset rather than a set, because a translation that uses a name twice where English has
    // it once must come out as different. The order of the names is lost, so a translation is free
    // to move them.
    std::multiset<std::string> out;
    // The search resumes one character after the last open brace, not after its close, so a brace
    // inside another is counted too: "{a{b}" gives "{a{b}" and "{b}".
    for (std::size_t open = t.find('{'); open != l10n::Text::npos; open = t.find('{', open + 1)) {
        std::size_t close = t.find('}', open);
        out.insert(std::string(t.substr(open, close == l10n::Text::npos ? 1 : close - open + 1)));
        // With no close from here to the end, later open braces would be unclosed as well, so a
        // single "{" entry stands for all of them.
        if (close == l10n::Text::npos) break;
    }
    return out;
}

// Every text as "table id lang text" lines, so two builds can be compared byte for byte
// (LUMARA_L10N_DUMP names the file the check below writes them to).
std::vector<std::string>& dump_lines() {
    // Built on first use and kept until the program ends: check_table appends to it for each
    // table, and the end of the big test sorts and writes it.
    static std::vector<std::string> lines;
    return lines;
}

// Keeps a record on one line of the dump. The backslash is doubled so that a text holding a real
// line break and one holding a backslash followed by "n" still give different lines.
std::string escaped(l10n::Text t) {
    std::string out;
    for (char c : t) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// The compiled table against src/l10n/<name>_texts.toml: the same slots, each with the same
// seven texts, so an escaping or column slip in the generated rows shows.
template <class Record>
void check_against_toml(const std::string& table_name, const l10n::Table<Record>& table) {
    // The table name doubles as the file stem: "menu" reads src/l10n/menu_texts.toml under the
    // source folder that the build passes in as a macro.
    const std::string path =
        std::string(LUMARA_SOURCE_DIR) + "/src/l10n/" + table_name + "_texts.toml";
    std::shared_ptr<cpptoml::table> file;
    try {
        file = cpptoml::parse_file(path);
    } catch (const cpptoml::parse_exception& e) {
        // A file that can't be read is recorded as a failure without ending the test: only this
        // function returns, and check_table still runs its other checks on the compiled table.
        ADD_FAILURE() << path << ": " << e.what();
        return;
    }
    // Keyed by slot name, so the order of the slots in the record and in the file doesn't matter.
    // The languages are walked from 0 upwards on both sides, which puts each translation at the
    // same index.
    std::map<std::string, std::vector<std::string>> compiled;
    for (int lang = 0; lang < l10n::language_count; ++lang)
        table.in(lang).for_each(
            [&](const char* slot, l10n::Text t) { compiled[slot].push_back(std::string(t)); });
    std::map<std::string, std::vector<std::string>> written;
    for (const auto& [slot, value] : *file) {
        ASSERT_TRUE(value->is_table()) << path << ": " << slot;
        // The entry is made before any text is read, so a slot that exists only in the file still
        // shows up as a difference.
        auto& cells = written[slot];
        for (int lang = 0; lang < l10n::language_count; ++lang) {
            auto text = value->as_table()->template get_as<std::string>(
                std::string(l10n::language_code(lang)));
            // A missing or non-string translation gets a marker instead of being skipped. Skipping
            // would shift the later languages by one place and blur which of them is at fault.
            cells.push_back(text ? *text : "<missing>");
        }
    }
    // Comparing the whole maps catches a slot present on one side only as well as a changed text.
    EXPECT_EQ(compiled, written) << path;
}

// Runs the TOML comparison, collects the dump lines, then checks for empty slots and placeholders.
// The checks don't stop one another, so one run reports the problems of all the tables.
template <class Record>
void check_table(const char* table_name, const l10n::Table<Record>& table) {
    // Adds the table's name to each failure reported until this function returns, including those
    // from check_against_toml.
    SCOPED_TRACE(table_name);
    check_against_toml(table_name, table);
    for (int lang = 0; lang < l10n::language_count; ++lang)
        table.in(lang).for_each([&](const char* slot, l10n::Text t) {
            // The fields are parted by tabs with the table name first, so sorting the finished
            // lines groups them by table, then by slot.
            dump_lines().push_back(std::string(table_name) + "\t" + slot + "\t" +
                                   std::string(l10n::language_code(lang)) + "\t" + escaped(t) +
                                   "\n");
        });
    EXPECT_EQ(l10n::empty_slots(table), std::vector<std::string>{});
    std::vector<std::multiset<std::string>> english;
    // Language 0 is English. Its placeholder sets are stored by position, which works because
    // for_each visits the slots of one record type in the same order for each language.
    table.in(0).for_each([&](const char*, l10n::Text t) { english.push_back(placeholders(t)); });
    for (int lang = 1; lang < l10n::language_count; ++lang) {
        // Starts again at 0 for each language, to stay in step with the English list.
        std::size_t i = 0;
        table.in(lang).for_each([&](const char* slot, l10n::Text t) {
            EXPECT_EQ(placeholders(t), english[i])
                << slot << " (" << l10n::language_code(lang) << "): " << t;
            ++i;
        });
    }
}

// The string given with each table must match the stem of its TOML file, not the variable's name:
// picture_sheets_table goes with "picture_sheet". A new table is covered only once it has a line
// here.
TEST(EveryTextTable, FilledInEveryLanguageWithTheEnglishPlaceholders) {
    check_table("actions", l10n::actions_table);
    check_table("adjust_row", l10n::adjust_row_table);
    check_table("ai_approval", l10n::ai_approval_table);
    check_table("ai_tool", l10n::ai_tool_table);
    check_table("base", l10n::base_table);
    check_table("canvas", l10n::canvas_table);
    check_table("canvas_tool", l10n::canvas_tool_table);
    check_table("draw_tool", l10n::draw_tool_table);
    check_table("chrome", l10n::chrome_table);
    check_table("color", l10n::color_table);
    check_table("command", l10n::command_table);
    check_table("command_extra", l10n::command_extra_table);
    check_table("edit", l10n::edit_table);
    check_table("editor", l10n::editor_table);
    check_table("editor_core", l10n::editor_core_table);
    check_table("file_task", l10n::file_task_table);
    check_table("files", l10n::files_table);
    check_table("fill_layer", l10n::fill_layer_table);
    check_table("filter_group", l10n::filter_group_table);
    check_table("filter_label", l10n::filter_label_table);
    check_table("filter_name", l10n::filter_name_table);
    check_table("home", l10n::home_table);
    check_table("inspector", l10n::inspector_table);
    check_table("layer_edit", l10n::layer_edit_table);
    check_table("layers_panel", l10n::layers_panel_table);
    check_table("live", l10n::live_table);
    check_table("learn_guide", l10n::learn_guide_table);
    check_table("learn", l10n::learn_table);
    check_table("menu", l10n::menu_table);
    check_table("models", l10n::models_table);
    check_table("options", l10n::options_table);
    check_table("picture_io", l10n::picture_io_table);
    check_table("picture_sheet", l10n::picture_sheets_table);
    check_table("properties", l10n::properties_table);
    check_table("paths_view", l10n::paths_view_table);
    check_table("recovery", l10n::recovery_table);
    check_table("settings", l10n::settings_table);
    check_table("sheet", l10n::sheet_table);
    check_table("sheet_body", l10n::sheet_body_table);
    check_table("shell", l10n::shell_table);
    check_table("start_task", l10n::start_task_table);
    check_table("tool", l10n::tool_table);
    check_table("toolkit", l10n::toolkit_table);
    check_table("tour", l10n::tour_table);
    check_table("ui", l10n::ui_table);
    check_table("text_panel", l10n::text_panel_table);
    check_table("welcome", l10n::welcome_table);
    // Has to come after the check_table calls, as they fill the lines that are written here.
    // Without the variable nothing is written.
    if (const char* path = std::getenv("LUMARA_L10N_DUMP")) {
        // Sorting makes the dump independent of the order of the calls above and of the slots in a
        // record.
        std::sort(dump_lines().begin(), dump_lines().end());
        // Binary mode keeps line ends as a bare "\n" on Windows too, which a byte for byte
        // comparison needs.
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : dump_lines()) out << line;
        EXPECT_TRUE(out.good()) << path;
    }
}

// Tests the helper itself, since a placeholders() that found nothing would let the big test pass
// for any translation.
TEST(EveryTextTable, APlaceholderCheckSeesDroppedAndUnclosedNames) {
    EXPECT_EQ(placeholders("Saved {name} in {folder}"),
              (std::multiset<std::string>{"{folder}", "{name}"}));
    // The left side gives "{" and the right side "{name}", so a lost closing brace is seen.
    EXPECT_NE(placeholders("Saved {name"), placeholders("Saved {name}"));
    // Two "{n}" entries against one: a plain set would call these equal.
    EXPECT_NE(placeholders("{n} of {n}"), placeholders("{n}"));
}

}  // namespace
}  // namespace every_table_test
