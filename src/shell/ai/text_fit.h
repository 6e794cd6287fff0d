#pragma once
// Fitting a text into a few lines of a fixed width, as the approval view shows its names and
// texts: words wrap at spaces, a word wider than a line breaks between characters, and a text
// that needs more lines ends its last line with "…", after the last word that still fits with
// it, or after the last character when no whole word does. The width is measured by the
// caller (the view hands in its font), so the rule is tested without a display.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::ai {

struct FittedText {
    std::vector<std::string> lines;  // at most the lines asked for; none for an empty text
    bool cut = false;                // part of the text is left out (the view's tip has it)
};

// `measure` gives the width of a piece of one line. Every line keeps at least one character,
// so a width too narrow for anything still ends; runs of white space count as one space.
FittedText fit_text(std::string_view text, double width, std::size_t max_lines,
                    const std::function<double(std::string_view)>& measure);

}  // namespace shell::ai
