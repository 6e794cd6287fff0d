#pragma once
// Small previews of picture files for the shell's views (the start screen's recent entries):
// JPEG and PNG files up to 16 MiB as they are, anything else up to 256 MiB decoded under the
// preview limits in a pool of its own and drawn at no more than 480 pixels on its longer side.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvel_app::editor::handlers {

inline constexpr std::uint64_t preview_file_limit = 268'435'456;  // 256 MiB
inline constexpr std::uint64_t preview_as_is_limit = 16'777'216;  // 16 MiB
inline constexpr std::uint32_t preview_side = 480;

// The file name's extension in ASCII lower case, the way the decoders are chosen by it; empty
// when it has none.
std::string lower_extension(const std::filesystem::path& path);

// Encoded picture bytes (the file's own, or a PNG); none on any failure.
std::optional<std::vector<std::uint8_t>> load_picture_preview(const std::filesystem::path& path);

}  // namespace corvel_app::editor::handlers
