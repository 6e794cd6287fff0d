// The AI Connect page on the real settings files of a private home folder: set-up, the rows
// it then shows, and removal.
#include "shell/ai/assistant_files.h"

#include <gtest/gtest.h>

#include "l10n/l10n.h"
#include "support/temp_folder.h"

namespace {

using namespace shell::ai;

TEST(AiAssistantFiles, SetUpShowsInTheRowsAndRemovalTakesItOut) {
    // Notices are compared as English text, which language 0 selects.
    l10n::set_ui_language(0);
    test_support::TempFolder home;
    // An empty settings folder is enough for this client to count as present: its row reads
    // NotSetUp, while the client without a folder reads NotFound.
    std::filesystem::create_directories(home.path / ".codex");
    const std::filesystem::path exe = home.path / "lumara";
    test_support::write_file(exe, "");
    AssistantFiles files(
        "orvane-corvel",
        [&] {
            return ai_connect::FolderEnvironment{home.path.string(), {}, {}};
        },
        [&] { return std::optional<std::filesystem::path>(exe); });
    // The session carries both the notice and the cached rows from one call to the next.
    Session session;
    PageContext ctx{session,
                    files,
                    [] { return Clock::now(); },
                    "Orvane Lumara",
                    [] { return false; },
                    [](const std::string&) {}};
    EXPECT_EQ(ai_client_rows(ctx),
              (std::vector<ClientRow>{{AssistantClient::ClaudeDesktop, ClientState::NotFound},
                                      {AssistantClient::Codex, ClientState::NotSetUp}}));

    // Set-up is allowed for a client that was not found, and its row then reads SetUp.
    run_ai_setup_action(ctx, AssistantClient::ClaudeDesktop, true);
    EXPECT_EQ(session.page_notice().value_or(""), "Done. Restart Claude Desktop to finish.");
    run_ai_setup_action(ctx, AssistantClient::Codex, true);
    // The clock is the real one, so these rows would still be the cached ones if the actions had
    // not dropped them.
    EXPECT_EQ(ai_client_rows(ctx),
              (std::vector<ClientRow>{{AssistantClient::ClaudeDesktop, ClientState::SetUp},
                                      {AssistantClient::Codex, ClientState::SetUp}}));
    EXPECT_NE(test_support::read_file(home.path / ".codex" / "config.toml")
                  .find("tool_timeout_sec = 900"),
              std::string::npos);

    run_ai_setup_action(ctx, AssistantClient::Codex, false);
    EXPECT_EQ(session.page_notice().value_or(""), "Removed. Restart Codex to finish.");
    // Removal leaves the settings folder in place, so the state goes back to NotSetUp and not to
    // NotFound.
    EXPECT_EQ(ai_client_rows(ctx)[1].state, ClientState::NotSetUp);

    // Without a home folder there is no entry and so no rows.
    AssistantFiles homeless(
        "orvane-corvel", [] { return ai_connect::FolderEnvironment{}; },
        [&] { return std::optional<std::filesystem::path>(exe); });
    // A new session is needed, as the first one may still hold cached rows.
    Session other;
    PageContext none{other,
                     homeless,
                     [] { return Clock::now(); },
                     "Orvane Lumara",
                     [] { return false; },
                     [](const std::string&) {}};
    EXPECT_TRUE(ai_client_rows(none).empty());
}

}  // namespace
