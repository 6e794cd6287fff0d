#pragma once
// The asset source of the application: the program's own icons first, then the toolkit's pack.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace shell::qt {

// The bytes of an own icon or a pack file; none for an empty path; the error
// "could not find asset at path \"<path>\"" otherwise. Own icons match exactly (byte-wise);
// the pack turns backslashes into slashes first.
common::Result<std::optional<std::string_view>> app_assets_load(std::string_view path);

// The pack's paths with the prefix, then those of the shell's list, then of the application's
// list, each in its order; a path in two lists is listed twice.
std::vector<std::string> app_assets_list(std::string_view prefix);

// The shell's and the application's icon lists (names).
const std::vector<std::string_view>& shell_icon_names();
const std::vector<std::string_view>& app_icon_names();

// Hands this source to the widget library's views.
void register_app_assets();

}  // namespace shell::qt
