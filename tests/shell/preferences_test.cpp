#include "shell/preferences.h"

#include <gtest/gtest.h>

#include "shell/json_store.h"
#include "shell/settings_preload.h"
#include "support.h"

namespace {
using namespace shell_test;

// The file the defaults must produce, byte for byte.
const char* const default_file = R"({
  "appearance": "system",
  "language": null,
  "on_launch": "start_screen",
  "recent_limit": 10,
  "check_updates": true,
  "recent_colors": [
    null,
    null,
    null,
    null,
    null,
    null
  ],
  "advanced": false,
  "welcomed": false,
  "reduce_motion": false,
  "show_guides": true,
  "rulers": false,
  "grid": false,
  "grid_size": 50,
  "guides": true,
  "lock_guides": false,
  "snap": true,
  "panel_width": 304.0,
  "folded": 0,
  "pixel_grid": true,
  "smooth_zoom": false,
  "brush_outline": true,
  "backup_on_save": false,
  "memory_gb": 3,
  "hints": true,
  "navigator": false
})";

TEST(Preferences, DefaultsWriteTheFixedLayout) {
    EXPECT_EQ(shell::write_preferences_json(shell::Preferences{}), default_file);
    auto back = shell::read_preferences(default_file);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, shell::Preferences{});
}

TEST(Preferences, EveryFieldSurvivesAWriteAndRead) {
    shell::Preferences p;
    p.shell_fields.appearance = shell::AppearanceMode::dark;
    p.shell_fields.language = 4;
    p.shell_fields.on_launch = shell::OnLaunch::last_document;
    p.shell_fields.recent_limit = 7;
    p.shell_fields.check_updates = false;
    p.shell_fields.recent_colors[0] = shell::Rgb{255, 0, 7};
    p.shell_fields.recent_colors[5] = shell::Rgb{1, 2, 3};
    p.shell_fields.advanced = p.shell_fields.welcomed = p.shell_fields.reduce_motion = true;
    p.shell_fields.show_guides = false;
    p.rulers = p.grid = p.lock_guides = p.smooth_zoom = p.backup_on_save = p.navigator = true;
    p.guides = p.snap = p.pixel_grid = p.brush_outline = p.hints = false;
    p.grid_size = 4294967295u;
    p.panel_width = 261.7f;
    p.folded = 0b1011;
    p.memory_gb = 12;
    std::string text = shell::write_preferences_json(p);
    EXPECT_NE(text.find("\"language\": \"hu\""), std::string::npos);
    EXPECT_NE(text.find("\"panel_width\": 261.7,"), std::string::npos);
    EXPECT_NE(text.find("    [\n      255,\n      0,\n      7\n    ],"), std::string::npos) << text;
    auto back = shell::read_preferences(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, p);
}

TEST(Preferences, PartialFileTakesDefaultsAndSkipsUnknownKeys) {
    auto p = shell::read_preferences(
        R"(  {"zoom": {"deep": [1, 2]}, "appearance": "dark", "language": null}
)");
    ASSERT_TRUE(p.ok()) << p.error();
    shell::Preferences expected;
    expected.shell_fields.appearance = shell::AppearanceMode::dark;
    EXPECT_EQ(*p, expected);
    EXPECT_EQ(shell::write_preferences_json(*p).find("\"zoom\""), std::string::npos);
}

TEST(Preferences, AnythingOutOfPlaceRefusesTheWholeFile) {
    const char* bad[] = {
        "\xEF\xBB\xBF{}",
        R"({"appearance": "dark", "appearance": "light"})",
        R"({"appearance": "Dark"})",
        R"({"language": "it"})",
        R"({"language": 2})",
        R"({"on_launch": "last"})",
        R"({"check_updates": 1})",
        R"({"recent_limit": -1})",
        R"({"recent_limit": 10.0})",
        R"({"recent_limit": 18446744073709551616})",
        R"({"grid_size": 4294967296})",
        R"({"memory_gb": "3"})",
        R"({"panel_width": "304"})",
        R"({"panel_width": 1e39})",
        R"({"recent_colors": [null, null, null, null, null]})",
        R"({"recent_colors": [null, null, null, null, null, [1, 2]]})",
        R"({"recent_colors": [null, null, null, null, null, [1, 2, 256]]})",
        R"({"recent_colors": null})",
        R"({} {})",
        R"({}x)",
        R"([])",
        "",
    };
    for (const char* text : bad) EXPECT_FALSE(shell::read_preferences(text).ok()) << text;
}

TEST(Preferences, ShellPartAndEditorFieldsStaySeparate) {
    shell::Preferences p;
    p.grid = true;
    auto s = p.shell_part();
    s.appearance = shell::AppearanceMode::light;
    auto q = p.with_shell_part(s);
    EXPECT_TRUE(q.grid);
    EXPECT_EQ(q.shell_fields.appearance, shell::AppearanceMode::light);
    // A shell-only file reads back through the full reader.
    auto back = shell::read_preferences(shell::write_shell_preferences_json(s));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->shell_part(), s);
}

TEST(Preferences, TileBudgetFromMemoryGb) {
    shell::Preferences p;
    p.memory_gb = 0;
    EXPECT_EQ(shell::tile_budget_bytes(p), 1ull << 30);
    p.memory_gb = 100;
    EXPECT_EQ(shell::tile_budget_bytes(p), 64ull << 30);
    p.memory_gb = 3;
    EXPECT_EQ(shell::tile_budget_bytes(p), 3ull << 30);
}

TEST(StoreQueue, WritesTheNewestRecordOnlyAndMakesThePrivateFolder) {
    TempDir d;
    fs::path data = d.path / "share" / "com.orvane.corvel";
    {
        shell::StoreQueue q(data);
        shell::Preferences p;
        for (int i = 0; i < 200; ++i) {
            p.rulers = i % 2;
            p.grid_size = std::uint32_t(i);
            shell::save_preferences_task(p, q);
        }
        q.flush();
        EXPECT_LE(q.writes(), 200u);
        auto back = shell::read_preferences(slurp(data / "preferences.json"));
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back->grid_size, 199u);
        EXPECT_TRUE(back->rulers);
    }
    EXPECT_EQ(mode_of(data), 0700u);
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1);
}

TEST(StoreQueue, PendingWritesFinishWhenTheQueueCloses) {
    TempDir d;
    {
        shell::StoreQueue q(d.path);
        q.submit("recent.json", "{\n  \"paths\": []\n}");
    }
    EXPECT_EQ(slurp(d.path / "recent.json"), "{\n  \"paths\": []\n}");
}

TEST(StoreQueue, NoDataFolderWritesNothing) {
    shell::StoreQueue q(std::nullopt);
    q.submit("preferences.json", "{}");
    q.flush();
    EXPECT_TRUE(shell::write_json_store(std::nullopt, "x.json", "{}").ok());
}

}  // namespace
