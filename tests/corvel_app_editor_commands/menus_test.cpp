// The menu bar model: its shape in two languages, the recent files, the check marks and the
// AI Connect submenu, and that every entry raises a command the program knows.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "corvel_app/editor/commands/menus.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "l10n/inspector_texts.h"
#include "l10n/l10n.h"
#include "l10n/layers_panel_texts.h"
#include "l10n/learn_guide_texts.h"
#include "tools/tool_table.h"

namespace menus_test {

namespace {

using corvel_app::editor::commands::build_menus;
using corvel_app::editor::commands::MenuInputs;
using corvel_app::editor::commands::set_recent_files_global;
using ui::AppMenuItem;
using Kind = ui::AppMenuItem::Kind;

struct LanguageScope {
    explicit LanguageScope(std::uint8_t l) { l10n::set_ui_language(l); }
    ~LanguageScope() { l10n::set_ui_language(0); }
};

const ui::AppMenu& menu(const ui::AppMenus& bar, std::size_t i) {
    return bar.at(i);
}
const AppMenuItem* find(const std::vector<AppMenuItem>& items, std::string_view label) {
    for (const auto& it : items)
        if (it.label == label) return &it;
    return nullptr;
}

TEST(Menus, EightMenusInEnglishAndGerman) {
    set_recent_files_global({});
    struct Case {
        std::uint8_t language;
        std::vector<std::string> names;
        std::string quit, about;
    };
    const Case cases[] = {
        {0,
         {"File", "Edit", "Image", "Layer", "Select", "Filter", "View", "Help"},
         "Quit Orvane Lumara",
         "About Orvane Lumara"},
        {1,
         {"Datei", "Bearbeiten", "Bild", "Ebene", "Auswahl", "Filter", "Ansicht", "Hilfe"},
         "Orvane Lumara beenden",
         "Über Orvane Lumara"},
    };
    for (const auto& c : cases) {
        LanguageScope lang(c.language);
        const auto bar = build_menus({});
        std::vector<std::string> names;
        for (const auto& m : bar) names.push_back(m.name);
        EXPECT_EQ(names, c.names);
        const auto& file = menu(bar, 0).items;
        ASSERT_EQ(file.size(), 18u) << "no recent files: no Open Recent";
        EXPECT_EQ(file[3].kind, Kind::separator) << "the separator follows Open…";
        EXPECT_EQ(file.back().label, c.quit);
        EXPECT_EQ(file.back().command.name, "shell::Quit");
        EXPECT_EQ(menu(bar, 7).items.back().label, c.about);
    }
}

TEST(Menus, RecentFilesGiveAtMostTenEntriesLabelledWithFileNames) {
    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < 15; ++i) paths.push_back("/pics/" + std::to_string(i) + ".png");
    paths[1] = "/other/0.png";  // same file name as the first
    paths[2] = "/pics/sub/..";  // no file name
    set_recent_files_global(paths);
    const auto bar = build_menus({});
    const auto& file = menu(bar, 0).items;
    ASSERT_EQ(file.size(), 19u);
    ASSERT_EQ(file[3].kind, Kind::submenu);
    const auto& recent = file[3].items;
    ASSERT_EQ(recent.size(), 10u);
    for (std::size_t i = 0; i < recent.size(); ++i) {
        EXPECT_EQ(recent[i].command.name, "corvel::OpenRecent");
        EXPECT_EQ(recent[i].command.data, std::optional<std::uint64_t>(i));
    }
    EXPECT_EQ(recent[0].label, "0.png");
    EXPECT_EQ(recent[1].label, "0.png");
    EXPECT_EQ(recent[2].label, "");
    EXPECT_EQ(recent[9].label, "9.png");
    set_recent_files_global({});
    EXPECT_EQ(menu(build_menus({}), 0).items.size(), 18u);
}

TEST(Menus, ImageAndFilterSubmenus) {
    const auto bar = build_menus({});
    const auto& image = menu(bar, 2).items;
    ASSERT_EQ(image[0].kind, Kind::submenu);
    const auto& adjust = image[0].items;
    ASSERT_EQ(adjust.size(), 23u);
    EXPECT_EQ(adjust[0].label, "Brightness and contrast");
    EXPECT_EQ(adjust[17].label, "Remove colour");
    EXPECT_EQ(adjust[18].kind, Kind::separator);
    EXPECT_EQ(adjust[22].command.name, "corvel::AutoImprove");
    // The adjustment layer submenu raises the same eighteen commands, without the extras.
    const AppMenuItem* layers = find(menu(bar, 3).items, "New Adjustment Layer");
    ASSERT_TRUE(layers);
    ASSERT_EQ(layers->items.size(), 18u);
    for (std::size_t k = 0; k < 18; ++k) EXPECT_EQ(layers->items[k], adjust[k]);

    const auto& filter = menu(bar, 5).items;
    ASSERT_EQ(filter.size(), 11u);
    const std::vector<std::string> groups = {"Blur",    "Sharpen",         "Grain", "Stylise",
                                             "Distort", "Pixels and dots", "Draw"};
    const std::vector<std::size_t> sizes = {6, 3, 3, 7, 5, 4, 2};
    std::uint64_t next_kind = 0;
    for (std::size_t g = 0; g < 7; ++g) {
        const auto& sub = filter[4 + g];
        ASSERT_EQ(sub.kind, Kind::submenu);
        EXPECT_EQ(sub.label, groups[g]);
        ASSERT_EQ(sub.items.size(), sizes[g]) << groups[g];
        // The groups list the kinds in kind order, so together they count 0 to 29.
        for (const auto& e : sub.items) {
            EXPECT_EQ(e.command.name, "corvel::OpenFilter");
            EXPECT_EQ(e.command.data, std::optional<std::uint64_t>(next_kind++));
        }
    }
    EXPECT_EQ(filter[4].items[5].label, "Miniature (tilt-shift)");
}

TEST(Menus, ViewChecksFollowThePreferencesAndTheAppearance) {
    const auto labels_checked = [](const std::vector<AppMenuItem>& items) {
        std::vector<std::string> out;
        for (const auto& it : items)
            if (it.checked) out.push_back(it.label);
        return out;
    };
    const auto defaults = build_menus({});
    const auto& view = menu(defaults, 6).items;
    EXPECT_EQ(labels_checked(view), (std::vector<std::string>{"Guides", "Pixel Grid", "Snap"}));
    const auto& appearance = view.back();
    ASSERT_EQ(appearance.label, "Appearance") << "no AI Connect session: Appearance is last";
    EXPECT_EQ(labels_checked(appearance.items), std::vector<std::string>{"System"});
    EXPECT_EQ(appearance.items[2].command, shell::keymap::set_appearance(2));

    MenuInputs in;
    in.preferences = shell::Preferences{};
    in.preferences->rulers = true;
    in.preferences->guides = false;
    in.preferences->navigator = true;
    in.appearance = shell::AppearanceMode::dark;
    const auto changed = build_menus(in);
    const auto& v2 = menu(changed, 6).items;
    EXPECT_EQ(labels_checked(v2),
              (std::vector<std::string>{"Rulers", "Pixel Grid", "Snap", "Navigator"}));
    EXPECT_EQ(labels_checked(v2.back().items), std::vector<std::string>{"Dark"});
}

TEST(Menus, AiConnectSubmenuOnlyWithASession) {
    struct Case {
        std::optional<bool> on;
        std::optional<std::string> first;
    };
    for (const Case& c : {Case{std::nullopt, std::nullopt}, Case{true, "Turn Off AI Connect"},
                          Case{false, "Turn On for This Session"}}) {
        MenuInputs in;
        in.ai_connect_on = c.on;
        const auto bar = build_menus(in);
        const auto& view = menu(bar, 6).items;
        const AppMenuItem* ai = find(view, "AI Connect");
        if (!c.first) {
            EXPECT_FALSE(ai);
            continue;
        }
        ASSERT_TRUE(ai);
        EXPECT_EQ(view[view.size() - 2].kind, Kind::separator);
        ASSERT_EQ(ai->items.size(), 2u);
        EXPECT_EQ(ai->items[0].label, *c.first);
        EXPECT_EQ(ai->items[0].command.name, "shell::ToggleAiConnect");
        EXPECT_EQ(ai->items[1].command.name, "shell::AiConnectSettings");
    }
}

// A misspelt command name would raise nothing; every entry must name a registered command,
// and a data-carrying one must carry its data. No entry is empty or checked by accident.
TEST(Menus, EveryEntryRaisesARegisteredCommand) {
    corvel_app::editor::commands::register_editor_commands();
    std::set<std::string, std::less<>> known, with_data;
    for (const auto& c : shell::keymap::registered_commands()) {
        known.insert(std::string(c.name));
        if (c.carries_data) with_data.insert(std::string(c.name));
    }
    MenuInputs in;
    in.ai_connect_on = true;
    set_recent_files_global({"/a.png"});
    std::size_t actions = 0;
    std::function<void(const std::vector<AppMenuItem>&)> walk =
        [&](const std::vector<AppMenuItem>& items) {
            for (const auto& it : items) {
                if (it.kind == Kind::submenu) {
                    EXPECT_FALSE(it.label.empty());
                    walk(it.items);
                } else if (it.kind == Kind::action) {
                    ++actions;
                    EXPECT_TRUE(known.count(it.command.name)) << it.command.name;
                    if (with_data.count(it.command.name)) {
                        EXPECT_TRUE(it.command.data) << it.command.name;
                    }
                    EXPECT_FALSE(it.label.empty()) << it.command.name;
                }
            }
        };
    for (std::uint8_t lang = 0; lang < 7; ++lang) {
        LanguageScope scope(lang);
        for (const auto& m : build_menus(in)) walk(m.items);
    }
    EXPECT_GT(actions, 0u);
    set_recent_files_global({});
}

// Within a language one label names one thing: a menu, a submenu, a command (its data
// included), a tool (its name and the short label under its rail button), an inspector tab, a
// view of the Layers tab, the Actions panel and its buttons, the Learn panel's groups and guides.
// French once named both Settings… and Image ▸ Adjustments "Réglages", German both the Pen and
// the Pencil "Stift"; the ellipsis alone does not tell two entries apart. A submenu may hold a
// command of its own name (Filter ▸ Blur ▸ Blur): the user sees the one inside the other. Outside
// the menus a word may stand for two entries only where the English texts share it too (the
// Gradient tool and the Gradient fill layer): a translation must not merge what the program's own
// words keep apart.
TEST(Menus, NoTwoEntriesShareALabelWithinALanguage) {
    MenuInputs in;
    in.ai_connect_on = true;
    set_recent_files_global({"/a.png"});
    struct Named {
        std::string what;  // "submenu", the command with its data, or the tool or panel
        std::string path;  // the indices from the menu bar down
    };
    auto strip = [](std::string label) {
        const std::string ellipsis = "…";
        if (label.size() >= ellipsis.size() &&
            label.compare(label.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0)
            label.resize(label.size() - ellipsis.size());
        return label;
    };
    auto inside = [](const Named& outer, const Named& inner) {
        return outer.what == "submenu" && inner.path.rfind(outer.path + "/", 0) == 0;
    };
    // Everything outside the menus that a user picks by its name, under a path of its own.
    using ::tools::Tool;
    auto add_outside = [&](std::map<std::string, std::vector<Named>>& named) {
        for (std::uint8_t t = 0; t < ::tools::tool_count; ++t) {
            const auto info = ::tools::tool_info(Tool(t));
            const std::string key = "tool:" + std::string(::tools::tool_key(Tool(t)));
            named[strip(std::string(info.name))].push_back({key, key + "/name"});
            named[strip(std::string(info.short_label))].push_back({key, key + "/short"});
        }
        const auto& in = l10n::inspector();
        const auto& lp = l10n::layers_panel();
        const std::pair<l10n::Text, const char*> panels[] = {
            {in.tab_adjust, "tab:adjust"},
            {in.tab_layers, "tab:layers"},
            {in.tab_history, "tab:history"},
            {lp.view_layers, "layers-view:layers"},
            {lp.view_channels, "layers-view:channels"},
            {lp.view_paths, "layers-view:paths"},
            {in.actions_title, "actions:title"},
            {in.record, "actions:record"},
            {in.play, "actions:play"},
            {in.run_on_folder, "actions:run-on-folder"},
            {in.delete_action, "actions:delete"},
        };
        for (const auto& [label, key] : panels)
            named[strip(std::string(label))].push_back({key, key});
        // The Learn panel's groups and guides.
        l10n::learn_guides().for_each([&](const char* slot, l10n::Text t) {
            const std::string_view s(slot);
            if (s.starts_with("group_") || s.ends_with("_title")) {
                const std::string key = "learn:" + std::string(s);
                named[strip(std::string(t))].push_back({key, key});
            }
        });
    };
    auto in_menus = [](const Named& n) { return n.path.find(':') == std::string::npos; };
    std::map<std::string, std::string> english;  // path → the English label
    for (std::uint8_t lang = 0; lang < 7; ++lang) {
        LanguageScope scope(lang);
        std::map<std::string, std::vector<Named>> named;
        add_outside(named);
        std::function<void(const std::vector<AppMenuItem>&, const std::string&)> walk =
            [&](const std::vector<AppMenuItem>& items, const std::string& path) {
                for (std::size_t i = 0; i < items.size(); ++i) {
                    const AppMenuItem& it = items[i];
                    const std::string here = path + "/" + std::to_string(i);
                    if (it.kind == Kind::submenu) {
                        named[strip(it.label)].push_back({"submenu", here});
                        walk(it.items, here);
                    } else if (it.kind == Kind::action) {
                        const std::string data =
                            it.command.data ? ":" + std::to_string(*it.command.data) : "";
                        named[strip(it.label)].push_back({it.command.name + data, here});
                    }
                }
            };
        const auto bar = build_menus(in);
        for (std::size_t m = 0; m < bar.size(); ++m) {
            named[strip(bar[m].name)].push_back({"submenu", std::to_string(m)});
            walk(bar[m].items, std::to_string(m));
        }
        if (lang == 0)
            for (const auto& [label, entries] : named)
                for (const Named& e : entries) english[e.path] = strip(label);
        for (const auto& [label, entries] : named)
            for (std::size_t i = 0; i < entries.size(); ++i)
                for (std::size_t j = i + 1; j < entries.size(); ++j) {
                    const Named& x = entries[i];
                    const Named& y = entries[j];
                    const bool same = x.what == y.what && x.what != "submenu";
                    const bool one_english_word =
                        !(in_menus(x) && in_menus(y)) && english.at(x.path) == english.at(y.path);
                    EXPECT_TRUE(same || inside(x, y) || inside(y, x) || one_english_word)
                        << "language " << int(lang) << ": \"" << label << "\" names " << x.what
                        << " at " << x.path << " and " << y.what << " at " << y.path;
                }
    }
    set_recent_files_global({});
}

}  // namespace
}  // namespace menus_test
