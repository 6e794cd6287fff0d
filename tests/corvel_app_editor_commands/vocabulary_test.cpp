/*
 * Checks the list of editor commands and how they are registered with the keymap, built by name
 * and compared. Registration fills a registry shared by the whole process, so tests that look
 * commands up call it first, and repeating it must be harmless. Commands that carry data cannot be
 * built from JSON, while the plain kinds tested here ignore what they are given.
 */
#include "corvel_app/editor/commands/vocabulary.h"

#include <gtest/gtest.h>

#include <set>

namespace corvel_app::editor::commands {
namespace vocabulary_test {
namespace {

using shell::keymap::build_command;
using shell::keymap::command;

TEST(CommandVocabulary, RegistersTheHundredAndFifteenKindsOnceSaveAsFirst) {
    register_editor_commands();
    register_editor_commands();  // a second call adds nothing
    std::vector<shell::keymap::RegisteredCommand> corvel;
    // The registry may also hold commands from elsewhere, so only names with the editor's prefix
    // are counted. Their registration order is kept, which the first and last checks rely on.
    for (const auto& r : shell::keymap::registered_commands())
        if (r.name.starts_with("corvel::")) corvel.push_back(r);
    ASSERT_EQ(corvel.size(), 115u);
    EXPECT_EQ(corvel.front().name, names::SaveAs);
    EXPECT_EQ(corvel.back().name, names::DuplicateDocument);
    std::set<std::string_view> distinct;
    int with_data = 0, documented = 0;
    for (const auto& r : corvel) {
        distinct.insert(r.name);
        // A bool adds 0 or 1, so these sums count the commands for which the condition holds.
        with_data += r.carries_data;
        documented += !r.documentation.empty();
    }
    EXPECT_EQ(distinct.size(), 115u);
    EXPECT_EQ(with_data, 4);
    EXPECT_EQ(documented, 3);
    EXPECT_EQ(vocabulary()[105].documentation, "Opens the sheet of one filter.");
}

TEST(CommandVocabulary, PlainKindsBuildFromAnyJsonAndKindsWithDataNever) {
    register_editor_commands();
    for (const auto& j : {nlohmann::json(nullptr), nlohmann::json::object(),
                          nlohmann::json::array({1, 2}), nlohmann::json(3)}) {
        // The JSON value must leave no trace: the result equals the command made directly from the
        // name, whatever was passed.
        auto undo = build_command(names::Undo, j);
        ASSERT_TRUE(undo.ok());
        EXPECT_EQ(*undo, command(names::Undo));
        EXPECT_NE(*undo, command(names::Redo));
        for (std::string_view name :
             {names::OpenAdjustment, names::OpenFilter, names::OpenRecent, names::ViewChannel}) {
            auto r = build_command(name, j);
            ASSERT_FALSE(r.ok()) << name;
            EXPECT_EQ(r.error(), std::string(name) + " cannot be built from JSON");
        }
    }
    // NewGroup has no raiser but is registered, so it can be built by name.
    EXPECT_TRUE(build_command(names::NewGroup, nullptr).ok());
}

TEST(CommandValues, EqualityFollowsKindAndData) {
    EXPECT_NE(open_adjustment(1), open_adjustment(2));
    EXPECT_NE(open_adjustment(1), open_filter(1));
    // No channel equals itself but differs from channel 0, so an absent index must not be treated
    // as zero.
    EXPECT_EQ(view_channel(std::nullopt), view_channel(std::nullopt));
    EXPECT_NE(view_channel(std::nullopt), view_channel(0));
    EXPECT_NE(view_channel(0), view_channel(1));
    const Command recent = open_recent(3);
    const Command copy = recent;
    EXPECT_EQ(copy, recent);
    EXPECT_EQ(copy.name, "corvel::OpenRecent");
}

}  // namespace
}  // namespace vocabulary_test
}  // namespace corvel_app::editor::commands
