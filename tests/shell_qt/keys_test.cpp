/*
 * Checks that Qt key presses turn into the same keystrokes the keymap parser reads from binding
 * text. Each row builds a QKeyEvent, converts it with keystroke_from_event and compares the result
 * with the parsed text, so both sides must agree on key names and modifiers.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "qt_app.h"
#include "shell/keymap/keymap.h"
#include "shell/qt/commands.h"

namespace keys_test {

using namespace shell::qt;

// Key events as a US layout delivers them, and the binding text each must match.
TEST(KeyEvents, BecomeTheKeystrokesOfTheTable) {
    test_support::qt_app();  // key events need the application's keyboard device
    // The text column holds what the event carries, often a control character: Ctrl+N brings
    // "\x0e", yet the key must be named "n". Shift is dropped for plus, since "+" already implies
    // it, but kept for the brace, which is named by its unshifted key "]". The keypad modifier
    // leaves no trace.
    struct Row {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        const char* keystroke;
    } rows[] = {
        {Qt::Key_N, Qt::ControlModifier, "\x0e", "ctrl-n"},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "\x13", "ctrl-shift-s"},
        {Qt::Key_W, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, "",
         "ctrl-alt-shift-w"},
        {Qt::Key_Minus, Qt::ControlModifier, "", "ctrl--"},
        {Qt::Key_Equal, Qt::ControlModifier, "", "ctrl-="},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "", "ctrl-+"},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "", "ctrl-+"},
        {Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier, "", "ctrl-shift-]"},
        {Qt::Key_BracketLeft, Qt::ControlModifier, "", "ctrl-["},
        {Qt::Key_Comma, Qt::ControlModifier, "", "ctrl-,"},
        {Qt::Key_Apostrophe, Qt::ControlModifier, "", "ctrl-'"},
        {Qt::Key_Semicolon, Qt::ControlModifier | Qt::AltModifier, "", "ctrl-alt-;"},
        {Qt::Key_Slash, Qt::ControlModifier, "", "ctrl-/"},
        {Qt::Key_F6, Qt::ShiftModifier, "", "shift-f6"},
        {Qt::Key_Backspace, Qt::ShiftModifier, "", "shift-backspace"},
        {Qt::Key_Delete, Qt::NoModifier, "", "delete"},
        {Qt::Key_Tab, Qt::NoModifier, "\t", "tab"},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", "escape"},
        {Qt::Key_Return, Qt::NoModifier, "\r", "enter"},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", "enter"},
        {Qt::Key_X, Qt::NoModifier, "x", "x"},
        {Qt::Key_6, Qt::ControlModifier, "", "ctrl-6"},
    };
    for (const auto& r : rows) {
        QKeyEvent e(QEvent::KeyPress, r.key, r.mods, QString::fromLatin1(r.text));
        auto k = keystroke_from_event(e);
        // Stops the test before an empty result is dereferenced below.
        ASSERT_TRUE(k) << r.keystroke;
        EXPECT_EQ(*k, shell::keymap::parse_keystroke(r.keystroke).value()) << r.keystroke;
    }
    // A modifier pressed alone gives no keystroke, even though its own flag is set in the event.
    QKeyEvent lone(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(keystroke_from_event(lone));
}

}  // namespace keys_test
