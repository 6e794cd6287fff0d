#pragma once
// How a save's end is told to the user: the reason of a failure in words of the user's
// language, naming the user's file, never the hidden temporary or the system's own text; and
// what the user should know about a file that was written.
#include <filesystem>
#include <optional>
#include <string>

#include "common/files.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "raster/image_write_error.h"

namespace corvel_app::editor::handlers {

// Why a file could not be written over `target`, naming it: in the UI language, or in the
// given one.
std::string file_failure_reason(const common::FileFailure& failure,
                                const std::filesystem::path& target,
                                std::optional<int> language = std::nullopt);

// Which file pixels lost to the scratch file kept from being written.
enum class LostPixelsRefused : unsigned char { save, export_ };
// Why pixels lost to the scratch file refuse the file, naming the layers that hold or carry the
// loss and how to get the picture written: in the UI language, or in the given one.
std::string lost_pixels_reason(const raster::ImageWriteError& lost, LostPixelsRefused refused,
                               std::optional<int> language = std::nullopt);

// The reason that fills "The picture could not be saved: {reason}".
std::string save_failure_reason(const corvel_app::file_tasks::SaveFailure& failure,
                                const std::filesystem::path& target);

// The outcome the editor shows for a finished save of `target`.
SaveOutcome save_outcome(const corvel_app::file_tasks::SaveReport& report,
                         const std::filesystem::path& target);

}  // namespace corvel_app::editor::handlers
