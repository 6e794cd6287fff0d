#pragma once
// What the autosave journal holds of each open tab and when it last wrote, by tab id: the
// journal's schedule (editor/tasks/autosave.h) keeps it, a save restarts its interval, and the
// status bar and the recovery read whether a tab's work is kept safe. The hub only owns it;
// a tab's entry is made at its first use. UI thread only.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "corvel_app/editor/history.h"

namespace corvel_app::editor {

struct TabJournal {
    std::optional<Instant> last_write_time;  // the start of the latest journal write
    std::chrono::milliseconds autosave_delay{30'000};
    std::chrono::milliseconds autosave_quiet{1'000};
    bool autosave_running = false;  // a background journal write of this tab is under way
    // The change_count of the state the journal holds: "Kept safe" while it is the tab's.
    std::optional<std::uint64_t> journaled_change_count;
};

class JournalBook {
  public:
    // The tab's entry, made with the defaults when it has none.
    TabJournal& of(std::uint32_t tab_id) { return tabs_[tab_id]; }
    // The tab's entry; none when nothing was ever booked for it.
    const TabJournal* find(std::uint32_t tab_id) const;
    // The journal holds the tab's current state.
    bool kept_safe(const DocumentTab& tab) const;
    // A save wrote the tab's work at `now`: the journal's interval counts from then.
    void note_saved(std::uint32_t tab_id, Instant now) { of(tab_id).last_write_time = now; }
    // The tab starts over (a revert gives it a fresh history): nothing of it is booked.
    void forget(std::uint32_t tab_id) { tabs_.erase(tab_id); }
    // Drops the entries of tabs that are gone; `open` lists the open tabs' ids.
    void keep_only(const std::vector<std::uint32_t>& open);

  private:
    std::map<std::uint32_t, TabJournal> tabs_;
};

}  // namespace corvel_app::editor
