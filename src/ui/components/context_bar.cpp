/*
 * Builds a fixed-height bar whose layout holds one OverflowRow, with the controls as its items and
 * a hint area as its trailing widget. The setters hand controls and the rebuild callback to the
 * row and the text to the FitLabel inside that area, so the bar keeps no copy of either. Painting
 * covers only the background and a bottom divider; the child widgets draw the rest.
 */
#include "ui/components/context_bar.h"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/components/fit_label.h"
#include "ui/components/overflow_row.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"

namespace ui::components {

ContextBar::ContextBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("context"));
    setFixedHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(ui_font(type_styles::body));
    auto* l = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the row off the divider that paintEvent draws: of the 44 px,
    // the row gets 0 to 42 and the divider is at 43.
    l->setContentsMargins(12, 0, 12, 1);
    l->setSpacing(12);
    row_ = new OverflowRow(QStringLiteral("context-controls"), this);
    row_->set_gap(12);
    row_->set_pack_start(true);
    // The hint area: all the width the shown controls leave, the hint at its right end.
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("context-hint-area"));
    auto* al = new QHBoxLayout(area);
    al->setContentsMargins(12, 0, 0, 0);
    al->setSpacing(0);
    hint_ = new FitLabel(QStringLiteral("context-hint"), area);
    hint_->setFont(ui_font(type_styles::small));
    hint_->set_color_role(pal::secondary_text);
    hint_->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
    hint_->set_hide_below(80);
    // Two lines of the small type fit the bar: a longer hint (most languages beside English)
    // wraps into them before it is cut.
    hint_->set_max_lines(2);
    hint_->setMinimumWidth(0);
    // No hint shows until set_hint is given one.
    hint_->hide();
    al->addWidget(hint_, 1);
    row_->set_trailing(area);
    row_->set_trailing_yields(true);
    l->addWidget(row_, 1);
}

void ContextBar::set_controls(std::vector<QWidget*> controls) {
    std::vector<OverflowItem> items;
    for (QWidget* c : controls) items.push_back({c, std::nullopt});
    row_->set_items(std::move(items));
}

void ContextBar::set_rebuild(std::function<std::vector<QWidget*>()> f) {
    row_->set_rebuild(std::move(f));
}

// None hides the label and also clears its text, so no old hint stays behind in it. An empty
// string that is present leaves the label visible with nothing to draw.
void ContextBar::set_hint(std::optional<QString> hint) {
    hint_->setVisible(hint.has_value());
    hint_->set_text(hint.value_or(QString()));
}

void ContextBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const UiPalette& pal = current_ui_palette();
    p.fillRect(rect(), to_qcolor(pal[pal::window_background]));
    p.fillRect(QRect(0, height() - 1, width(), 1), to_qcolor(pal[pal::divider]));
}

}  // namespace ui::components
