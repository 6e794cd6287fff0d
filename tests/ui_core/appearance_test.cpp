/*
 * Checks how the interface picks its language index, when its theme follows the system, and when
 * setters notify. Language names come from a list or from environment variables read through a
 * lookup function, and both paths end in detect_system_language. The model tests replay one
 * sequence on a single object, so an expectation depends on the calls before it.
 */
#include <gtest/gtest.h>

#include <map>

#include "ui/core/appearance.h"

using namespace ui;

TEST(DetectSystemLanguage, FirstRecognisedNameWins) {
    struct Row {
        std::vector<std::string> names;
        int language;
    } rows[] = {
        {{"pt-BR", "de-AT", "en-US"}, 1},
        {{"EN-gb"}, 0},
        {{"sk_SK"}, 5},
        {{"ro.UTF-8"}, 6},
        {{"fr@euro"}, 2},
        {{"fil-PH", "eng"}, 0},
        {{}, 0},
        {{"", "-hu", "hu"}, 4},
    };
    for (const auto& r : rows) EXPECT_EQ(detect_system_language(r.names), r.language);
}

TEST(DetectSystemLanguage, EnvironmentOrder) {
    // LANGUAGE is split at its colons and its C entry is dropped; the empty LC_ALL gives way to
    // LC_MESSAGES. pt_BR matches no known language, so hu decides and the result is 4, not the 1
    // that de_DE would give.
    std::map<std::string, std::string> env = {
        {"LANGUAGE", "pt_BR:C:hu"}, {"LC_ALL", ""}, {"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "C"}};
    auto get = [&](const char* n) -> const char* {
        auto it = env.find(n);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(preferred_languages_from_env(get),
              (std::vector<std::string>{"pt_BR", "hu", "de_DE.UTF-8"}));
    EXPECT_EQ(detect_system_language(preferred_languages_from_env(get)), 4);
}

TEST(AppearanceModel, FollowsTheSystemOnlyInSystemMode) {
    AppearanceModel m;
    std::vector<bool> applied;
    int mode_notes = 0;
    m.on_theme([&](bool d) { applied.push_back(d); });
    m.on_mode([&] { ++mode_notes; });

    m.set_appearance_mode(appearance_system);
    EXPECT_FALSE(m.dark());
    m.follow_system_appearance(true);
    EXPECT_TRUE(m.dark());

    m.set_appearance_mode(appearance_light);
    EXPECT_FALSE(m.dark());
    m.follow_system_appearance(false);
    m.follow_system_appearance(true);  // a fixed choice survives the system's change
    EXPECT_FALSE(m.dark());

    // Setting the same mode again still notifies and re-applies.
    const auto before = applied.size();
    m.set_appearance_mode(appearance_light);
    EXPECT_EQ(applied.size(), before + 1);
    // One note per set_appearance_mode call so far (system, light, light); the system's own
    // changes add none.
    EXPECT_EQ(mode_notes, 3);

    m.set_appearance_mode(7);  // unknown values behave as dark
    EXPECT_TRUE(m.dark());
    // The model remembers this value while the fixed mode ignores it, which is why returning to
    // system mode below gives light at once.
    m.follow_system_appearance(false);
    EXPECT_TRUE(m.dark());
    m.set_appearance_mode(appearance_system);  // back to the system, which is light now
    EXPECT_FALSE(m.dark());
}

TEST(AdvancedMode, SameValueDoesNothing) {
    AdvancedMode m;
    int notes = 0;
    m.on_change([&](bool) { ++notes; });
    EXPECT_FALSE(m.value());
    EXPECT_TRUE(m.set(false));  // absent -> false is a change of the global
    EXPECT_FALSE(m.set(false));
    EXPECT_TRUE(m.set(true));
    EXPECT_EQ(notes, 2);
}
