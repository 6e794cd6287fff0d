/*
 * Turns the text id of a Channels row into a kind and a number; an id that does not parse in full
 * gives the default ChannelRow, the composite.
 */
#include "corvel_app/editor/panels/channel_rows.h"

#include <limits>

namespace corvel_app::editor::panels {
namespace {

std::optional<std::uint64_t> parse_index(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const unsigned d = unsigned(c - '0');
        // Tested before the multiply so that v * 10 + d cannot wrap: with d = 5 the largest v let
        // through is 1844674407370955161.
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

}  // namespace

ChannelRow parse_channel_row(std::string_view id) {
    if (id.size() > 1 && (id[0] == 'c' || id[0] == 'a'))
        if (auto n = parse_index(id.substr(1)))
            return {id[0] == 'c' ? ChannelRow::Kind::colour : ChannelRow::Kind::saved, *n};
    return {};
}

}  // namespace corvel_app::editor::panels
