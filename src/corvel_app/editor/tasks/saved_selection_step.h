#pragma once
// Keeping a snapshot's selection as a new saved selection: the one operation behind the Select
// menu's Save Selection and the Channels list's save button, run as a step job.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "corvel_app/editor/tasks/step_jobs.h"

namespace corvel_app::editor::tasks {

// A picture keeps at most this many saved selections.
inline constexpr std::size_t max_saved_selections = 56;
// The most samples a saved selection may hold: the loader reads no larger one, so a larger one
// would be kept but could never come back.
inline constexpr std::uint64_t max_saved_selection_samples = 536'870'912;
// A saved selection's name is cut to this many characters.
inline constexpr std::size_t max_saved_selection_name = 200;

// `base`, a space and the smallest number from 1 that no saved selection of `doc` is named
// (byte for byte), cut to its first 200 characters.
std::string next_saved_selection_name(std::string_view base, const raster::Document& doc);

// Keeps `selection` (none: everything) over the picture as a new saved selection, one byte a
// sample (clamped to 0..1, rounded), and answers its name. "That is too large." when 56 are kept
// already or the picture has more than 536,870,912 samples; nothing is written then.
ops::EditResult<std::string> save_selection_to_snapshot(std::string_view base,
                                                        raster::Document& doc,
                                                        const Selection* selection);

// The name the latest run of a save gave. A stale job runs again and the run that commits is
// the last one, so after the commit it names what the committed tab holds, whichever tab is
// shown by then.
class SavedName {
  public:
    void set(std::string name) {
        std::lock_guard lock(mutex_);
        name_ = std::move(name);
    }
    std::string get() const {
        std::lock_guard lock(mutex_);
        return name_;
    }

  private:
    mutable std::mutex mutex_;
    std::string name_;
};

// The save as a step operation on the snapshot's selection: no pixel changes (the redraw is one
// pixel), the layer and the selection stay.
StepOperation save_selection_step_operation(std::string base,
                                            std::shared_ptr<SavedName> saved_name);

}  // namespace corvel_app::editor::tasks
