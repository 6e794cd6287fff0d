#pragma once
// The packed form of a container (a ZIP archive), read only for its preview picture.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "common/result.h"
#include "shell/journal_error.h"

namespace corvel_app::document {

using shell::JournalError;

struct PackedLimits {
    std::uint64_t entries = 200'000;
    std::uint64_t preview_bytes = 16u << 20;
    std::uint64_t ratio = 1000;
};

// The PNG bytes of "thumbnail.png", none when the archive has no preview, or the error.
common::Result<std::optional<std::vector<std::uint8_t>>, JournalError> read_packed_preview(
    const std::filesystem::path& archive, const PackedLimits& limits = {});
// The same over bytes in memory (fuzzing and tests).
common::Result<std::optional<std::vector<std::uint8_t>>, JournalError> read_packed_preview_bytes(
    std::span<const std::uint8_t> archive, const PackedLimits& limits = {});

}  // namespace corvel_app::document
