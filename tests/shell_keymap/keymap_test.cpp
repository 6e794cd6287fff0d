/*
 * Checks keystroke parsing, the default and global binding tables, how a Keymap resolves a stroke
 * against a list of contexts, and how commands compare and are built from JSON. The tests fill a
 * fresh Keymap through add or add_all and ask resolve for the command, passing one of three shared
 * context lists. The order of adding matters, because of two bindings in the same context the
 * later one wins. The table sizes are pinned as exact numbers, so adding or removing a default
 * binding means changing them here as well.
 */
#include "shell/keymap/keymap.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace shell::keymap;

namespace {
// Takes the value without looking at ok(), so pass it only texts known to be well formed.
Keystroke ks(std::string_view t) {
    return parse_keystroke(t).value();
}
// Lists run from the innermost context outwards. CorvelCanvas stands first, which is why its
// bindings beat those of CorvelEditor.
const std::vector<std::string> in_canvas = {"CorvelCanvas", "CorvelEditor"};
const std::vector<std::string> in_panel_field = {"CorvelEditor"};
// With no context to match, the global strokes still resolve while every default binding must fail
// to.
const std::vector<std::string> in_settings = {};
}  // namespace

TEST(Keystroke, ParsesTheBindingNotation) {
    // The dash is both separator and key, so "ctrl--" is ctrl with "-", and a lone "-" is a key
    // without modifiers. Modifiers need not come in one fixed order, "secondary" sets ctrl, and a
    // capital is lowered without setting shift: "super-A" gives key "a" with shift false.
    struct Case {
        const char* text;
        bool ctrl, alt, shift, super;
        const char* key;
    } cases[] = {
        {"ctrl-n", true, false, false, false, "n"},
        {"shift-ctrl-s", true, false, true, false, "s"},
        {"ctrl-alt-shift-e", true, true, true, false, "e"},
        {"ctrl--", true, false, false, false, "-"},
        {"-", false, false, false, false, "-"},
        {"ctrl-+", true, false, false, false, "+"},
        {"shift-f6", false, false, true, false, "f6"},
        {"secondary-z", true, false, false, false, "z"},
        {"super-A", false, false, false, true, "a"},
        {"escape", false, false, false, false, "escape"},
    };
    for (const auto& c : cases) {
        auto k = parse_keystroke(c.text);
        ASSERT_TRUE(k.ok()) << c.text;
        EXPECT_EQ(k->ctrl, c.ctrl) << c.text;
        EXPECT_EQ(k->alt, c.alt) << c.text;
        EXPECT_EQ(k->shift, c.shift) << c.text;
        EXPECT_EQ(k->super, c.super) << c.text;
        EXPECT_EQ(k->key, c.key) << c.text;
        // Compares keystrokes and not texts, since two spellings can give one keystroke:
        // "secondary-z" parses to ctrl with "z" and keeps no trace of the word.
        EXPECT_EQ(parse_keystroke(keystroke_text(*k)).value(), *k) << c.text;
    }
}

TEST(Keystroke, RefusesMalformedTexts) {
    // A dash is the key only when it ends the text: "ctrl--" parses, while "ctrl--x", "ctrl---"
    // and "-x" have something left over and are refused. "ctrl-" has no key, and "hyper" is not a
    // modifier.
    for (const char* t : {"", "ctrl-", "hyper-x", "ctrl--x", "-x", "ctrl---", "ctrl--a-b", "a--"})
        EXPECT_FALSE(parse_keystroke(t).ok()) << t;
}

TEST(DefaultKeys, TableShape) {
    auto table = bind_default_keys();
    // Must hold before front() and back(), which need a table that is not empty. The size is the
    // sum of the two counts below, 27 + 43.
    ASSERT_EQ(table.size(), 70u);
    EXPECT_EQ(keystroke_text(table.front().keystroke), "ctrl-n");
    EXPECT_EQ(keystroke_text(table.back().keystroke), "ctrl-y");
    int editor = 0, canvas = 0;
    std::set<std::string> keys;
    std::map<std::string, std::set<std::string>> strokes_of;
    for (const auto& b : table) {
        ASSERT_TRUE(b.context);
        (*b.context == CorvelEditor ? editor : canvas) += 1;
        // Looks at the stroke alone, across both contexts, so no canvas binding can hide an
        // editor-wide one. The test that resolves every binding from the canvas depends on this.
        EXPECT_TRUE(keys.insert(keystroke_text(b.keystroke)).second)
            << "twice: " << keystroke_text(b.keystroke);
        // Bindings with data share a name but mean different things, such as OpenAdjustment with 1
        // and with 2, so only plain commands are grouped by name.
        if (!b.command.data) strokes_of[b.command.name].insert(keystroke_text(b.keystroke));
    }
    EXPECT_EQ(editor, 27);
    EXPECT_EQ(canvas, 43);
    EXPECT_EQ(strokes_of["corvel::ZoomIn"], (std::set<std::string>{"ctrl-=", "ctrl-+"}));
    EXPECT_EQ(strokes_of["corvel::Delete"], (std::set<std::string>{"backspace", "delete"}));
    EXPECT_EQ(strokes_of["corvel::Redo"], (std::set<std::string>{"ctrl-shift-z", "ctrl-y"}));
}

