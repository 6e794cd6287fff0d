#include "shell/recent_files.h"

#include <gtest/gtest.h>

#include "shell/settings_preload.h"
#include "support.h"

namespace {
using namespace shell_test;

TEST(SamePath, ComponentsDecide) {
    struct Case {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"/p/a.psd", "/p/a.psd", true}, {"/p//a.psd", "/p/a.psd", true},
        {"/p/dir/", "/p/dir", true},    {"/p/A.psd", "/p/a.psd", false},
        {"p/a.psd", "/p/a.psd", false}, {"/p/a.psd", "/p/a.psd.bak", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::same_path(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST(RecentFilesAdd, MovesToFrontCanonicallyAndCuts) {
    TempDir d;
    for (int i = 0; i < 25; ++i) spit(d.path / ("f" + std::to_string(i) + ".png"), "x");
    fs::create_symlink(d.path / "f3.png", d.path / "link.png");
    shell::RecentList list;
    for (int i = 0; i < 25; ++i)
        shell::recent_files_add(list, d.path / ("f" + std::to_string(i) + ".png"), 100);
    ASSERT_EQ(list.size(), 20u);  // never more than 20, whatever the limit
    EXPECT_EQ(list.front(), d.path / "f24.png");

    // The same file through a link and a doubled separator is one entry, at the front.
    shell::recent_files_add(list, d.path / "link.png", 20);
    shell::recent_files_add(list, d.path.string() + "//f3.png", 20);
    EXPECT_EQ(list.front(), d.path / "f3.png");
    EXPECT_EQ(std::count(list.begin(), list.end(), d.path / "f3.png"), 1);
    EXPECT_EQ(list.size(), 20u);

    shell::recent_files_add(list, d.path / "f10.png", 5);
    EXPECT_EQ(list.size(), 5u);
    shell::recent_files_add(list, d.path / "f11.png", 0);
    EXPECT_TRUE(list.empty());

    // A file that is gone is kept as given.
    shell::recent_files_add(list, "relative/gone.psd", 10);
    EXPECT_EQ(list.front(), fs::path("relative/gone.psd"));
}

TEST(RecentFilesStore, LayoutAndStrictReading) {
    EXPECT_EQ(shell::write_recent_files_json({}).value(), "{\n  \"paths\": []\n}");
    EXPECT_EQ(shell::write_recent_files_json({"/a \"q\".psd", "/b\\c.png"}).value(),
              "{\n  \"paths\": [\n    \"/a \\\"q\\\".psd\",\n    \"/b\\\\c.png\"\n  ]\n}");
    EXPECT_FALSE(shell::write_recent_files_json({"/bad\xff.png"}).ok());
    auto ok = shell::read_recent_files(R"({"other": 1, "paths": ["/a", "/b"]})");
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(*ok, (std::vector<std::string>{"/a", "/b"}));
    for (const char* bad : {R"({})", R"({"paths": ["/a", 3]})", R"({"paths": [], "paths": []})",
                            R"({"paths": []} [])", R"({"paths": "/a"})"})
        EXPECT_FALSE(shell::read_recent_files(bad).ok()) << bad;
}

TEST(RecentFilesStore, FailedSaveKeepsThePreviousFile) {
    TempDir d;
    ASSERT_TRUE(shell::save_recent_files({"/a.png"}, d.path).ok());
    EXPECT_FALSE(shell::save_recent_files({"/bad\xff.png"}, d.path).ok());
    EXPECT_EQ(slurp(d.path / "recent.json"), "{\n  \"paths\": [\n    \"/a.png\"\n  ]\n}");
}

TEST(SettingsPreload, NoDataFolderGivesDefaults) {
    auto s = shell::load_settings(std::nullopt);
    EXPECT_TRUE(s.recent.empty());
    EXPECT_EQ(s.preferences, shell::Preferences{});
    EXPECT_FALSE(s.window.has_value());
}

TEST(SettingsPreload, RecentListKeepsStoredOrderFirstTwentyAndCleans) {
    TempDir d;
    std::string json = "{\"paths\": [";
    std::vector<fs::path> files;
    for (int i = 0; i < 25; ++i) {
        files.push_back(d.path / ("p" + std::to_string(i) + ".psd"));
        spit(files.back(), "x");
        json += (i ? ",\"" : "\"") + files.back().string() + "\"";
        if (i == 2) json += ",\"" + d.path.string() + "//p1.psd\"";  // a second spelling of p1
    }
    json += ", \"/gone/for/good.png\"]}";
    spit(d.path / "recent.json", json);
    spit(d.path / "preferences.json", R"({"recent_limit": 100})");
    auto s = shell::load_settings(d.path);
    ASSERT_EQ(s.recent.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(s.recent[i], files[i]) << i;
    EXPECT_EQ(s.preferences.shell_fields.recent_limit, 20u);
}

TEST(SettingsPreload, StoresFailIndependently) {
    TempDir d;
    spit(d.path / "recent.json", R"({"paths": [3]})");
    spit(d.path / "window.json",
         R"({"x": -1200, "y": 80, "width": 1440, "height": 900, "maximized": false})");
    spit(d.path / "preferences.json", R"({"appearance": "dark"})");
    auto s = shell::load_settings(d.path);
    EXPECT_TRUE(s.recent.empty());
    ASSERT_TRUE(s.window.has_value());
    EXPECT_EQ(s.window->x, -1200.0f);
    EXPECT_EQ(s.preferences.shell_fields.appearance, shell::AppearanceMode::dark);

    // A byte-order mark, a duplicate key, a wrong type or trailing data: the defaults, and the
    // file stays as it was.
    for (const char* bad :
         {"\xEF\xBB\xBF{\"appearance\": \"dark\"}", R"({"grid": true, "grid": true})",
          R"({"appearance": "dark", "grid": "yes"})", R"({"appearance": "dark"} {})",
          R"({"appearance": "dark",})"}) {
        spit(d.path / "preferences.json", bad);
        EXPECT_EQ(shell::load_settings(d.path).preferences, shell::Preferences{}) << bad;
        EXPECT_EQ(slurp(d.path / "preferences.json"), bad);
    }
}

}  // namespace
