/*
 * Checks the logic behind the page that connects assistants to the app, with the settings files
 * replaced by a fake in memory. Reading the rows asks the fake for each client's state and keeps
 * the result in the session; a set-up or removal writes through the fake, drops the kept rows and
 * leaves a notice. The remaining tests cover texts and buttons by state, the session's status
 * line, the settings text for copying and the check for temporary places. Tests that compare texts
 * need the language set to 0 first.
 */
#include "shell/ai/assistant_page.h"

#include <gtest/gtest.h>

#include <map>

#include "l10n/l10n.h"

namespace {

using namespace shell::ai;
using namespace std::chrono_literals;

// Keeps the clients' states in a map and counts the calls made to it, so a test can tell a cached
// answer from a fresh one and a refused action from one that was tried.
class FakeConfigs : public ClientConfigs {
  public:
    // A test that resets this gets a page with no server to offer, and so no rows and nothing to
    // copy.
    std::optional<ServerEntry> entry = ServerEntry{"orvane-corvel", "/opt/lumara/lumara"};
    std::map<AssistantClient, ClientState> states{
        {AssistantClient::ClaudeDesktop, ClientState::NotSetUp},
        {AssistantClient::Codex, ClientState::SetUp}};
    // Goes up once per client, so one full read of the rows adds 2.
    int detections = 0;
    // Counts attempts, failed ones included, because it is raised before the fail flag is looked
    // at.
    int writes = 0;
    bool fail = false;

