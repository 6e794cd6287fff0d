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

namespace corvel_app::editor::handlers {

// Why a file could not be written over `target`, naming it: in the UI language, or in the
// given one.
std::string file_failure_reason(const common::FileFailure& failure,
                                const std::filesystem::path& target,
                                std::optional<int> language = std::nullopt);

// The reason that fills "The picture could not be saved: {reason}".
std::string save_failure_reason(const corvel_app::file_tasks::SaveFailure& failure,
                                const std::filesystem::path& target);

// The outcome the editor shows for a finished save of `target`.
SaveOutcome save_outcome(const corvel_app::file_tasks::SaveReport& report,
                         const std::filesystem::path& target);

}  // namespace corvel_app::editor::handlers
