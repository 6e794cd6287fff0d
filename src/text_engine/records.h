#pragma once
// Input records of the text engine: styled paragraphs, the frame they flow into and the
// hyphenation settings of one layout call. Lengths are px of the text layer, y grows down,
// texts are UTF-8 and positions are byte offsets into a paragraph's text.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace text_engine {

// Four ASCII letters read as a big-endian number ('wght' -> 0x77676874).
constexpr std::uint32_t make_tag(char a, char b, char c, char d) {
    return (std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16) |
           (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d));
}
constexpr std::uint32_t make_tag(const char (&s)[5]) {
    return make_tag(s[0], s[1], s[2], s[3]);
}

struct AxisSetting {
    std::uint32_t tag = 0;
    float value = 0;
};

struct Feature {
    std::uint32_t tag = 0;
    std::uint32_t value = 0;
};

struct InlineBox {
    float width = 0;
    float height = 0;
};

struct TextStyle {
    std::string family = "Helvetica";
    std::uint16_t weight = 400;
    std::uint16_t stretch = 100;
    std::uint8_t style = 0;  // 0 normal, 1 italic
    std::vector<Feature> features;
    std::vector<AxisSetting> variations;
    std::optional<std::string> locale;
    std::optional<InlineBox> inline_box;
    float size = 12;
    float tracking = 0;  // thousandths of an em
    float baseline_shift = 0;
    float horizontal_scale = 1;
    std::uint32_t colour = 0;
    std::uint8_t ligatures = 1;
    std::uint8_t underline = 0;
    std::uint8_t strikethrough = 0;
    std::uint8_t no_break = 0;
    std::uint8_t optical_kerning = 0;
    std::uint8_t position = 0;  // 0 normal, 1 superscript, 2 subscript
    std::uint8_t caps = 0;      // 0 normal, 1 all caps, 2 small caps, 3 all small caps
};

// Field-by-field equality; floats by value, so a NaN equals nothing.
bool styles_equal(const TextStyle& a, const TextStyle& b);

// The process-wide default style, built on first use and read-only afterwards.
const TextStyle& default_text_style();

struct StyleSpan {
    TextStyle style;
    std::uint64_t end = 0;
};

struct TabAlignment {
    enum Kind : std::uint8_t { Left, Centre, Right, Char };
    Kind kind = Left;
    char32_t ch = 0;  // the aligning character of a Char stop
};

struct TabStop {
    std::optional<char32_t> leader;
    TabAlignment alignment;
    float position = 0;
};

struct LineHeight {
    std::uint32_t kind = 0;  // 0 factor of the font size, 1 absolute px
    float value = 1.2f;
};

struct DropCap {
    std::uint8_t on = 0;
    std::uint8_t lines = 0;
    std::uint8_t characters = 0;
};

struct Paragraph {
    std::string text;
    std::vector<TabStop> tab_stops;
    LineHeight line_height;
    std::uint8_t keep_together = 0;
    std::uint8_t keep_with_next = 0;
    std::uint8_t widow_lines = 1;
    std::uint8_t orphan_lines = 1;
    float hyphen_penalty = 50;
    std::uint8_t hyphenate_min_word = 5;
    std::uint8_t hyphenate_min_before = 2;
    std::uint8_t hyphenate_min_after = 2;
    std::uint8_t hyphenate_max_lines = 3;
    std::uint8_t hyphenate = 0;
    std::uint8_t hyphenate_capitalised = 0;
    float indent_left = 0;
    float indent_right = 0;
    float indent_first = 0;
    float space_before = 0;
    float space_after = 0;
    float default_tab_width = 36;
    float word_spacing_min = 0.8f;
    float word_spacing = 1.0f;
    float word_spacing_max = 1.33f;
    float letter_spacing_min = 0;
    float letter_spacing_max = 0;
    DropCap drop_cap;
    std::uint8_t greedy_breaking = 0;
    std::uint8_t baseline_grid = 0;
    std::uint8_t direction = 0;  // 0 first strong, 1 LTR, 2 RTL
    std::uint8_t align = 4;      // 0..3 justified variants, 4 left, 5 centre, 6 right
    std::vector<StyleSpan> spans;
};

struct PathElement {
    enum Kind : std::uint8_t { Move, Line, Quad, Cubic, Close };
    Kind kind = Move;
    double x = 0, y = 0;      // end point
    double c1x = 0, c1y = 0;  // first control point (quad, cubic)
    double c2x = 0, c2y = 0;  // second control point (cubic)
};
using Path = std::vector<PathElement>;

struct RectShape {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct BaselineGrid {
    float origin = 0;
    float step = 0;
};

struct LayoutFrame {
    std::variant<RectShape, Path> shape;
    std::vector<Path> exclusions;
    std::optional<BaselineGrid> baseline_grid;
    float column_gap = 12;
    float inset = 0;
    std::uint16_t columns = 1;
    std::uint8_t unbounded = 0;
    std::uint8_t vertical_align = 0;  // 0 top, 1 centre, 2 bottom, 3 spread
};

struct HyphenationSettings {
    std::string default_language = "en";
};

// Appends `text` to the paragraph in `style`, extending the last span when its style is equal.
void push_styled_text(Paragraph& paragraph, const std::string& text, const TextStyle& style);

TextStyle clone_text_style(const TextStyle& style);

}  // namespace text_engine
