#pragma once
// File-system steps of the models folder that never follow a symbolic link.
#include <filesystem>
#include <string>

#include "common/result.h"

namespace models {

// Removes the folder `path` with everything inside it. Links are removed as links, never
// followed, also deep inside; a link at `path` itself is removed as a link; a plain file at
// `path` is refused ("Not a directory").
// Fails with the system's text; "not found" is reported through `missing`.
common::Status<> remove_tree(const std::filesystem::path& path, bool* missing = nullptr);

// strerror text of an errno value.
std::string errno_text(int errnum);

}  // namespace models
