#pragma once
// The keyboard and renaming rules of the layer, channel and path lists: which row Up and Down
// choose, and what a finished inline rename reports.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ui {

// The row index Up or Down chooses from the selected key, or none (the key then passes on):
// no wrap-around; a selection missing from the rows chooses the first row.
std::optional<std::size_t> list_row_for_key(std::string_view key, std::span<const std::string> keys,
                                            std::optional<std::string_view> selected);

// The name a rename commit reports: the typed text without white space at either end (Unicode
// white space included); none when nothing else is left. An unchanged name is still reported.
std::optional<std::string> rename_commit_text(std::string_view typed);

}  // namespace ui
