#include "shell/ai/text_fit.h"

#include <algorithm>

#include "common/utf8.h"

namespace shell::ai {

namespace {

constexpr std::string_view ellipsis = "\u2026";

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Marks that belong to the character before them, and the joiner that glues two characters:
// a line never breaks in front of these, nor right after a joiner.
bool joins_previous(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200D;
}

struct Decoded {
    char32_t c;
    std::size_t length;
};
Decoded decode_at(std::string_view s, std::size_t i) {
    const common::Utf8Sequence seq = common::utf8_sequence_at(s, i);
    return {seq.code_point, std::max<std::size_t>(1, seq.length)};
}

// The end of the character that starts at `i` (with its marks), within valid UTF-8.
std::size_t character_end(std::string_view s, std::size_t i) {
    Decoded d = decode_at(s, i);
    std::size_t end = i + d.length;
    bool joined = d.c == 0x200D;
    while (end < s.size()) {
        Decoded next = decode_at(s, end);
        if (!joined && !joins_previous(next.c)) break;
        joined = next.c == 0x200D;
        end += next.length;
    }
    return end;
}

// The longest run of whole characters from the start of `word` that fits, at least one.
std::size_t fitting_prefix(std::string_view word, double width,
                           const std::function<double(std::string_view)>& measure) {
    std::size_t end = character_end(word, 0);
    while (end < word.size()) {
        const std::size_t next = character_end(word, end);
        if (measure(word.substr(0, next)) > width) break;
        end = next;
    }
    return end;
}

// The line with "…" at its end: after the last word that fits with it, unless that leaves
// less than half the line (a long name after a short word), else after the last character that
// does (the ellipsis alone when none does).
std::string with_ellipsis(std::string line, double width,
                          const std::function<double(std::string_view)>& measure) {
    auto fits = [&](const std::string& s) { return measure(s + std::string(ellipsis)) <= width; };
    if (fits(line)) return line + std::string(ellipsis);
    for (std::string words = line;;) {
        const std::size_t space = words.rfind(' ');
        if (space == std::string::npos || space == 0) break;
        words.resize(space);
        if (!fits(words)) continue;
        if (measure(words) * 2 >= width) return words + std::string(ellipsis);
        break;
    }
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < line.size(); i = character_end(line, i))
        ends.push_back(character_end(line, i));
    while (!ends.empty()) {
        const std::string head = line.substr(0, ends.back());
        if (fits(head)) return head + std::string(ellipsis);
        ends.pop_back();
    }
    return std::string(ellipsis);
}

}  // namespace

FittedText fit_text(std::string_view raw, double width, std::size_t max_lines,
                    const std::function<double(std::string_view)>& measure) {
    FittedText out;
    const std::string text = common::utf8_lossy(raw);
    bool any = false;
    for (char c : text) any = any || !is_space(c);
    if (!any) return out;
    if (max_lines == 0) {
        out.cut = true;
        return out;
    }
    // Lines are made until one more than asked for exists: that one says the text goes on.
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size() && lines.size() <= max_lines) {
        while (at < text.size() && is_space(text[at])) ++at;
        if (at >= text.size()) break;
        std::size_t end = at;
        while (end < text.size() && !is_space(text[end])) ++end;
        std::string_view word = std::string_view(text).substr(at, end - at);
        const std::string joined =
            line.empty() ? std::string(word) : line + " " + std::string(word);
        if (measure(joined) <= width) {
            line = joined;
            at = end;
            continue;
        }
        if (!line.empty()) {
            lines.push_back(std::move(line));
            line.clear();
            continue;  // the word starts the next line
        }
        // Wider than a whole line: as much of it as fits, the rest on the next line.
        const std::size_t keep = fitting_prefix(word, width, measure);
        lines.emplace_back(word.substr(0, keep));
        at += keep;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    // Text still unread also means more than fits.
    while (at < text.size() && is_space(text[at])) ++at;
    if (lines.size() > max_lines || at < text.size()) {
        lines.resize(max_lines);
        lines.back() = with_ellipsis(std::move(lines.back()), width, measure);
        out.cut = true;
    }
    out.lines = std::move(lines);
    return out;
}

}  // namespace shell::ai
