#pragma once
// The small markup of guide texts: "[Layers]" names something on screen, "{key:secondary-o}"
// is a keystroke and "{app}" the program's display name. There is no escape, nothing nests and
// anything that is not a whole mark stays as written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shell::learn {

struct TextRun {
    enum class Kind : std::uint8_t { Emphasis = 0, Key = 1 };
    std::size_t start = 0;  // byte offsets into ArticleText::text; start <= end
    std::size_t end = 0;
    Kind kind = Kind::Emphasis;
    bool operator==(const TextRun&) const = default;
};

struct ArticleText {
    std::string text;
    std::vector<TextRun> runs;  // in text order, never overlapping
};

// A keystroke shows as U+202F, its display form (Ctrl+Shift+H) and U+202F, its run covering all
// three; "{app}" needs the application record to be set.
ArticleText parse_article_text(std::string_view source);

}  // namespace shell::learn
