#pragma once
// What a part keeps of each open tab, by tab id: the part owns the record, the hub only tells
// it when a tab goes. A record is made with its defaults at its first use. UI thread only.
#include <cstdint>
#include <map>

namespace corvel_app::editor {

template <class Record>
class PerTab {
  public:
    // The tab's record, made with the defaults when it has none.
    Record& of(std::uint32_t tab_id) { return tabs_[tab_id]; }
    // The tab's record, or the defaults when none was made for it.
    const Record& of(std::uint32_t tab_id) const {
        static const Record none{};
        const auto it = tabs_.find(tab_id);
        return it == tabs_.end() ? none : it->second;
    }
    // Whether a record was made for the tab and not forgotten since.
    bool holds(std::uint32_t tab_id) const { return tabs_.count(tab_id) != 0; }
    // The tab went, or starts over with a fresh history.
    void forget(std::uint32_t tab_id) { tabs_.erase(tab_id); }

  private:
    std::map<std::uint32_t, Record> tabs_;
};

}  // namespace corvel_app::editor
