/*
 * Finds the guides that match a query and puts them in display order. Each step of the iterator
 * builds the searched text of the next guide and passes it with the title to the word matcher;
 * search_guides runs the iterator to its end and then sorts. The query is passed on as given, so
 * trimming it is a separate call.
 */
#include "shell/learn/guide_search.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "common/utf8.h"
#include "shell/learn/markup.h"
#include "shell/learn/search_words.h"

namespace shell::learn {

std::string guide_search_body(const LearnGuide& guide) {
    std::string body;
    // A flag and not a test for an empty body, so that a first piece with an empty display text is
    // still followed by its space.
    bool first = true;
    for (std::string_view piece : learn_collect_text_pieces(guide.blocks)) {
        if (!first) body += ' ';
        first = false;
        body += parse_article_text(piece).text;
    }
    return body;
}

std::optional<GuideSearchResult> GuideSearch::next_matching_guide() {
    while (next_ < guides_->size()) {
        // Advances before the match is tested, so the next call resumes behind a returned guide.
        const std::size_t at = next_++;
        const LearnGuide& g = (*guides_)[at];
        // The spaces keep the last word of one part from joining the first word of the next.
        const std::string text = g.summary + ' ' + g.keywords + ' ' + guide_search_body(g);
        const WordMatch m = search_words_match(query_, g.title, text);
        if (m.matches) return GuideSearchResult{at, m.score, &g};
    }
    return std::nullopt;
}

void sort_search_results(std::vector<GuideSearchResult>& results) {
    std::stable_sort(results.begin(), results.end(),
                     [](const GuideSearchResult& a, const GuideSearchResult& b) {
                         if (a.score != b.score) return a.score > b.score;
                         return a.position < b.position;
                     });
}

std::vector<GuideSearchResult> search_guides(std::string_view query,
                                             const std::vector<LearnGuide>& guides) {
    GuideSearch search{std::string(query), guides};
    std::vector<GuideSearchResult> out;
    while (std::optional<GuideSearchResult> r = search.next_matching_guide()) out.push_back(*r);
    sort_search_results(out);
    // The results point into the caller's vector, so they are valid only while it stays alive and
    // unchanged.
    return out;
}

}  // namespace shell::learn

namespace shell::learn {

std::string_view trim_query(std::string_view q) {
    auto space_at = [&](std::size_t i) {
        const common::Utf8Sequence s = common::utf8_sequence_at(q, i);
        // A length of 0 means there is no valid sequence here, and returning 0 stops the trimming
        // at that byte.
        return s.length && u_isUWhiteSpace(UChar32(s.code_point)) ? s.length : 0;
    };
    std::size_t a = 0;
    while (a < q.size())
        if (std::size_t n = space_at(a))
            a += n;
        else
            break;
    std::size_t b = q.size();
    while (b > a) {
        std::size_t start = b - 1;  // the first byte of the last character
        while (start > a && (static_cast<unsigned char>(q[start]) & 0xC0) == 0x80) --start;
        // The decoded character must end exactly at b. U+3000 takes three bytes, so start moves
        // back to b - 3 and the lengths agree; a space followed by a stray continuation byte gives
        // 1 against 2 and is kept.
        if (space_at(start) == b - start)
            b = start;
        else
            break;
    }
    return q.substr(a, b - a);
}

}  // namespace shell::learn
