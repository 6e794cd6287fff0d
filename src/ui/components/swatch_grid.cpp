/*
 * Draws colour cells in a grid and turns a click or a navigation key into an index for the
 * caller's callback. Input leaves the selection as it is: the ring moves once the caller answers
 * with set_selected. The grid owns the swatch data and each cell holds just its index, reading
 * colour and selection from the grid while it paints, so cells_ and swatches_ must be replaced
 * together, as set_swatches does.
 */
#include "ui/components/swatch_grid.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/components/button.h"
#include "ui/components/focus_ring.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"
#include "ui/core/choice_keys.h"

namespace ui::components {

class SwatchCell : public QWidget {
  public:
    SwatchCell(SwatchGrid* owner, std::size_t index) : QWidget(owner), owner_(owner), i_(index) {
        setObjectName(QString::number(index));
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // A click chooses without taking the keyboard.
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        const UiPalette& pal = current_ui_palette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // An empty selection equals no index, so then no cell draws the chosen ring.
        const bool sel = owner_->selected_ == i_;
        QColor border(0, 0, 0, 0);
        if (underMouse()) border = to_qcolor(pal[pal::strong_border]);
        // Set after the hover colour, so that a selected cell keeps its ring under the pointer.
        if (sel) border = to_qcolor(pal[pal::primary_text]);
        p.setPen(QPen(border, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        const QRectF inner(4, 4, 16, 16);
        QPainterPath clip;
        clip.addRoundedRect(inner, 4, 4);
        p.setClipPath(clip);
        const QColor c = owner_->swatches_[i_].color;
        // Two 8 px squares on one diagonal over a filled 16 px base make a two-by-two
        // checkerboard; the translucent colour is then blended over it.
        if (c.alphaF() < 1) {
            p.fillRect(inner, to_qcolor(pal[pal::swatch_outline]));
            p.fillRect(QRectF(4, 4, 8, 8), to_qcolor(pal[pal::swatch_inner_outline]));
            p.fillRect(QRectF(12, 12, 8, 8), to_qcolor(pal[pal::swatch_inner_outline]));
        }
        p.fillRect(inner, c);
        // The edge keeps a white swatch apart from a white sheet, a black one from a dark one.
        p.setClipping(false);
        p.setPen(QPen(to_qcolor(pal[pal::swatch_edge]), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(inner.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A press dragged off the cell and released outside chooses nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            owner_->clicked(i_);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

  private:
    SwatchGrid* owner_;
    std::size_t i_;
};

// At least one column, because set_swatches divides by the count.
SwatchGrid::SwatchGrid(const QString& id, int columns, QWidget* parent)
    : QWidget(parent), columns_(std::max(1, columns)) {
    setObjectName(id);
    setFocusPolicy(Qt::TabFocus);
    auto* g = new QGridLayout(this);
    g->setContentsMargins(2 + ring_room, 2 + ring_room, 2 + ring_room, 2 + ring_room);
    g->setSpacing(6);
    track_input_kind();
}

void SwatchGrid::set_swatches(std::vector<Swatch> swatches) {
    swatches_ = std::move(swatches);
    // Deleting a cell also takes it out of the layout, so the new cells start from an empty grid.
    for (QWidget* c : cells_) delete c;
    cells_.clear();
    auto* g = static_cast<QGridLayout*>(layout());
    for (std::size_t i = 0; i < swatches_.size(); ++i) {
        auto* c = new SwatchCell(this, i);
        // With 4 columns, index 6 lands in row 1, column 2.
        g->addWidget(c, int(i) / columns_, int(i) % columns_);
        cells_.push_back(c);
    }
    refresh();
}

void SwatchGrid::set_selected(std::optional<std::size_t> index) {
    selected_ = index;
    refresh();
}

void SwatchGrid::refresh() {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const auto name = swatches_[i].name;
        cells_[i]->setAccessibleName(name ? name() : QString());
        // The tip holds its own copy of the name function, so it does not depend on swatches_
        // staying in place.
        if (name) set_tip(cells_[i], [name] { return Tip{name().toStdString(), {}, {}, {}}; });
        cells_[i]->update();
    }
    update();
}

void SwatchGrid::clicked(std::size_t i) {
    if (on_select_) on_select_(i);
}

void SwatchGrid::keyPressEvent(QKeyEvent* e) {
    const char* key = navigation_key_name(e->key(), false);
    const auto target =
        key ? swatch_target_for_key(key, selected_, swatches_.size(), std::size_t(columns_))
            : std::nullopt;
    // Keys without a target go to the base class, which leaves them to the parent widget.
    if (!target || !on_select_) return QWidget::keyPressEvent(e);
    e->accept();
    on_select_(*target);
}

void SwatchGrid::paintEvent(QPaintEvent*) {
    if (!focus_visible(this)) return;
    QPainter p(this);
    paint_focus_ring(p, QRectF(rect()).adjusted(ring_room, ring_room, -ring_room, -ring_room), 6);
}

void SwatchGrid::changeEvent(QEvent* e) {
    // Names come from functions, so asking them again is enough to pick up the new language.
    if (e->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(e);
}

}  // namespace ui::components
