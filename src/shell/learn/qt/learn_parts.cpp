/*
 * Builds the small widgets that the Learn views share: labels, icons, a guide's meta line and a
 * group's header. The composite ones are put together from the simple ones, and colours are given
 * as palette roles that pal() resolves. Widgets are created under the parent passed in, which then
 * owns them by Qt's rules.
 */
#include "shell/learn/qt/learn_parts.h"

#include <QHBoxLayout>

#include "l10n/learn_texts.h"
#include "ui/core/text_format.h"

namespace shell::learn::qt::parts {
// Gives the colour of the palette in use at the time of the call; a widget that stores it keeps
// that colour until it is set again.
QColor pal(int role) {
    return ui::to_qcolor(ui::current_ui_palette()[role]);
}

QLabel* text_label(QWidget* parent, const QString& text, const ui::TypeStyle& style, int role,
                   bool wrap) {
    auto* l = new QLabel(text, parent);
    l->setFont(ui::ui_font(style));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, pal(role));
    l->setPalette(p);
    l->setWordWrap(wrap);
    // Without this QLabel guesses the format, and a text that looks like HTML would be shown as
    // rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* icon_label(QWidget* parent, const char* path, int role, int size) {
    auto* l = new QLabel(parent);
    // Drawn at the parent's pixel ratio to stay sharp on dense screens; without a parent 1.0 is
    // assumed.
    l->setPixmap(ui::icon_pixmap(QString::fromLatin1(path), pal(role), size,
                                 parent ? parent->devicePixelRatioF() : 1.0));
    l->setFixedSize(size, size);
    return l;
}

void set_text_colour(QWidget* w, int role) {
    // Starts from the widget's own palette so that the other roles are kept. It has no effect on a
    // WrapText, which paints with the colour it took when built.
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, pal(role));
    w->setPalette(p);
}

QWidget* meta_line(const LearnGuide& g, bool read, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    const l10n::LearnTexts& t = l10n::learn();
    // Adds one icon and text pair to the line and returns its box, so that the caller can name it.
    auto item = [&](const char* icon, const std::string& text, int icon_role, int text_role) {
        auto* box = new QWidget(line);
        auto* bh = new QHBoxLayout(box);
        bh->setContentsMargins(0, 0, 0, 0);
        bh->setSpacing(4);
        bh->addWidget(icon_label(box, icon, icon_role, 14));
        // Keeping to one line makes the text's natural width its minimum, so a tight layout does
        // not squeeze it into wrapping.
        bh->addWidget(
            (new WrapText(qs(text), ui::type_styles::small, text_role, box))->on_one_line());
        h->addWidget(box);
        return box;
    };
    item("icons/clock.svg",
         ui::plural_text({t.min_read_one, t.min_read_few, t.min_read_other}, reading_minutes(g)),
         ui::pal::tertiary_text, ui::pal::secondary_text);
    // Sums the steps over all Steps blocks: blocks of 3 and 4 steps show as 7. A guide without
    // steps gets no such item.
    std::uint32_t steps = 0;
    for (const GuideBlock& b : g.blocks)
        if (b.kind == GuideBlock::Kind::Steps) steps += std::uint32_t(b.texts.size());
    if (steps > 0)
        item("icons/list-ordered.svg",
             ui::plural_text({t.steps_one, t.steps_few, t.steps_other}, steps),
             ui::pal::tertiary_text, ui::pal::secondary_text);
    if (read)
        item("icons/circle-check.svg", std::string(t.read_mark), ui::pal::success, ui::pal::success)
            ->setObjectName(QStringLiteral("learn-read"));
    // Takes up the spare width, so the items stay together at the start of the line.
    h->addStretch(1);
    return line;
}

QWidget* group_header(QWidget* parent, const QString& title, QWidget* trailing, bool first) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, first ? 0 : 28, 0, 12);
    h->setSpacing(12);
    // The stretch of 1 gives the title the spare width and pushes the trailing control to the end.
    h->addWidget(text_label(row, title, ui::type_styles::heading, ui::pal::primary_text), 1);
    if (trailing) {
        // The row becomes the control's owner and deletes it along with itself.
        trailing->setParent(row);
        h->addWidget(trailing);
    }
    return row;
}

}  // namespace shell::learn::qt::parts
