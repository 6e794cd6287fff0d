/*
 * Turns marked-up guide text into display text plus the runs to be styled. One pass from left to
 * right copies plain characters and replaces each whole mark, noting where its result landed. A
 * mark that is never closed falls through to the plain copy.
 */
#include "shell/learn/markup.h"

#include "common/utf8.h"
#include "shell/app_record.h"
#include "ui/core/text_format.h"

namespace shell::learn {
namespace {
constexpr std::string_view narrow_space = "\xe2\x80\xaf";  // U+202F
constexpr std::string_view key_mark = "{key:";
constexpr std::string_view app_mark = "{app}";
}  // namespace

ArticleText parse_article_text(std::string_view in) {
    ArticleText out;
    out.text.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const std::string_view rest = in.substr(i);
        if (in[i] == '[') {
            // The nearest bracket closes the mark, so "[a [b] c]" gives the emphasis "a [b"
            // followed by a plain " c]".
            const std::size_t close = in.find(']', i + 1);
            if (close != std::string_view::npos) {
                // Runs count bytes of the output, not of the source: "Open [Layers]" gives a run
                // from 5 to 11.
                const std::size_t start = out.text.size();
                // Copied unparsed, so "{app}" inside brackets stays as written.
                out.text.append(in.substr(i + 1, close - i - 1));
                out.runs.push_back({start, out.text.size(), TextRun::Kind::Emphasis});
                i = close + 1;
                continue;
            }
        } else if (rest.starts_with(key_mark)) {
            const std::size_t close = in.find('}', i + key_mark.size());
            if (close != std::string_view::npos) {
                const std::size_t start = out.text.size();
                out.text.append(narrow_space);
                out.text.append(ui::format_keystroke(
                    in.substr(i + key_mark.size(), close - i - key_mark.size())));
                out.text.append(narrow_space);
                out.runs.push_back({start, out.text.size(), TextRun::Kind::Key});
                i = close + 1;
                continue;
            }
        }
        if (rest.starts_with(app_mark)) {
            // Appended straight to the output, so brackets in the name would not be read as marks.
            out.text.append(shell::app().display_name);
            i += app_mark.size();
            continue;
        }
        // One whole character; an invalid byte passes alone.
        const std::size_t len = std::max<std::size_t>(1, common::utf8_sequence_at(in, i).length);
        out.text.append(in.substr(i, len));
        // At least one byte each time, which guarantees that the loop ends.
        i += len;
    }
    return out;
}

}  // namespace shell::learn
