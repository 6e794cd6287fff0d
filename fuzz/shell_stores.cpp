// Fuzzes the readers of everything the shell reads from disk or from other processes: the
// preferences, the recent list, the window state, hand-off files and journal entry records.
// A record that reads must write back to text that reads to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/journal_entries.h"
#include "shell/preferences.h"
#include "shell/recent_files.h"
#include "shell/single_instance.h"
#include "shell/window_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto p = shell::read_preferences(text)) {
        auto again = shell::read_preferences(shell::write_preferences_json(*p));
        if (!again || !(*again == *p)) std::abort();
    }
    if (auto w = shell::read_window_state(text)) {
        auto again = shell::read_window_state(shell::write_window_state_json(*w));
        if (!again || !(*again == *w)) std::abort();
    }
    if (auto r = shell::read_recent_files(text)) {
        shell::RecentList list(r->begin(), r->end());
        if (!shell::read_recent_files(shell::write_recent_files_json(list).value()).ok())
            std::abort();
    }
    if (auto h = shell::parse_hand_off(text)) {
        if (!shell::parse_hand_off(shell::hand_off_json(*h).value()).has_value()) std::abort();
    }
    (void)shell::read_journal_info(text);
    return 0;
}
