/*
 * Looks up and prunes journal entries by tab id without creating any, so asking about an unknown
 * tab leaves the map unchanged.
 */
#include "corvel_app/editor/journal_book.h"

#include <algorithm>

namespace corvel_app::editor {

const TabJournal* JournalBook::find(std::uint32_t tab_id) const {
    const auto it = tabs_.find(tab_id);
    return it == tabs_.end() ? nullptr : &it->second;
}

bool JournalBook::kept_safe(const DocumentTab& tab) const {
    const TabJournal* j = find(tab.id);
    // An entry with no journaled count yet compares unequal to any number.
    return j && j->journaled_change_count == tab.change_count;
}

void JournalBook::keep_only(const std::vector<std::uint32_t>& open) {
    std::erase_if(tabs_, [&](const auto& entry) {
        return std::find(open.begin(), open.end(), entry.first) == open.end();
    });
}

}  // namespace corvel_app::editor
