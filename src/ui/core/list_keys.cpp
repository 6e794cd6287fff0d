#include "ui/core/list_keys.h"

#include <cstdint>

namespace ui {
namespace {

// The length of a white-space character of Unicode's White_Space set at the start of `s`, or 0.
std::size_t space_at(std::string_view s) {
    const auto b = [&](std::size_t i) { return i < s.size() ? std::uint8_t(s[i]) : 0; };
    const std::uint8_t c = b(0);
    if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
    if (c == 0xc2 && (b(1) == 0x85 || b(1) == 0xa0)) return 2;
    if (c == 0xe1 && b(1) == 0x9a && b(2) == 0x80) return 3;  // ogham space mark
    if (c == 0xe2 && b(1) == 0x80 &&
        ((b(2) >= 0x80 && b(2) <= 0x8a) || b(2) == 0xa8 || b(2) == 0xa9 || b(2) == 0xaf))
        return 3;
    if (c == 0xe2 && b(1) == 0x81 && b(2) == 0x9f) return 3;  // medium mathematical space
    if (c == 0xe3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // ideographic space
    return 0;
}

// The length of a white-space character ending at the end of `s`, or 0.
std::size_t space_before_end(std::string_view s) {
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n)
        if (space_at(s.substr(s.size() - n)) == n) return n;
    return 0;
}

}  // namespace

std::optional<std::size_t> list_row_for_key(std::string_view key, std::span<const std::string> keys,
                                            std::optional<std::string_view> selected) {
    if (key != "up" && key != "down") return std::nullopt;
    std::optional<std::size_t> at;
    if (selected)
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == *selected) {
                at = i;
                break;
            }
    if (!at) return keys.empty() ? std::nullopt : std::optional<std::size_t>(0);
    if (key == "up") return *at > 0 ? std::optional<std::size_t>(*at - 1) : std::nullopt;
    return *at + 1 < keys.size() ? std::optional<std::size_t>(*at + 1) : std::nullopt;
}

std::optional<std::string> rename_commit_text(std::string_view typed) {
    while (std::size_t n = space_at(typed)) typed.remove_prefix(n);
    while (std::size_t n = space_before_end(typed)) typed.remove_suffix(n);
    if (typed.empty()) return std::nullopt;
    return std::string(typed);
}

}  // namespace ui
