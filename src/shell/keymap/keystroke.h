#pragma once
// Keystrokes in the binding notation "ctrl-alt-shift-key" (modifiers in any order, "ctrl--" is
// ctrl with the minus key) and their parsed form, which key events are compared against.
#include <string>
#include <string_view>

#include "common/result.h"

namespace shell::keymap {

struct Keystroke {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool super = false;
    // Lower-case key name: "n", "f6", "backspace", "=", "+", "-", "[".
    std::string key;

    bool operator==(const Keystroke&) const = default;
};

// Parses one keystroke. Modifiers: "ctrl", "alt", "shift", "super" (also "cmd"),
// "secondary" (ctrl on this platform). Fails with "unknown modifier" or "no key" on anything else.
common::Result<Keystroke> parse_keystroke(std::string_view text);

// The canonical notation: modifiers in the order ctrl, alt, shift, super.
std::string keystroke_text(const Keystroke& k);

}  // namespace shell::keymap
