// The recent colours as the program keeps them: in the held preferences, saved with the other
// choices in preferences.json and read back from it at the next start.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "shell/preferences.h"
#include "shell/qt/preferences_value.h"
#include "shell/qt/recent_colors_store.h"
#include "ui/core/recent_colors.h"

namespace recent_colors_store_test {

using namespace shell::qt;

namespace {

constexpr ui::Rgb red{0xFF, 0x00, 0x00}, teal{0x00, 0x80, 0x80}, grey{0x7F, 0x7F, 0x7F};

// preferences.json in a folder of its own; every save of the held value writes it.
struct PreferencesFile {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("recent-store-" + std::to_string(::getpid()) + ".json");
    int saves = 0;
    ~PreferencesFile() {
        ui::install_recent_colors(std::nullopt);
        register_preferences(nullptr);
        std::filesystem::remove(path);
    }
    std::string text() const {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Holds the file's record (or a fresh one), as the start routine does.
    void start() {
        shell::Preferences p;
        if (std::filesystem::exists(path)) p = shell::read_preferences(text()).value();
        register_preferences(std::make_shared<RecordValue<shell::Preferences>>(
            p, [this](const shell::Preferences& r) {
                ++saves;
                std::ofstream(path) << shell::write_preferences_json(r);
            }));
        install_recent_colors_store();
    }
};

}  // namespace

TEST(RecentColorsStore, PushesAreSavedAndReadBackAtTheNextStart) {
    PreferencesFile file;
    {
        shell::Preferences first;
        first.grid_size = 77;  // another choice, which must survive the colour writes
        first.shell_fields.recent_colors[1] = shell::Rgb{grey.r, grey.g, grey.b};
        std::ofstream(file.path) << shell::write_preferences_json(first);
    }
    file.start();
    EXPECT_EQ(ui::recent_colors(), std::vector<ui::Rgb>{grey});
    for (ui::Rgb c : {red, teal, red}) ui::push_recent_color(c);
    EXPECT_EQ(file.saves, 3);
    EXPECT_EQ(ui::recent_colors(), (std::vector<ui::Rgb>{red, teal, grey}));

    auto saved = shell::read_preferences(file.text());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved.value().grid_size, 77u);
    const auto& kept = saved.value().shell_fields.recent_colors;
    EXPECT_EQ(kept[0], (shell::Rgb{0xFF, 0, 0}));
    EXPECT_EQ(kept[2], (shell::Rgb{0x7F, 0x7F, 0x7F}));
    EXPECT_FALSE(kept[3]);

    // A new start finds the list where the last session left it.
    register_preferences(nullptr);
    EXPECT_TRUE(ui::recent_colors().empty());
    file.start();
    EXPECT_EQ(ui::recent_colors(), (std::vector<ui::Rgb>{red, teal, grey}));
}

TEST(RecentColorsStore, ShellOnlyRecordAndNoRecordAtAll) {
    PreferencesFile file;
    install_recent_colors_store();
    // Nothing held yet: an empty list, and a push starts an unsaved record of the editor's kind.
    EXPECT_TRUE(ui::recent_colors().empty());
    ui::push_recent_color(teal);
    EXPECT_EQ(ui::recent_colors(), std::vector<ui::Rgb>{teal});
    EXPECT_TRUE(dynamic_cast<const RecordValue<shell::Preferences>*>(held_preferences().get()));

    int saves = 0;
    register_preferences(std::make_shared<RecordValue<shell::ShellPreferences>>(
        shell::ShellPreferences{}, [&](const shell::ShellPreferences&) { ++saves; }));
    ui::push_recent_color(red);
    ui::push_recent_color(grey);
    EXPECT_EQ(saves, 2);
    auto* held =
        dynamic_cast<const RecordValue<shell::ShellPreferences>*>(held_preferences().get());
    ASSERT_TRUE(held);
    EXPECT_EQ(held->record().recent_colors[0], (shell::Rgb{0x7F, 0x7F, 0x7F}));
    EXPECT_EQ(ui::recent_colors(), (std::vector<ui::Rgb>{grey, red}));
}

}  // namespace recent_colors_store_test
