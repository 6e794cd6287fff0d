/*
 * Covers colour conversion, hex text, the recent colours list and the picker's translated texts.
 * The recent list reaches its storage through a globally installed pair of load and store
 * functions, so the tests install their own and remove it afterwards. One of these stores lives in
 * memory and counts writes; another goes through the preferences file format.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "l10n/color_texts.h"
#include "shell/preferences.h"
#include "ui/core/color_value.h"
#include "ui/core/recent_colors.h"

using namespace ui;

// Hue is a fraction of a turn split into six sectors. -0.25 wraps to 0.75, and 0.75 * 6 = 4.5 is
// halfway through sector 4, so red is half of 255, rounded up to 80 hex, and blue is full. At
// 0.999 the blue rest is about 0.006 * 255 = 1.5, which rounds to 2.
TEST(HsbToRgb, KnownColours) {
    struct Row {
        const char* name;
        Hsb hsb;
        const char* hex;
    } rows[] = {
        {"red", {0, 1, 1}, "FF0000"},
        {"hue one wraps to red", {1, 1, 1}, "FF0000"},
        {"negative hue counts from the top", {-0.25f, 1, 1}, "8000FF"},
        {"grey rounds half up", {0.3f, 0, 0.5f}, "808080"},
        {"black", {0.6f, 1, 0}, "000000"},
        {"yellow", {1.0f / 6, 1, 1}, "FFFF00"},
        {"hue 0.999 is still red", {0.999f, 1, 1}, "FF0002"},
        {"NaN hue gives sector 0", {std::numeric_limits<float>::quiet_NaN(), 0, 1}, "FFFFFF"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(hex_upper(hsb_to_rgb24(r.hsb)), r.hex);
    }
}

// The picker keeps only HSB, so a colour that does not come back would change on its own
// when the picker is opened and applied.
TEST(HsbToRgb, EveryColourSurvivesTheRoundTrip) {
    long failures = 0;
    for (std::uint32_t v = 0; v < (1u << 24); ++v) {
        const Rgb c{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)};
        // Only the first four lost colours are printed, but the count goes on, so a broken
        // conversion does not flood the log with up to 16.7 million messages.
        if (hsb_to_rgb24(rgb_to_hsb(c)) != c && ++failures < 5)
            ADD_FAILURE() << "lost " << hex_upper(c);
    }
    EXPECT_EQ(failures, 0);
}

// Outer white space, including Unicode spaces, and leading # signs are stripped; then exactly
// three or six hex digits must remain. Three digits are doubled one by one, so abc becomes AABBCC.
// A # or a space further in is refused.
TEST(HexText, ParseTable) {
    struct Row {
        const char* text;
        std::optional<Rgb> want;
    } rows[] = {
        {"#abc", Rgb{0xAA, 0xBB, 0xCC}},
        {" ##AABBCC ", Rgb{0xAA, 0xBB, 0xCC}},
        {"\u00A0ff8000\u2003", Rgb{0xFF, 0x80, 0x00}},
        {"0A00FF", Rgb{0x0A, 0x00, 0xFF}},
        {"abcd", std::nullopt},
        {"abcdeg", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"ab c", std::nullopt},
        {"a#bc", std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(parse_hex_digits(r.text), r.want);
    }
    EXPECT_EQ(hex_upper({10, 0, 255}), "0A00FF");
}

namespace {
// Installs itself as the global store for its lifetime. The callbacks hold this, so the destructor
// has to uninstall them before the object goes away, and only one instance should be alive at a
// time.
struct MemoryStore {
    RecentColorSlots slots{};
    int stores = 0;
    MemoryStore() {
        install_recent_colors(RecentColorsStore{[this] { return slots; },
                                                [this](const RecentColorSlots& s) {
                                                    slots = s;
                                                    ++stores;
                                                }});
    }
    ~MemoryStore() { install_recent_colors(std::nullopt); }
};
constexpr Rgb A{1, 0, 0}, B{2, 0, 0}, C{3, 0, 0}, D{4, 0, 0}, E{5, 0, 0}, F{6, 0, 0}, G{7, 0, 0};
}  // namespace

// The list holds six colours, newest first. Pushing a colour already present moves it to the front
// instead of adding a duplicate, and equality is exact in all three channels.
TEST(RecentColors, PushRules) {
    struct Row {
        const char* name;
        RecentColorSlots before;
        Rgb pushed;
        std::vector<Rgb> after;
    } rows[] = {
        {"into an empty list", {}, A, {A}},
        {"the first again", {A, B}, A, {A, B}},
        {"the third moves to the front", {A, B, C, D}, C, {C, A, B, D}},
        {"a seventh drops the oldest", {A, B, C, D, E, F}, G, {G, A, B, C, D, E}},
        {"gaps close up", {A, std::nullopt, B}, C, {C, A, B}},
        {"one channel step apart is another colour",
         {Rgb{1, 2, 3}},
         Rgb{1, 2, 4},
         {Rgb{1, 2, 4}, Rgb{1, 2, 3}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        MemoryStore store;
        // Filled directly, past the store callback, so the counter sees only the push. Even
        // pushing the colour already in front writes once.
        store.slots = r.before;
        push_recent_color(r.pushed);
        EXPECT_EQ(recent_colors(), r.after);
        EXPECT_EQ(store.stores, 1);
        // No gap is ever stored.
        for (std::size_t i = 0; i < r.after.size(); ++i) EXPECT_TRUE(store.slots[i]);
    }
}

TEST(RecentColors, GapsAreSkippedWhenRead) {
    MemoryStore store;
    store.slots = {A, std::nullopt, B};
    EXPECT_EQ(recent_colors(), (std::vector<Rgb>{A, B}));
}

TEST(RecentColors, WithoutAStoreNothingIsKept) {
    install_recent_colors(std::nullopt);
    push_recent_color(A);
    EXPECT_TRUE(recent_colors().empty());
}

// The application keeps the list in preferences.json: what is pushed survives a write and a
// read of the file text, in order.
TEST(RecentColors, PreferencesFileRoundTrip) {
    // The process id keeps test processes running at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("recent-colors-" + std::to_string(::getpid()) + ".json");
    auto load = [&] {
        RecentColorSlots slots{};
        std::ifstream in(path);
        // Before the first push there is no file yet, which has to read as an empty list.
        if (!in) return slots;
        std::stringstream text;
        text << in.rdbuf();
        auto prefs = shell::read_preferences(text.str());
        if (!prefs) return slots;
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (auto c = prefs.value().shell_fields.recent_colors[i])
                slots[i] = Rgb{c->r, c->g, c->b};
        return slots;
    };
    auto store = [&](const RecentColorSlots& slots) {
        shell::Preferences p;
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (auto c = slots[i]) p.shell_fields.recent_colors[i] = shell::Rgb{c->r, c->g, c->b};
        // The temporary stream is closed at the end of this statement, so the next load reads the
        // complete text.
        std::ofstream(path) << shell::write_preferences_json(p);
    };
    install_recent_colors(RecentColorsStore{load, store});
    // The second push of A moves it to the front, leaving A, B, FF8000.
    for (Rgb c : {A, Rgb{0xFF, 0x80, 0x00}, B, A}) push_recent_color(c);
    EXPECT_EQ(recent_colors(), (std::vector<Rgb>{A, B, Rgb{0xFF, 0x80, 0x00}}));
    install_recent_colors(std::nullopt);
    std::filesystem::remove(path);
}

TEST(ColorTexts, EverySlotInEveryLanguage) {
    EXPECT_EQ(l10n::empty_slots(l10n::color_table), std::vector<std::string>{});
    l10n::set_ui_language(1);
    EXPECT_EQ(l10n::color().apply, "Anwenden");
    // The interface language is global; ending on index 0 keeps German from leaking into later
    // tests.
    l10n::set_ui_language(0);
    EXPECT_EQ(l10n::color().custom_color, "Custom colour");
}
