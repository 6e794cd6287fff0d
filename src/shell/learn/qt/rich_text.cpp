/*
 * Draws a guide text as word-wrapped lines at a fixed pitch. The constructor parses the source
 * once and turns its byte-based runs into QTextLayout formats, which count UTF-16 units. Measuring
 * and painting then each build a fresh layout through lay_out, so the reported height agrees with
 * the lines drawn at that width.
 */
#include "shell/learn/qt/rich_text.h"

#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "common/qt/qstring.h"
#include "common/utf8.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"

namespace shell::learn::qt {

// Walks the text once to map byte offsets to UTF-16 offsets, then looks up both ends of each run.
// For "é😀x" the map is 0,0,1,1,1,1,3 with 4 at the end, so a run over bytes 2 to 6 becomes start
// 1, length 2.
std::vector<Utf16Range> utf16_ranges(const ArticleText& t) {
    // UTF-16 offset of every byte offset that starts a character (and of the end).
    std::vector<int> at(t.text.size() + 1, 0);
    int units = 0;
    for (std::size_t i = 0; i < t.text.size();) {
        const common::Utf8Sequence s = common::utf8_sequence_at(t.text, i);
        // A byte that does not decode still advances by one, or the loop would never end.
        const std::size_t len = s.length ? s.length : 1;
        for (std::size_t k = 0; k < len && i + k < at.size(); ++k) at[i + k] = units;
        units += s.length && s.code_point > 0xFFFF ? 2 : 1;
        i += len;
    }
    at[t.text.size()] = units;
    std::vector<Utf16Range> out;
    out.reserve(t.runs.size());
    for (const TextRun& r : t.runs) {
        const int a = at[std::min(r.start, t.text.size())];
        const int b = at[std::min(r.end, t.text.size())];
        out.push_back({a, b - a, r.kind});
    }
    return out;
}

GuideRichText::GuideRichText(std::string_view source, const ui::TypeStyle& style, float line_height,
                             bool highlight, QWidget* parent)
    : QWidget(parent), font_(ui::ui_font(style)), line_height_(line_height) {
    const ArticleText parsed = parse_article_text(source);
    text_ = common::qt::qs(parsed.text);
    if (highlight) {
        for (const Utf16Range& r : utf16_ranges(parsed)) {
            QTextLayout::FormatRange f;
            f.start = r.start;
            f.length = r.length;
            if (r.kind == TextRun::Kind::Emphasis) {
                f.format.setFontWeight(600);
            } else {
                f.format.setFontWeight(500);
                // The tint is read from the palette here and stays with the widget, while the text
                // colour is looked up at each paint.
                f.format.setBackground(
                    ui::to_qcolor(ui::current_ui_palette()[ui::pal::pressed_overlay]));
            }
            formats_.push_back(f);
        }
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy p = sizePolicy();
    p.setHeightForWidth(true);
    setSizePolicy(p);
    setAccessibleName(text_);
}

int GuideRichText::lay_out(QTextLayout& layout, int width) const {
    layout.setFont(font_);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.setFormats(formats_);
    layout.beginLayout();
    int lines = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(1, width));
        // Centres the line in its pitch: with a pitch of 20 and a natural height of 16 the lead is
        // 2, so the second line starts at 22.
        const qreal lead = (line_height_ - line.height()) / 2;
        line.setPosition(QPointF(0, lines * line_height_ + lead));
        ++lines;
    }
    layout.endLayout();
    // Empty text still takes one line's height; three lines at 20.5 give 61.5, rounded up to 62.
    return int(std::ceil(std::max(1, lines) * line_height_));
}

int GuideRichText::heightForWidth(int width) const {
    QTextLayout layout(text_);
    return lay_out(layout, width);
}

QSize GuideRichText::sizeHint() const {
    return {320, heightForWidth(320)};
}

void GuideRichText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    QTextLayout layout(text_);
    lay_out(layout, width());
    layout.draw(&p, QPointF(0, 0));
}

}  // namespace shell::learn::qt