// Every binding reaches its own command from the canvas; from a panel's text field only the
// editor-wide ones do, so the field keeps its editing keys.
TEST(DefaultKeys, EveryBindingResolvesInItsContext) {
    Keymap km;
    km.add_all(global_keys());
    km.add_all(bind_default_keys());
    for (const auto& b : bind_default_keys()) {
        auto from_canvas = km.resolve(b.keystroke, in_canvas);
        ASSERT_TRUE(from_canvas) << keystroke_text(b.keystroke);
        EXPECT_EQ(*from_canvas, b.command) << keystroke_text(b.keystroke);
        auto from_field = km.resolve(b.keystroke, in_panel_field);
        if (*b.context == CorvelEditor) {
            ASSERT_TRUE(from_field) << keystroke_text(b.keystroke);
            EXPECT_EQ(*from_field, b.command);
        } else {
            EXPECT_FALSE(from_field) << keystroke_text(b.keystroke);
        }
        EXPECT_FALSE(km.resolve(b.keystroke, in_settings)) << keystroke_text(b.keystroke);
    }
}

TEST(DefaultKeys, DataCarryingBindings) {
    Keymap km;
    km.add_all(bind_default_keys());
    struct Case {
        const char* keys;
        const char* command;
        // No data and data 0 are different: "ctrl-2" carries nothing, "ctrl-3" carries 0. Code
        // that reads the value must test for its presence first.
        std::optional<std::uint64_t> data;
    } cases[] = {
        {"ctrl-l", "corvel::OpenAdjustment", 1},
        {"ctrl-m", "corvel::OpenAdjustment", 2},
        {"ctrl-shift-u", "corvel::OpenAdjustment", 17},
        {"ctrl-2", "corvel::ViewChannel", std::nullopt},
        {"ctrl-3", "corvel::ViewChannel", 0},
        {"ctrl-6", "corvel::ViewChannel", 3},
    };
    for (const auto& c : cases) {
        auto cmd = km.resolve(ks(c.keys), in_canvas);
        ASSERT_TRUE(cmd) << c.keys;
        EXPECT_EQ(cmd->name, c.command);
        EXPECT_EQ(cmd->data, c.data) << c.keys;
    }
}

TEST(GlobalKeys, ApplyInEveryWindowAndYieldToInnerContexts) {
    Keymap km;
    km.add_all(global_keys());
    km.add_all(bind_default_keys());
    for (const auto& ctx : {in_canvas, in_panel_field, in_settings}) {
        EXPECT_EQ(km.resolve(ks("ctrl-q"), ctx)->name, shell_commands::Quit);
        EXPECT_EQ(km.resolve(ks("ctrl-,"), ctx)->name, shell_commands::OpenSettings);
        EXPECT_EQ(km.resolve(ks("ctrl-w"), ctx)->name, shell_commands::CloseDocument);
    }
    // A contextual binding of the same stroke beats the global one; among equals the last wins.
    km.add(make_binding("ctrl-w", command("corvel::CloseTab"), CorvelEditor));
    EXPECT_EQ(km.resolve(ks("ctrl-w"), in_canvas)->name, "corvel::CloseTab");
    // The settings list holds no CorvelEditor, so the new binding does not reach it and the global
    // one stays in force.
    EXPECT_EQ(km.resolve(ks("ctrl-w"), in_settings)->name, shell_commands::CloseDocument);
    km.add(make_binding("ctrl-w", command("corvel::Later"), CorvelEditor));
    EXPECT_EQ(km.resolve(ks("ctrl-w"), in_canvas)->name, "corvel::Later");
    // Depth is weighed before order: Outer is added last, yet Inner wins in the canvas.
    km.add(make_binding("ctrl-w", command("corvel::Inner"), CorvelCanvas));
    km.add(make_binding("ctrl-w", command("corvel::Outer"), CorvelEditor));
    EXPECT_EQ(km.resolve(ks("ctrl-w"), in_canvas)->name, "corvel::Inner");
}

TEST(Commands, EqualityAndJsonBuilding) {
    EXPECT_NE(set_appearance(1), set_appearance(2));
    EXPECT_EQ(set_appearance(2), set_appearance(2));
    EXPECT_EQ(command(shell_commands::Quit), command(shell_commands::Quit));
    // For this command the JSON makes no difference; null, an empty object and a string all give
    // the plain command.
    for (const auto& j : {nlohmann::json(nullptr), nlohmann::json::object(), nlohmann::json("x")}) {
        auto q = build_command("shell::Quit", j);
        ASSERT_TRUE(q.ok());
        EXPECT_EQ(*q, command(shell_commands::Quit));
    }
    // Some commands cannot be built this way and yield an error text that names them, so a caller
    // has to check ok() before using the result.
    auto appearance = build_command("shell::SetAppearance", nlohmann::json::object());
    ASSERT_FALSE(appearance.ok());
    EXPECT_EQ(appearance.error(), "shell::SetAppearance cannot be built from JSON");
    EXPECT_FALSE(build_command("shell::Nope", nullptr).ok());
    // Counted by prefix, so commands registered under other prefixes leave the number alone.
    std::size_t shell_count = 0;
    for (const auto& r : registered_commands())
        if (r.name.starts_with("shell::")) ++shell_count;
    EXPECT_EQ(shell_count, 14u);
}
