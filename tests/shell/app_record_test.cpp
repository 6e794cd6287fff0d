/*
 * Checks two start-up pieces: the app record that the whole process shares, with the data folder
 * derived from its identity, and the reading of the command line. The record is set before the
 * folder is asked for, since the folder's last part is that identity. The command line decides
 * whether the process takes the bridge role and which files it is given.
 */
#include "shell/app_record.h"

#include <gtest/gtest.h>

#include "shell/entry.h"
#include "support.h"

namespace {
using namespace shell_test;

TEST(AppRecord, FirstRecordStaysAndNamesTheDataFolder) {
    // Static storage keeps this record alive after the test ends, however set_app holds on to it.
    static shell::AppRecord other = shell::lumara_app_record();
    other.display_name = "Other";
    other.identity = "org.other";
    shell::set_app(shell::lumara_app_record());
    // The second call changes nothing: the checks below still find the first record.
    shell::set_app(other);
    EXPECT_EQ(shell::app().display_name, "Orvane Lumara");
    EXPECT_EQ(shell::app().identity, "com.orvane.corvel");

    TempDir d;
    struct Case {
        std::optional<std::string> home, xdg;
        std::optional<std::string> expected;
    } cases[] = {
        {"/home/a", std::nullopt, "/home/a/.local/share/com.orvane.corvel"},
        {"/home/a", "/x/data", "/x/data/com.orvane.corvel"},
        {"/home/a", "relative/data", "/home/a/.local/share/com.orvane.corvel"},
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, "/x/data", "/x/data/com.orvane.corvel"},
    };
    // A relative XDG_DATA_HOME counts as unset, so "relative/data" with home "/home/a" gives a
    // folder under /home/a/.local/share. An absolute one works even without HOME; with neither
    // variable there is no folder.
    for (const auto& c : cases) {
        EnvGuard h("HOME", c.home), x("XDG_DATA_HOME", c.xdg);
        auto dir = shell::app_data_dir();
        EXPECT_EQ(dir ? std::optional<std::string>(dir->string()) : std::nullopt, c.expected);
    }
}

TEST(Entry, OnlyAnExactSecondArgumentSelectsTheBridge) {
    using V = std::vector<std::string>;
    EXPECT_TRUE(shell::is_bridge_role(V{"lumara", "--mcp"}));
    EXPECT_TRUE(shell::is_bridge_role(V{"lumara", "--mcp", "x"}));
    // The flag counts at index 1 alone, and lists too short to have that index must be handled.
    for (const V& v : {V{"lumara", "--MCP"}, V{"lumara", "x", "--mcp"}, V{"lumara", "--mcp=1"},
                       V{"lumara"}, V{}})
        EXPECT_FALSE(shell::is_bridge_role(v));
}

TEST(Entry, FileListKeepsExistingFilesAsGivenInOrder) {
    TempDir d;
    spit(d.path / "a.png", "x");
    spit(d.path / "b.psd", "x");
    fs::create_directory(d.path / "folder");
    fs::create_symlink(d.path / "b.psd", d.path / "link.psd");
    fs::create_symlink(d.path / "gone", d.path / "dangling.png");
    // A link to a file is kept under its own path, not its target's; folders, dangling links and
    // "--mcp" drop out.
    auto list = shell::command_line_file_list(
        {"lumara", (d.path / "b.psd").string(), (d.path / "folder").string(),
         (d.path / "missing.png").string(), "--mcp", (d.path / "link.psd").string(),
         (d.path / "dangling.png").string(), (d.path / "a.png").string()});
    std::vector<fs::path> expected = {d.path / "b.psd", d.path / "link.psd", d.path / "a.png"};
    EXPECT_EQ(list, expected);
}

}  // namespace
