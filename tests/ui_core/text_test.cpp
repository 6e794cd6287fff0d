/*
 * Checks the helpers that turn values into interface text, along with the table of interface texts
 * itself. Most tests push a small table of inputs through one function and print the failing
 * input. The interface language is process-wide state: plural checks mostly pass the language
 * explicitly, and tests that set it hold a guard that returns to language 0.
 */
#include <gtest/gtest.h>

#include "l10n/l10n.h"
#include "l10n/ui_texts.h"
#include "ui/core/text_format.h"

using namespace ui;

namespace {
// Sets language 0 at scope end whatever was set before, including when a failed ASSERT leaves the
// test early.
struct LanguageGuard {
    ~LanguageGuard() { l10n::set_ui_language(0); }
};
}  // namespace

TEST(FillPlaceholders, PairByPair) {
    EXPECT_EQ(
        l10n::fill_placeholders("Step {current} of {total}", {{"current", "2"}, {"total", "5"}}),
        "Step 2 of 5");
    // Pairs are applied in turn over the whole text: "{a}{b}" becomes "{b}{b}", then "yy". A
    // single simultaneous pass would give "{b}y".
    EXPECT_EQ(l10n::fill_placeholders("{a}{b}", {{"a", "{b}"}, {"b", "y"}}), "yy");
    EXPECT_EQ(l10n::fill_placeholders("{x} { } {", {{"a", "1"}}), "{x} { } {");
    // A value holding its own placeholder is not searched again, otherwise this replacement would
    // never end.
    EXPECT_EQ(l10n::fill_placeholders("{n}{n}", {{"n", "{n}"}}), "{n}{n}");
}

// The rule of each language over the counts that tell them apart.
TEST(PluralText, FormsInAllSevenLanguages) {
    const PluralText t{"one {n}", "few {n}", "other {n}"};
    // Language 6 takes "few" for 0 and for remainders 1 to 19 modulo 100, except 1 itself: 101
    // leaves 1, so "few", while 120 leaves 20, so "other".
    struct Row {
        int language;
        std::uint32_t n;
        const char* form;
    } rows[] = {
        {0, 0, "other"},   {0, 1, "one"},     {0, 2, "other"},  // English
        {1, 0, "other"},   {1, 1, "one"},     {1, 5, "other"},  // German
        {2, 0, "one"},     {2, 1, "one"},     {2, 2, "other"},  // French
        {3, 0, "other"},   {3, 1, "one"},     {3, 2, "other"},  // Spanish
        {4, 0, "other"},   {4, 1, "one"},     {4, 3, "other"},  // Hungarian
        {5, 0, "other"},   {5, 1, "one"},     {5, 2, "few"},   {5, 4, "few"},
        {5, 5, "other"},  // Slovak
        {6, 0, "few"},     {6, 1, "one"},     {6, 2, "few"},   {6, 19, "few"},
        {6, 20, "other"},  {6, 100, "other"}, {6, 101, "few"}, {6, 119, "few"},
        {6, 120, "other"}, {6, 201, "few"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(plural_text(t, r.n, r.language), std::string(r.form) + " " + std::to_string(r.n))
            << "language " << r.language << " n " << r.n;
    // The largest 32-bit count must print unsigned.
    EXPECT_EQ(plural_text(t, 4294967295u, 0), "other 4294967295");
    // The language byte is taken modulo 7: 9 reads as French.
    EXPECT_EQ(plural_text(t, 0, 9), "one 0");
    LanguageGuard g;
    l10n::set_ui_language(5);
    EXPECT_EQ(plural_text(t, 3), "few 3");
}

TEST(FormatKeystroke, DisplayForms) {
    // Modifiers come out in a fixed order and once each. "ctrl--" is Ctrl with the minus key, and
    // malformed UTF-8 passes through unchanged.
    struct Row {
        const char* in;
        const char* out;
    } rows[] = {
        {"ctrl-shift-s", "Ctrl+Shift+S"},
        {"shift-ctrl-s", "Ctrl+Shift+S"},
        {"secondary-z", "Ctrl+Z"},
        {"cmd-alt-left", "Alt+Super+←"},
        {"ctrl--", "Ctrl+-"},
        {"-", "-"},
        {"escape", "Esc"},
        {"f5", "F5"},
        {"ctrl-", "Ctrl+"},
        {"super-a", "A"},
        {"home", "HOME"},
        {"=", "="},
        {"ctrl-ctrl-x", "Ctrl+X"},
        {"alt-enter", "Alt+Enter"},
        {"delete", "Del"},
        {"ctrl-é", "Ctrl+É"},
        {"ж", "Ж"},
        {"ctrl-\xC3", "Ctrl+\xC3"},
        {"ctrl-\xC0\x80", "Ctrl+\xC0\x80"},
        {"ctrl-alt-shift-up", "Ctrl+Alt+Shift+↑"},
    };
    for (const auto& r : rows) EXPECT_EQ(format_keystroke(r.in), r.out) << r.in;
}

TEST(FormatDecimalTrimmed, TrimsZerosAndPoint) {
    // 0.125 is an exact binary tie and rounds to the even digit, giving "0.12".
    struct Row {
        double v;
        unsigned d;
        const char* out;
    } rows[] = {{2.5, 2, "2.5"},    {3.0, 2, "3"},          {100.0, 0, "100"},  {-0.001, 1, "-0"},
                {0.125, 2, "0.12"}, {12.3456, 3, "12.346"}, {1e6, 1, "1000000"}};
    for (const auto& r : rows) EXPECT_EQ(format_decimal_trimmed(r.v, r.d), r.out) << r.v;
}

TEST(UiTexts, CompleteInEveryLanguageAndFollowTheLanguage) {
    int slots = 0;
    l10n::ui_table.in(0).for_each([&](const char*, l10n::Text) { ++slots; });
    // Adding or removing a text changes this count.
    EXPECT_EQ(slots, 33);
    LanguageGuard g;
    l10n::set_ui_language(1);
    EXPECT_EQ(l10n::fill_placeholders(l10n::ui().tour_step, {{"current", "2"}, {"total", "5"}}),
              "Schritt 2 von 5");
    // Every language keeps the placeholders its English text has.
    for (int i = 0; i < 7; ++i) {
        const auto& t = l10n::ui_table.in(i);
        EXPECT_NE(t.tour_step.find("{current}"), std::string_view::npos) << i;
        EXPECT_NE(t.tour_step.find("{total}"), std::string_view::npos) << i;
        EXPECT_NE(t.also_called.find("{name}"), std::string_view::npos) << i;
    }
}
