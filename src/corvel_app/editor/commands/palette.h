#pragma once
// The command palette's catalogue: 110 entries (62 commands, the 18 adjustments, the 30
// filters) labelled as the menus label them, and the search that answers the first twelve whose
// label holds the typed text, without regard to case or to the accents of the seven languages.
#include <string>
#include <string_view>
#include <vector>

#include "corvel_app/editor/commands/vocabulary.h"

namespace corvel_app::editor::commands {

struct PaletteEntry {
    std::string_view label;  // in the current UI language
    Command command;
};

inline constexpr std::size_t palette_entry_count = 110;
inline constexpr std::size_t palette_answer_limit = 12;

// At most twelve entries in catalogue order; an empty or blank query answers the first twelve.
std::vector<PaletteEntry> command_catalogue(std::string_view query);
// Every entry, in order.
std::vector<PaletteEntry> palette_entries();
// The search key: Unicode full lower-case mapping, then the 36 accented letters of the
// languages folded to their base letters (à á â ä ă → a …); ß, ø, ř and the rest stay.
std::string normalize_palette_text(std::string_view text);
// Full Unicode lower-case mapping; bytes that are not UTF-8 read as U+FFFD.
std::string lower_case(std::string_view text);

}  // namespace corvel_app::editor::commands
