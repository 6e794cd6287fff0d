/*
 * Converts between the written form of a keystroke and its flags and key. Parsing first splits off
 * the key at the last dash, with the minus key handled apart, then reads the modifiers from left
 * to right. Writing uses a fixed modifier order, so "shift-ctrl-N" parsed and written again
 * becomes "ctrl-shift-n".
 */
#include "shell/keymap/keystroke.h"

namespace shell::keymap {

common::Result<Keystroke> parse_keystroke(std::string_view text) {
    Keystroke k;
    std::string_view mods;
    // Must come before the split at the last dash, which would leave "ctrl--" with an empty key.
    if (text.size() >= 2 && text.substr(text.size() - 2) == "--") {
        k.key = "-";
        mods = text.substr(0, text.size() - 2);
        // The first of the two dashes separates: "ctrl--" leaves "ctrl"; a bare "--" names none.
        if (mods.empty()) return common::err("unknown modifier");
    } else if (text == "-") {
        k.key = "-";
    } else {
        auto dash = text.rfind('-');
        if (dash == std::string_view::npos) {
            k.key = std::string(text);
        } else {
            k.key = std::string(text.substr(dash + 1));
            mods = text.substr(0, dash);
            if (mods.empty()) return common::err("unknown modifier");
        }
    }
    // Empty text ends here, and so does a trailing separator such as "ctrl-".
    if (k.key.empty()) return common::err("no key");
    while (!mods.empty()) {
        auto dash = mods.find('-');
        std::string_view piece = mods.substr(0, dash);
        if (piece == "ctrl" || piece == "secondary")
            k.ctrl = true;
        else if (piece == "alt")
            k.alt = true;
        else if (piece == "shift")
            k.shift = true;
        else if (piece == "super" || piece == "cmd")
            k.super = true;
        else
            return common::err("unknown modifier");
        if (dash == std::string_view::npos) break;
        mods.remove_prefix(dash + 1);
        // A dash with nothing after it, as in "ctrl---", which leaves the modifiers "ctrl-".
        // Without this test the loop would simply end and accept the text.
        if (mods.empty()) return common::err("unknown modifier");
    }
    // Only the key is folded, and only its ASCII letters; modifier names were compared as written,
    // so "Ctrl-n" fails.
    for (char& c : k.key)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return k;
}

std::string keystroke_text(const Keystroke& k) {
    std::string s;
    if (k.ctrl) s += "ctrl-";
    if (k.alt) s += "alt-";
    if (k.shift) s += "shift-";
    if (k.super) s += "super-";
    return s + k.key;
}

}  // namespace shell::keymap
