#pragma once
// The Learn list's search over the guides: the title goes to the word matcher as it stands, the
// searched text is the summary, the keywords and the body as shown (so markup never matches
// while a keystroke's display form does).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/learn/guides.h"

namespace shell::learn {

struct GuideSearchResult {
    std::size_t position = 0;  // in the searched list, counting every guide
    std::uint32_t score = 0;
    const LearnGuide* guide = nullptr;
};

// Steps through the guides that match `query`, each step resuming after the last one returned.
// The guides must outlive the iterator.
class GuideSearch {
  public:
    GuideSearch(std::string query, const std::vector<LearnGuide>& guides)
        : query_(std::move(query)), guides_(&guides) {}
    std::optional<GuideSearchResult> next_matching_guide();

  private:
    std::string query_;
    const std::vector<LearnGuide>* guides_;
    std::size_t next_ = 0;
};

// Higher score first; equal scores keep their positions' order.
void sort_search_results(std::vector<GuideSearchResult>& results);

// Every match of `query` in display order.
std::vector<GuideSearchResult> search_guides(std::string_view query,
                                             const std::vector<LearnGuide>& guides);

// The body as the search reads it: the display texts of every piece joined by single spaces.
std::string guide_search_body(const LearnGuide& guide);

}  // namespace shell::learn

namespace shell::learn {
// `query` without the Unicode white space at both ends.
std::string_view trim_query(std::string_view query);
}  // namespace shell::learn