    std::optional<ServerEntry> server_entry() override { return entry; }
    ClientState detect(AssistantClient c, const ServerEntry&) override {
        ++detections;
        return states[c];
    }
    common::Status<std::string> set_up(AssistantClient c, const ServerEntry&) override {
        ++writes;
        // A failure returns before the state changes. The path in the message lets a test see that
        // the details go to the warning and not to the user's notice.
        if (fail) return common::err(std::string("/home/u/.config/Claude/x.json: denied"));
        states[c] = ClientState::SetUp;
        return common::ok();
    }
    common::Status<std::string> remove(AssistantClient c, const ServerEntry&) override {
        ++writes;
        if (fail) return common::err(std::string("/home/u/x: denied"));
        states[c] = ClientState::NotSetUp;
        return common::ok();
    }
};

// Everything a page call needs, with a clock that moves only when a test moves it. The callbacks
// in ctx capture this, so a Page must not be copied or moved: the copy's callbacks would still
// read the old object.
struct Page {
    Session session;
    FakeConfigs configs;
    // Starts well above zero so that a test can also turn the clock back.
    Clock::time_point t{std::chrono::seconds(1000)};
    bool temporary = false;
    std::vector<std::string> warnings;
    int notified = 0;
    PageContext ctx{session,
                    configs,
                    [this] { return t; },
                    "Orvane Lumara",
                    [this] { return temporary; },
                    [this](const std::string& w) { warnings.push_back(w); }};
    Page() {
        l10n::set_ui_language(0);
        session.observe([this] { ++notified; });
    }
};

TEST(AiClientRows, AreCachedForThreeSecondsAndReadAgainAfterAnAction) {
    struct Case {
        std::chrono::milliseconds second_read_after;
        int detections;  // two clients per read
    };
    // At 2900 ms the second read still comes from the cache, so detections stay at 2; at exactly
    // 3000 ms the cache has run out and they reach 4. A clock that went back by 5 seconds does not
    // make the cache stale.
    for (Case c : {Case{0ms, 2}, Case{2900ms, 2}, Case{3000ms, 4}, Case{-5000ms, 2}}) {
        SCOPED_TRACE(c.second_read_after.count());
        Page p;
        auto first = ai_client_rows(p.ctx);
        ASSERT_EQ(first.size(), 2u);
        EXPECT_EQ(first[0].client, AssistantClient::ClaudeDesktop);
        EXPECT_EQ(first[1].client, AssistantClient::Codex);
        p.t += c.second_read_after;
        // The rows are equal in every case, as no state changed; only the detection count shows
        // where they came from.
        EXPECT_EQ(ai_client_rows(p.ctx), first);
        EXPECT_EQ(p.configs.detections, c.detections);
    }
    // A set-up reads again at once, whatever the cache's age.
    Page p;
    ai_client_rows(p.ctx);
    run_ai_setup_action(p.ctx, AssistantClient::ClaudeDesktop, true);
    EXPECT_EQ(ai_client_rows(p.ctx)[0].state, ClientState::SetUp);
    // Two detections for the first read and two for the read after the action; the set-up itself
    // asks for none.
    EXPECT_EQ(p.configs.detections, 4);
}

TEST(AiClientRows, AreEmptyWithoutAServerEntryOrReadableFiles) {
    Page p;
    // Without an entry there is nothing to compare the settings with, so no client is even looked
    // at.
    p.configs.entry.reset();
    EXPECT_TRUE(ai_client_rows(p.ctx).empty());
    EXPECT_EQ(p.configs.detections, 0);
    // Still has a server entry, so the empty result below can come only from reads_assistants
    // being false.
    struct Unreadable : FakeConfigs {
        bool reads_assistants() const override { return false; }
    };
    Session s;
    Unreadable configs;
    PageContext ctx{s, configs, [] { return Clock::now(); }, "X", [] { return false; }, {}};
    EXPECT_TRUE(ai_client_rows(ctx).empty());
    EXPECT_EQ(configs.detections, 0);
}

TEST(AiSetupAction, SetsTheNoticeForEachOutcome) {
    struct Case {
        bool install, fail, temporary;
        std::string notice;
        int writes;
        // Whether the session's cached rows are gone after the action, which forces the next read
        // to look again.
        bool rows_dropped;
    };
    const Case cases[] = {
        {true, false, false, "Done. Restart Claude Desktop to finish.", 1, true},
        {false, false, false, "Removed. Restart Claude Desktop to finish.", 1, true},
        {true, true, false,
         "The settings of Claude Desktop could not be changed. They were left as they were.", 1,
         true},
        {true, false, true,
         "Orvane Lumara is running from a temporary place, such as a download folder or a "
         "mounted image. Move it to a lasting folder and open it from there, then set up "
         "assistants.",
         0, false},
        // Removal stays allowed in a temporary place.
        {false, false, true, "Removed. Restart Claude Desktop to finish.", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        Page p;
        p.configs.fail = c.fail;
        p.temporary = c.temporary;
        // Fills the cache first; otherwise a missing cache afterwards would prove nothing. It also
        // notifies nobody, since the count below is 1 for the action alone.
        ai_client_rows(p.ctx);
        run_ai_setup_action(p.ctx, AssistantClient::ClaudeDesktop, c.install);
        EXPECT_EQ(p.session.page_notice().value_or(""), c.notice);
        EXPECT_EQ(p.configs.writes, c.writes);
        // A failed write drops the rows as well, while a set-up refused for its temporary place
        // never reaches the files and keeps them.
        EXPECT_EQ(!p.session.client_rows().has_value(), c.rows_dropped);
        EXPECT_EQ(p.notified, 1);
        EXPECT_EQ(p.warnings.size(), c.fail ? 1u : 0u);
    }
    Page p;
    p.configs.fail = true;
    // The failing removal shows the full warning text, with the client's name and the path that
    // the notice leaves out.
    run_ai_setup_action(p.ctx, AssistantClient::Codex, false);
    ASSERT_EQ(p.warnings.size(), 1u);
    EXPECT_EQ(p.warnings[0], "AI Connect setup for Codex failed: /home/u/x: denied");
}

TEST(AiRowPresentation, StateTextsAndButtons) {
    l10n::set_ui_language(0);
    struct Case {
        ClientState state;
        bool temporary;
        std::string text;
        std::vector<SetupButton> buttons;
    };
    // The bool in each button is the install flag: true for Set Up and Update, false for Remove. A
    // temporary place takes away the installing buttons and leaves Remove, and an unreadable
    // settings file gives no button at all.
    const Case cases[] = {
        {ClientState::NotFound, false, "Not found on this computer", {{"Set Up", true}}},
        {ClientState::NotFound, true, "Not found on this computer", {}},
        {ClientState::NotSetUp, false, "Not set up yet", {{"Set Up", true}}},
        {ClientState::SetUp, true, "Set up", {{"Remove", false}}},
        {ClientState::SetUpElsewhere,
         false,
         "Set up for Orvane Lumara in another folder",
         {{"Remove", false}, {"Update", true}}},
        {ClientState::SetUpElsewhere,
         true,
         "Set up for Orvane Lumara in another folder",
         {{"Remove", false}}},
        {ClientState::Unreadable, false, "Its settings file could not be read", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.temporary ? " (temporary)" : ""));
        EXPECT_EQ(client_state_text(c.state, "Orvane Lumara"), c.text);
        EXPECT_EQ(client_buttons(c.state, c.temporary), c.buttons);
    }
    l10n::set_ui_language(1);
    EXPECT_EQ(client_buttons(ClientState::NotSetUp, false)[0].label, "Einrichten");
    // The language is shared by the whole program, so it is put back for the tests that follow.
    l10n::set_ui_language(0);
}

TEST(AiSessionStatus, ReadsByState) {
    l10n::set_ui_language(0);
    // The start callback reports failure, so switching on leaves the session off, with a status
    // text that differs from a plain "Off".
    Session s(SessionSwitch{[] { return false; }, {}});
    EXPECT_EQ(session_status_text(s, "Orvane Lumara"), "Off");
    s.set_on(true);
    EXPECT_FALSE(s.on());
    EXPECT_EQ(session_status_text(s, "Orvane Lumara"),
              "AI Connect could not start. Try again, or restart Orvane Lumara.");

    int stops = 0;
    Session on(SessionSwitch{[] { return true; }, [&] { ++stops; }});
    on.set_on(true);
    EXPECT_EQ(session_status_text(on, "X"), "Waiting for an assistant");
    on.client_connected(1, "claude-code");
    on.client_connected(2, "codex");
    // The third connection has the same name as the first, and the status line names it once.
    on.client_connected(3, "claude-code");
    EXPECT_EQ(session_status_text(on, "X"), "Connected: claude-code, codex");
    // With connection 1 gone, 2 and 3 remain, so the shared name now comes second: names follow
    // the order of the connections still open.
    on.client_disconnected(1);
    EXPECT_EQ(session_status_text(on, "X"), "Connected: codex, claude-code");
    on.set_allowed_for_session(true);
    ask_every_time(on);
    EXPECT_FALSE(on.allowed_for_session());
    // Switching off calls the stop callback once and empties the list of connections, although two
    // clients never said they had left.
    on.set_on(false);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(session_status_text(on, "X"), "Off");
    EXPECT_TRUE(on.connected().empty());
}

TEST(AiCopySettings, QuotesTheCommandForAShell) {
    // A path with a quote, a dollar sign and a backquote must reach the shell as it stands.
    const ServerEntry entry{"orvane-corvel", "/home/o'neil/$HOME/`x`/lumara"};
    // The same command in three notations. In JSON and TOML the quote, dollar sign and backquote
    // need no escape; in the shell line the single quotes protect the last two, and the quote
    // itself closes the string, adds an escaped quote and opens it again.
    const std::string expected =
        "{\n"
        "  \"mcpServers\": {\n"
        "    \"orvane-corvel\": {\n"
        "      \"command\": \"/home/o'neil/$HOME/`x`/lumara\",\n"
        "      \"args\": [\n"
        "        \"--mcp\"\n"
        "      ]\n"
        "    }\n"
        "  }\n"
        "}\n"
        "\n"
        "Claude Code:\n"
        "claude mcp add 'orvane-corvel' -- '/home/o'\\''neil/$HOME/`x`/lumara' --mcp\n"
        "\n"
        "Codex, in ~/.codex/config.toml:\n"
        "[mcp_servers.orvane-corvel]\n"
        "command = \"/home/o'neil/$HOME/`x`/lumara\"\n"
        "args = [\"--mcp\"]\n"
        "tool_timeout_sec = 900\n";
    EXPECT_EQ(ai_settings_text(entry), expected);
    // An empty argument still needs its pair of quotes, or the shell would drop the word.
    EXPECT_EQ(posix_single_quoted(""), "''");
    // One opening quote, four characters for each of the two quotes, and one closing quote: ten
    // characters in all.
    EXPECT_EQ(posix_single_quoted("''"), "''\\'''\\'''");
    // A TOML bare key takes only letters, digits, underscores and dashes, so the name with a space
    // is quoted. In the value the double quote and the backslash are escaped.
    EXPECT_EQ(codex_settings_toml({"a b", "/x\"y\\z"}),
              "[mcp_servers.\"a b\"]\ncommand = \"/x\\\"y\\\\z\"\nargs = [\"--mcp\"]\n"
              "tool_timeout_sec = 900\n");
}

TEST(AiCopySettings, WritesTheClipboardAndSaysCopiedOnlyWithAnEntry) {
    Page p;
    std::string clip;
    copy_ai_settings(p.ctx, [&](const std::string& s) { clip = s; });
    EXPECT_NE(clip.find("claude mcp add"), std::string::npos);
    EXPECT_EQ(p.session.page_notice().value_or(""), "Copied");
    Page none;
    none.configs.entry.reset();
    std::string untouched = "before";
    // With no entry the clipboard callback is not called, so the old clipboard text survives and
    // no notice claims a copy.
    copy_ai_settings(none.ctx, [&](const std::string& s) { untouched = s; });
    EXPECT_EQ(untouched, "before");
    EXPECT_FALSE(none.session.page_notice());
}

TEST(TemporaryPlace, ComparesWholeComponentsAsWrittenAndResolved) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time apart, and remove_all clears what an earlier
    // run with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("lumara-tp-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "tmp" / "app");
    fs::create_directories(root / "opt");
    fs::create_symlink(root / "tmp" / "app", root / "opt" / "link");
    struct Case {
        fs::path exe;
        std::vector<fs::path> places;
        bool inside;
    };
    // Only folders and the link exist on disk, never the lumara files, so the check must also work
    // for a path whose last part is missing. A plain prefix test would wrongly put tmpx inside
    // tmp. A place given as a relative path matches nothing here.
    const Case cases[] = {
        {root / "tmp/app/lumara", {root / "tmp"}, true},
        {root / "tmp/app/lumara", {root / "tmp/"}, true},
        {root / "tmpx/lumara", {root / "tmp"}, false},
        {root / "opt/link/lumara", {root / "tmp"}, true},  // resolves into it
        {root / "opt/lumara", {root / "tmp"}, false},
        {root / "TMP/app/lumara", {root / "tmp"}, false},  // paths here tell case apart
        {root / "tmp/app/lumara", {"relative"}, false},
        {root / "tmp/app/lumara", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exe.string());
        EXPECT_EQ(path_inside_any(c.exe, c.places), c.inside);
    }
    fs::remove_all(root);
}

}  // namespace
