// The editor's preference reader and setters over the shell's held record, and the editor
// following a change through them.
#include <gtest/gtest.h>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/qt/preferences.h"
#include "shell/qt/preferences_value.h"
#include "shell_qt/qt_app.h"

namespace corvel_app::editor::qt {
namespace preferences_test {
namespace {

using Value = shell::qt::RecordValue<shell::Preferences>;
constexpr std::uint64_t GiB = std::uint64_t(1) << 30;

// Holds `record` as the application's preferences and counts the saves the change step starts.
struct Held {
    int saves = 0;
    explicit Held(shell::Preferences record = {}) {
        shell::qt::set_preference_effects({});
        shell::qt::register_preferences(
            std::make_shared<Value>(record, [this](const shell::Preferences&) { ++saves; }));
    }
    // The held value's save counter points here: a test that outlives it must not reach it.
    ~Held() { shell::qt::register_preferences(nullptr); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    shell::Preferences now() const { return read_shell_preferences(); }
};

TEST(EditorPreferences, WithNothingHeldTheReaderGivesTheDefaults) {
    shell::qt::register_preferences(nullptr);
    const shell::Preferences p = read_shell_preferences();
    EXPECT_EQ(p.grid_size, 50u);
    EXPECT_EQ(p.panel_width, 304.0f);
    EXPECT_EQ(p.memory_gb, 3u);
    EXPECT_EQ(p.shell_fields.recent_limit, 10u);
    EXPECT_FALSE(p.shell_fields.language);  // the system's language
    EXPECT_TRUE(p.snap);
    EXPECT_FALSE(p.rulers);
}

TEST(EditorPreferences, SettersChangeOneFieldAndSaveOnlyWhenSomethingDiffers) {
    Held held;
    set_grid_size_option(20);
    EXPECT_EQ(held.now().grid_size, 20u);
    EXPECT_EQ(held.saves, 1);
    set_grid_size_option(20);
    EXPECT_EQ(held.saves, 1);

    apply_preference_switch([](shell::Preferences& p, bool on) { p.rulers = on; }, true);
    EXPECT_TRUE(held.now().rulers);
    EXPECT_EQ(held.saves, 2);

    struct Fold {
        std::uint32_t bit;
        bool now_open;
        std::uint32_t folded;
        int saves;
    };
    // Folding what is folded and opening what is open change nothing and save nothing.
    const Fold steps[] = {{4, false, 4, 3}, {4, false, 4, 3}, {1, false, 5, 4},
                          {4, true, 1, 5},  {4, true, 1, 5},  {1, true, 0, 6}};
    for (const Fold& f : steps) {
        toggle_panel_section_fold(f.bit, f.now_open);
        EXPECT_EQ(held.now().folded, f.folded);
        EXPECT_EQ(held.saves, f.saves);
    }

    set_appearance_from_action(2);
    EXPECT_EQ(held.now().shell_fields.appearance, shell::AppearanceMode::dark);
    const std::string stored = shell::write_preferences_json(held.now());
    EXPECT_NE(stored.find("\"dark\""), std::string::npos);
}

TEST(EditorPreferences, TheEditorTakesItsTileBudgetFromTheHeldRecord) {
    test_support::qt_app();
    shell::Preferences start;
    start.memory_gb = 0;
    Held held(start);
    QtPreferences port;
    EditorServices services;
    services.preferences = &port;
    int menus = 0;
    services.rebuild_menus = [&] { ++menus; };
    auto editor = Editor::create(std::move(services));
    EXPECT_EQ(editor->tile_pool->budget(), 1 * GiB);
    set_memory_option(200);
    EXPECT_EQ(editor->tile_pool->budget(), 64 * GiB);
    EXPECT_EQ(editor->preferences.memory_gb, 200u);
    EXPECT_EQ(menus, 1);
    std::weak_ptr<Editor> weak = editor;
    editor.reset();
    EXPECT_TRUE(weak.expired());
    set_memory_option(5);  // the shell still calls the old observer; it stays quiet
    EXPECT_EQ(menus, 1);
}

}  // namespace
}  // namespace preferences_test
}  // namespace corvel_app::editor::qt
