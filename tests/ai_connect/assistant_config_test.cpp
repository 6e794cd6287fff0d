// The assistants' settings files: golden edits of both formats, the file writer's backup and
// link handling, and the state each assistant is detected in.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ai_connect/assistant_config.h"
#include "ai_connect/config_json.h"
#include "ai_connect/config_toml.h"
#include "support/temp_folder.h"

namespace ai_connect {
namespace assistant_config_test {
namespace {
namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

// The golden texts below spell out this name and command literally, so changing either one means
// changing them too.
const ServerEntry entry{"orvane-corvel", "/opt/lumara/bin/lumara"};

// The editor has three outcomes: an error, success with a new text, and success without one, which
// means nothing has to be written. An error also returns the "<no change>" marker, but by then the
// EXPECT_TRUE has already failed the test, so the two cannot be confused.
std::string json_set(std::optional<std::string> old) {
    auto r = edit_mcp_servers_json(old, entry.name, entry);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
    return r.ok() && r->has_value() ? **r : "<no change>";
}
// Passing std::nullopt in place of the entry is what asks the editor for a removal.
std::string json_remove(std::string old) {
    auto r = edit_mcp_servers_json(old, entry.name, std::nullopt);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
    return r.ok() && r->has_value() ? **r : "<no change>";
}
// This mirrors json_set for the TOML editor, with std::nullopt as the old text standing for a file
// that does not exist yet.
std::string toml_set(std::optional<std::string> old) {
    auto r = edit_mcp_servers_toml(old, entry.name, entry);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
    return r.ok() && r->has_value() ? **r : "<no change>";
}
std::string toml_remove(std::string old) {
    auto r = edit_mcp_servers_toml(old, entry.name, std::nullopt);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
    return r.ok() && r->has_value() ? **r : "<no change>";
}

// The tests splice this value between hand-written structure lines, so it has to match the written
// entry byte for byte, down to the missing spaces after colons and commas.
constexpr const char* json_entry = R"({"command":"/opt/lumara/bin/lumara","args":["--mcp"]})";

TEST(ClaudeSettings, GoldenEdits) {
    EXPECT_EQ(
        json_set(std::nullopt),
        std::string("{\n  \"mcpServers\": {\n    \"orvane-corvel\": ") + json_entry + "\n  }\n}\n");
    // A file holding only white space counts as a missing one and is not refused as invalid JSON.
    EXPECT_EQ(json_set("  \n"), json_set(std::nullopt));
    // Neighbours keep their raw text, order and inner layout; only the two objects are laid
    // out anew, and the file ends with one line feed.
    const std::string neighbours =
        "{\"theme\" :  \"dark\",\n \"mcpServers\": {\"other\": {\"command\": \"x\",\n"
        "      \"env\": {\"A\": 1}}},\n \"zoom\": [1, 2,\n 3]}";
    // The spacing around the colon after "theme" is tidied because it belongs to the outer object.
    // The line break inside the value of "other" and the one inside the "zoom" list survive, since
    // both lie within raw values.
    EXPECT_EQ(json_set(neighbours),
              std::string("{\n  \"theme\": \"dark\",\n  \"mcpServers\": {\n    \"other\": "
                          "{\"command\": \"x\",\n      \"env\": {\"A\": 1}},\n    "
                          "\"orvane-corvel\": ") +
                  json_entry + "\n  },\n  \"zoom\": [1, 2,\n 3]\n}\n");
    // An existing entry is replaced whole (its "env" goes), duplicates: the first only.
    const std::string dup =
        "{\"mcpServers\": {\"orvane-corvel\": {\"command\": \"old\", \"env\": {}},"
        " \"orvane-corvel\": {\"command\": \"second\"}}}";
    // The first duplicate takes the new value where it stands, and the second keeps its old
    // command.
    EXPECT_EQ(json_set(dup), std::string("{\n  \"mcpServers\": {\n    \"orvane-corvel\": ") +
                                 json_entry +
                                 ",\n    \"orvane-corvel\": {\"command\": \"second\"}\n  }\n}\n");
    // Removal deletes every duplicate; the only server leaves "{}".
    EXPECT_EQ(json_remove(dup), "{\n  \"mcpServers\": {}\n}\n");
    // With no server list there is nothing to delete, so no text comes back, rather than the same
    // settings laid out anew.
    EXPECT_EQ(json_remove("{\"a\": 1}"), "<no change>");
    // Structure lines get bare line feeds; raw values keep their CR LF.
    EXPECT_EQ(json_set("{\r\n\"a\": [1,\r\n2]\r\n}\r\n"),
              std::string("{\n  \"a\": [1,\r\n2],\n  \"mcpServers\": {\n    \"orvane-corvel\": ") +
                  json_entry + "\n  }\n}\n");
}

// Only the start of each message is compared, so the wording after it may vary. Columns count from
// 1: in {"a": } the closing brace, where a value was expected, is the seventh character.
TEST(ClaudeSettings, RefusedTexts) {
    struct Case {
        const char* text;
        const char* starts;
    };
    // The second case shows that a byte-order mark is refused in JSON, while the TOML editor skips
    // it.
    const Case cases[] = {
        {"[1]", "not valid JSON settings (expected a JSON object at line 1 column 1)"},
        {"\xEF\xBB\xBF{}", "not valid JSON settings (expected a JSON object"},
        {"{\"a\": }", "not valid JSON settings (expected a value at line 1 column 7)"},
        {"{\"a\": 1}\n{", "not valid JSON settings (trailing characters at line 2 column 1)"},
        {"{\"a\": \"x\ny\"}", "not valid JSON settings (control character"},
        {"{\"mcpServers\": \"s\"}", "\"mcpServers\" is not an object"},
    };
    for (const auto& c : cases) {
        auto r = edit_mcp_servers_json(std::string(c.text), entry.name, entry);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_TRUE(r.error().starts_with(c.starts)) << c.text << " gave " << r.error();
    }
    // The 300 opening brackets are matched by 300 closing ones, so the text is well-formed JSON
    // and its nesting depth is the reason it must be refused.
    std::string deep(300, '[');
    deep = "{\"a\": " + deep + std::string(300, ']') + "}";
    EXPECT_FALSE(edit_mcp_servers_json(deep, entry.name, entry).ok());
}

TEST(CodexSettings, GoldenEdits) {
    // This is the complete block for the entry. The expectations below put it after existing text
    // or in front of it, so its single closing line feed matters for the blank lines they count.
    const std::string table =
        "[mcp_servers.orvane-corvel]\ncommand = \"/opt/lumara/bin/lumara\"\nargs = "
        "[\"--mcp\"]\ntool_timeout_sec = 900\n";
    EXPECT_EQ(toml_set(std::nullopt), table);
    // Comments, other tables and their spacing stay; an emptied list stays in place.
    const std::string commented =
        "# my settings\nmodel = \"o3\"  # the best\n\n[mcp_servers]\n\n[mcp_servers.other]\n"
        "command = \"x\"\nargs = [\n  \"a\", # first\n]\n\n[profiles.fast]\nmodel = \"mini\"\n";
    // Setting appends one blank line and then the table. Removing takes the table but leaves that
    // blank line, so a set followed by a remove ends one line feed longer than the original text.
    const std::string with_entry = toml_set(commented);
    EXPECT_EQ(with_entry, commented + "\n" + table);
    EXPECT_EQ(toml_remove(with_entry), commented + "\n");
    EXPECT_EQ(toml_remove(commented), "<no change>");
    // An existing table is replaced where it stood, its sub-tables with it.
    const std::string existing =
        "[mcp_servers.orvane-corvel]\ncommand = \"old\"\nenv = { A = \"1\" }\n\n"
        "[mcp_servers.orvane-corvel.env2]\nB = 2\n\n[after]\nx = 1\n";
    // The replaced stretch runs up to the next foreign header, blank lines included. That is why
    // [after] follows the new table directly, although an empty line stood before it.
    EXPECT_EQ(toml_set(existing), table + "[after]\nx = 1\n");
    // One inline assignment keeps its place and style; an inline list is edited inside.
    EXPECT_EQ(toml_set("[mcp_servers]\norvane-corvel = { command = \"old\" }\nzed = { command = "
                       "\"z\" }\n"),
              "[mcp_servers]\norvane-corvel = { command = \"/opt/lumara/bin/lumara\", args = "
              "[\"--mcp\"], tool_timeout_sec = 900 }\nzed = { command = \"z\" }\n");
    // When the whole list is one inline table, a separate [mcp_servers.orvane-corvel] header would
    // define the same table twice, which TOML forbids. The entry therefore goes inside the braces,
    // after the existing server.
    EXPECT_EQ(toml_set("mcp_servers = { a = { command = \"a\" } }\n"),
              "mcp_servers = { a = { command = \"a\" }, orvane-corvel = { command = "
              "\"/opt/lumara/bin/lumara\", args = [\"--mcp\"], tool_timeout_sec = 900 } }\n");
    EXPECT_EQ(toml_remove("mcp_servers = { orvane-corvel = { command = \"a\" } }\n"),
              "mcp_servers = {}\n");
    // CR LF comes back as LF; a byte-order mark is skipped.
    EXPECT_EQ(toml_set("a = 1\r\nb = \"\"\"x\r\ny\"\"\"\r\n"),
              "a = 1\nb = \"\"\"x\ny\"\"\"\n\n" + table);
    EXPECT_EQ(toml_set("\xEF\xBB\xBF"
                       "a = 1\n"),
              "a = 1\n\n" + table);
    // Quotes, backslashes and control characters in the command are escaped.
    const ServerEntry odd{"orvane-corvel", "/a \"b\"\\c\td"};
    auto r = edit_mcp_servers_toml(std::nullopt, odd.name, odd);
    ASSERT_TRUE(r.ok() && r->has_value());
    EXPECT_NE((*r)->find(R"(command = "/a \"b\"\\c\td")"), std::string::npos);
    // Reading the command back through the parser checks that escaping and unescaping are inverse,
    // which the search for the escaped text alone would not show.
    EXPECT_EQ(*toml_registered_command(**r, odd.name), odd.command);
}

TEST(CodexSettings, RefusedTexts) {
    // A number and an array of tables are both valid TOML but cannot hold named servers. Setting
    // and removing must both refuse them, so the user's value is never overwritten.
    for (const char* text : {"mcp_servers = 3\n", "[[mcp_servers]]\nx = 1\n"}) {
        auto set = edit_mcp_servers_toml(std::string(text), entry.name, entry);
        ASSERT_FALSE(set.ok());
        EXPECT_EQ(set.error(), "\"mcp_servers\" is not a table");
        EXPECT_FALSE(edit_mcp_servers_toml(std::string(text), entry.name, std::nullopt).ok());
    }
    auto bad = edit_mcp_servers_toml(std::string("a = \n"), entry.name, entry);
    ASSERT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error().starts_with("not valid TOML settings (")) << bad.error();
}

// Members are initialised in declaration order and folders is built from tmp.path, so tmp has to
// stay first. The two path methods only join names. Tests that write a settings file directly must
// create its parent folder first.
struct Home {
    TempFolder tmp;
    KnownFolders folders{tmp.path, tmp.path / ".config", tmp.path / ".codex"};
    fs::path claude() const { return folders.config / "Claude" / "claude_desktop_config.json"; }
    fs::path codex() const { return folders.codex_home / "config.toml"; }
};

TEST(AssistantFiles, FoldersFromTheEnvironment) {
    // A relative configuration folder and an empty Codex folder both count as unset, so the
    // defaults below the home folder apply.
    const auto f = known_folders(FolderEnvironment{"/home/u", "relative/cfg", ""});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->config, "/home/u/.config");
    EXPECT_EQ(f->codex_home, "/home/u/.codex");
    // Absolute values are used as given: /mnt/codex is itself the Codex folder, and no ".codex" is
    // added to it.
    const auto g = known_folders(FolderEnvironment{"/home/u", "/cfg", "/mnt/codex"});
    EXPECT_EQ(config_file_candidates(AssistantClient::claude_desktop, *g).front(),
              "/cfg/Claude/claude_desktop_config.json");
    EXPECT_EQ(config_file_candidates(AssistantClient::codex, *g).front(), "/mnt/codex/config.toml");
    // Without an absolute home folder there is nothing to derive defaults from, so no folders come
    // back at all.
    EXPECT_FALSE(known_folders(FolderEnvironment{"home", {}, {}}));
    EXPECT_FALSE(known_folders(FolderEnvironment{}));
}

TEST(AssistantFiles, SetUpWritesBackupsKeepsModesAndFollowsLinks) {
    Home h;
    // In the fresh folder not even the Claude directory exists, which gives not_found. Once the
    // directory is there without a file, the state is not_set_up, as DetectedStates checks.
    ASSERT_EQ(detect_client_state(AssistantClient::claude_desktop, h.folders, entry),
              ClientState::not_found);
    ASSERT_TRUE(set_up_client(AssistantClient::claude_desktop, h.folders, entry).ok());
    struct stat st {};
    ASSERT_EQ(::stat(h.claude().c_str(), &st), 0);
    // The mask drops the file type bits from st_mode. A settings file created from nothing is
    // readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(h.claude().string() + ".orvane-corvel.bak"));  // nothing to back up

    // A link to a file elsewhere: the target is edited, the backup sits beside it with its
    // bits, and the link stays a link.
    fs::create_directories(h.folders.codex_home);
    // The mode 0640 set on this file differs from the 0600 of a newly created one, so the checks
    // below can tell kept permissions from default ones.
    const fs::path real = h.tmp.path / "dotfiles" / "codex.toml";
    fs::create_directories(real.parent_path());
    write_file(real, "# mine\n");
    ::chmod(real.c_str(), 0640);
    fs::create_symlink(real, h.codex());
    ASSERT_TRUE(set_up_client(AssistantClient::codex, h.folders, entry).ok());
    EXPECT_TRUE(fs::is_symlink(h.codex()));
    EXPECT_TRUE(read_file(real).starts_with("# mine\n\n[mcp_servers.orvane-corvel]"));
    EXPECT_EQ(read_file(real.string() + ".orvane-corvel.bak"), "# mine\n");
    ASSERT_EQ(::stat((real.string() + ".orvane-corvel.bak").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The target is examined as well as the backup, because writing new content could easily have
    // given it a new file's mode.
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file may stay behind in the folder of the link's target once the write has
    // succeeded.
    for (const auto& e : fs::directory_iterator(real.parent_path()))
        EXPECT_FALSE(e.path().string().ends_with(".tmp")) << e.path();

    // Removal without a registration writes nothing; with one, it empties the list.
    ASSERT_TRUE(remove_client(AssistantClient::codex, h.folders, entry).ok());
    // The remaining empty line is the separator that set-up had added before the table.
    EXPECT_EQ(read_file(real), "# mine\n\n");
    // With the file gone, removal still reports success and must not create an empty settings file
    // on the way.
    fs::remove(h.claude());
    EXPECT_TRUE(remove_client(AssistantClient::claude_desktop, h.folders, entry).ok());
    EXPECT_FALSE(fs::exists(h.claude()));
}

TEST(AssistantFiles, ReadingLimitsAndFailuresChangeNothing) {
    Home h;
    fs::create_directories(h.claude().parent_path());
    // The text around the filler takes ten bytes: seven before it, two after it and the line feed
    // added next. The file is thus exactly max_config_bytes long, the largest size still accepted.
    std::string big = "{\"a\": \"" + std::string(max_config_bytes - 10, 'x') + "\"}";
    big += "\n";
    ASSERT_EQ(big.size(), max_config_bytes);
    write_file(h.claude(), big);
    EXPECT_TRUE(read_config_text(h.claude()).ok());
    // One more space puts the file a single byte over the limit. Set-up must fail and leave the
    // content as it was.
    write_file(h.claude(), big + " ");
    auto too_big = set_up_client(AssistantClient::claude_desktop, h.folders, entry);
    ASSERT_FALSE(too_big.ok());
    EXPECT_EQ(too_big.error().detail, "the file is too large");
    EXPECT_EQ(read_file(h.claude()), big + " ");

    // The byte 0xFF cannot occur in UTF-8, so this fails while the text is read, before any JSON
    // parsing.
    write_file(h.claude(), "{\"a\": \"\xff\"}");
    auto bad = read_config_text(h.claude());
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().display(), h.claude().string() + ": stream did not contain valid UTF-8");

    // A pipe where the file should be is refused, not read (it would block).
    fs::remove(h.claude());
    ASSERT_EQ(::mkfifo(h.claude().c_str(), 0600), 0);
    EXPECT_FALSE(read_config_text(h.claude()).ok());
    // A read failure shows up as unreadable and not as not_set_up, so a file that cannot be read
    // is not mistaken for one without the entry.
    EXPECT_EQ(detect_client_state(AssistantClient::claude_desktop, h.folders, entry),
              ClientState::unreadable);
}

TEST(AssistantFiles, DetectedStates) {
    Home h;
    fs::create_directories(h.claude().parent_path());
    fs::create_directories(h.folders.codex_home);
    // The program file is empty because nothing runs it. It has to exist so that the link made
    // below leads to a real file.
    const fs::path exe = h.tmp.path / "bin" / "lumara";
    fs::create_directories(exe.parent_path());
    write_file(exe, "");
    fs::create_symlink(exe, h.tmp.path / "lumara-link");
    // The registered commands are compared with this path. The case that registers the link still
    // expects set_up, so the comparison has to see through links to the file itself.
    const ServerEntry here{"orvane-corvel", exe.string()};
    const std::string link = (h.tmp.path / "lumara-link").string();
    struct Case {
        AssistantClient client;
        std::optional<std::string> text;
        ClientState state;
    };
    // A command that is not a string counts as no registration. A server list of the wrong kind is
    // judged by format: the JSON string gives unreadable, the TOML number gives not_set_up.
    const Case cases[] = {
        {AssistantClient::claude_desktop, std::nullopt, ClientState::not_set_up},
        {AssistantClient::claude_desktop, "{}", ClientState::not_set_up},
        {AssistantClient::claude_desktop,
         "{\"mcpServers\": {\"orvane-corvel\": {\"command\": \"" + link + "\"}}}",
         ClientState::set_up},
        {AssistantClient::claude_desktop,
         "{\"mcpServers\": {\"orvane-corvel\": {\"command\": \"/elsewhere/lumara\"}}}",
         ClientState::set_up_elsewhere},
        {AssistantClient::claude_desktop, "{\"mcpServers\": {\"orvane-corvel\": {\"command\": 1}}}",
         ClientState::not_set_up},
        {AssistantClient::claude_desktop, "{\"mcpServers\": \"s\"}", ClientState::unreadable},
        {AssistantClient::claude_desktop, "{", ClientState::unreadable},
        {AssistantClient::codex, std::nullopt, ClientState::not_set_up},
        {AssistantClient::codex,
         "[mcp_servers.orvane-corvel]\ncommand = \"" + exe.string() + "\"\n", ClientState::set_up},
        {AssistantClient::codex, "mcp_servers = { orvane-corvel = { command = \"/x\" } }\n",
         ClientState::set_up_elsewhere},
        {AssistantClient::codex, "mcp_servers = 3\n", ClientState::not_set_up},
        {AssistantClient::codex, "a = \n", ClientState::unreadable},
    };
    for (const auto& c : cases) {
        const fs::path file = c.client == AssistantClient::codex ? h.codex() : h.claude();
        // The previous case's file has to go first, or a case without text would be judged on old
        // content. Removing a file that is not there is no error.
        fs::remove(file);
        if (c.text) write_file(file, *c.text);
        EXPECT_EQ(detect_client_state(c.client, h.folders, here), c.state)
            << (c.text ? *c.text : "<missing>");
    }
    // Set-up brings either assistant to "set up".
    for (const auto client : {AssistantClient::claude_desktop, AssistantClient::codex}) {
        // Each assistant starts without a file, so this also checks that detection accepts exactly
        // what set-up writes.
        fs::remove(client == AssistantClient::codex ? h.codex() : h.claude());
        ASSERT_TRUE(set_up_client(client, h.folders, here).ok());
        EXPECT_EQ(detect_client_state(client, h.folders, here), ClientState::set_up);
    }
}

}  // namespace
}  // namespace assistant_config_test
}  // namespace ai_connect
