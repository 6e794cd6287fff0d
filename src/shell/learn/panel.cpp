/*
 * Keeps the Learn panel's state and tells its observers when the open guide or the search text
 * changes. Opening a guide loads the read marks if need be, adds the id, queues a save when it was
 * new and then notifies. Views draw from the panel after being told.
 */
#include "shell/learn/panel.h"

#include <algorithm>

#include "shell/app_record.h"
#include "shell/json_store.h"
#include "shell/log.h"

namespace shell::learn {

LearnPanel::LearnPanel(LearnedStore store) : store_(std::move(store)) {}

const std::set<std::string>& LearnPanel::read_learned() {
    // An empty optional means not loaded yet; an empty set counts as loaded, so the file is read
    // once at most.
    if (!learned_) {
        LearnedLoad load = load_learned(store_.data_folder);
        learned_ = std::move(load.ids);
        if (load.unreadable) {
            file_left_alone_ = true;
            shell::log_warn("shell::learn",
                            "learned guides: the file cannot be read; it is left alone and read "
                            "marks are kept for this run only");
        }
    }
    return *learned_;
}

void LearnPanel::open_guide(std::string_view id) {
    // Has to come first: it fills learned_, which the next line dereferences, and decides whether
    // the file may be written.
    read_learned();
    const bool added = learned_->insert(std::string(id)).second;
    if (added && !file_left_alone_ && store_.data_folder && store_.queue) {
        // The whole set is written each time, so the newest save holds every earlier mark too.
        store_.queue->submit(std::string(learned_file_name), write_learned(*learned_));
        ++saves_;
    }
    open_guide_id_ = std::string(id);
    scroll_y = 0;
    notify();
}

void LearnPanel::close_guide() {
    open_guide_id_.reset();
    notify();
}

void LearnPanel::set_search_text(std::string text) {
    // Setting the same text again tells nobody, so an observer that writes the text back does not
    // start an endless round.
    if (text == search_text_) return;
    search_text_ = std::move(text);
    notify();
}

int LearnPanel::add_observer(std::function<void()> changed) {
    observers_.emplace_back(++next_observer_, std::move(changed));
    return next_observer_;
}

void LearnPanel::remove_observer(int id) {
    std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void LearnPanel::notify() {
    // A copy, since a call may change observers_; an observer added during the pass is first told
    // at the next change.
    const auto now = observers_;
    // An observer removed by an earlier one in this pass is not called.
    for (const auto& entry : now)
        if (std::any_of(observers_.begin(), observers_.end(),
                        [id = entry.first](const auto& o) { return o.first == id; }))
            entry.second();
}

LearnPanel& app_learn_panel() {
    // Without the application record (tests of other views) there is no data folder.
    static LearnPanel panel = shell::app_is_set()
                                  ? LearnPanel({shell::app_data_dir(), &shell::store_queue()})
                                  : LearnPanel();
    return panel;
}

// The result points into `guides` and is valid only while that vector lives unchanged, so a
// temporary catalogue must not be passed.
const LearnGuide* find_guide(const std::vector<LearnGuide>& guides, std::string_view id) {
    for (const LearnGuide& g : guides)
        if (g.id == id) return &g;
    return nullptr;
}

}  // namespace shell::learn
