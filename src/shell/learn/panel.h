#pragma once
// The state of the Learn panel, the one entity behind the help side panel and the start
// screen's Learn tab: the open article, the search text, the read marks. Main thread only.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/learn/guides.h"
#include "shell/learn/learned_store.h"

namespace shell::learn {

class LearnPanel {
  public:
    explicit LearnPanel(LearnedStore store = {});

    // The guide whose article shows, if the catalogue still has it (else the list shows).
    const std::optional<std::string>& open_guide_id() const { return open_guide_id_; }
    // Read marks: loaded from the file on the first call, then the set in memory.
    const std::set<std::string>& read_learned();
    bool is_read(std::string_view id) { return read_learned().contains(std::string(id)); }

    // Marks the guide read (saving the marks when it was new), shows its article from the top
    // and tells the observers.
    void open_guide(std::string_view id);
    // Back to the list; the scroll position stays.
    void close_guide();

    const std::string& search_text() const { return search_text_; }
    void set_search_text(std::string text);

    // The scroll offset of the panel's own scrolling area; the views write it back as they
    // scroll, open_guide() sets it to 0.
    double scroll_y = 0;
    // The width in pixels the host gives the panel.
    float width = std::numeric_limits<float>::max();
    // For a host that shows the title, the description and the search field itself.
    bool hosted = false;

    // Decoded covers by guide id, filled by the views on first use.
    std::map<std::string, std::shared_ptr<const void>, std::less<>> pictures;

    // Observers are told after every change; the returned id removes one.
    int add_observer(std::function<void()> changed);
    void remove_observer(int id);

    // Saves handed to the store queue so far; 0 while the file is left alone.
    std::uint64_t saves() const { return saves_; }

  private:
    void notify();

    LearnedStore store_;
    std::optional<std::string> open_guide_id_;
    std::string search_text_;
    std::optional<std::set<std::string>> learned_;
    bool file_left_alone_ = false;
    std::uint64_t saves_ = 0;
    std::vector<std::pair<int, std::function<void()>>> observers_;
    int next_observer_ = 0;
};

// The application's one panel, over the data folder's "learned.json" and the store queue.
LearnPanel& app_learn_panel();

// The guide of `id` in `guides`, or null.
const LearnGuide* find_guide(const std::vector<LearnGuide>& guides, std::string_view id);

}  // namespace shell::learn
