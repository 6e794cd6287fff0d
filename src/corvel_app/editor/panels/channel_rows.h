#pragma once
// The Channels list's row ids, read back without Qt.
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvel_app::editor::panels {

// What a Channels row id names: "all" the composite, "c<n>" colour channel n, "a<n>" saved
// selection n. A number is an optional "+" then decimal digits that fit 64 bits; anything else
// reads as the composite.
struct ChannelRow {
    enum class Kind : std::uint8_t { composite, colour, saved };
    Kind kind = Kind::composite;
    std::uint64_t index = 0;
    friend bool operator==(const ChannelRow&, const ChannelRow&) = default;
};
ChannelRow parse_channel_row(std::string_view id);

}  // namespace corvel_app::editor::panels
