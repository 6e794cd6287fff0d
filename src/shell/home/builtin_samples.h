#pragma once
// The seven sample pictures built into the program, in the order the Samples tab shows them.
// Drawn for this program (samples/make_samples.sh); they ship under the program's licence.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace shell::home {

struct BuiltinSample {
    std::string_view key;        // "portrait"
    std::string_view file_name;  // "Portrait.jpg"
    std::span<const std::uint8_t> contents;
    std::span<const std::uint8_t> thumbnail;  // empty: the contents serve
    std::uint32_t width, height;
};

const std::vector<BuiltinSample>& builtin_samples();

}  // namespace shell::home
