/*
 * Builds a collapsible panel section and the placeholder of an empty list. Texts are held as
 * functions, and refresh() calls them again whenever a setter runs or the language changes. A
 * click or key on the header goes to Section::toggle(), which either reports the wanted state
 * through on_toggle_ or flips kept_open_ itself. refresh() then brings title, reset, tip, advanced
 * content and body into line with the stored state. Painting reads the current palette each time,
 * while EmptyState stores its text colours in its labels.
 */
#include "ui/components/section.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "common/qt/qstring.h"
#include "l10n/ui_texts.h"
#include "ui/components/assets.h"
#include "ui/components/button.h"
#include "ui/components/fit_label.h"
#include "ui/components/focus_ring.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"

namespace ui::components {
using common::qt::qs;

// Stands outside the unnamed namespace because Section names it as a friend. Inside one it would
// be a different class, without access to toggle() and reset_.
class SectionHeader : public QWidget {
  public:
    explicit SectionHeader(Section* owner) : QWidget(owner), owner_(owner) {
        setObjectName(QStringLiteral("header"));
        // The header can be reached with Tab, but a click on it does not take the focus.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(36);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The ring is inset by 4 px because a widget cannot paint outside its own rectangle.
        if (focus_visible(this)) paint_focus_ring(p, QRectF(rect()).adjusted(4, 4, -4, -4), 4);
        const QString icon = owner_->is_open() ? QStringLiteral("icons/chevron-down.svg")
                                               : QStringLiteral("icons/chevron-right.svg");
        const QPixmap pm = icon_pixmap(icon, to_qcolor(current_ui_palette()[pal::secondary_text]),
                                       14, devicePixelRatioF());
        // Centres the 14 px chevron: at the fixed height of 36 its top is at (36 - 14) / 2 = 11.
        // Its left edge of 16 is counted in the row's left margin in the Section constructor.
        if (!pm.isNull()) p.drawPixmap(QPointF(16, (height() - 14) / 2.0), pm);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Only a left release inside the header counts, so dragging off it before letting go
        // cancels the click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            owner_->toggle();
    }
    // The base handler would ignore the press and let it travel on to the parent widgets.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void keyPressEvent(QKeyEvent* e) override {
        const bool act =
            e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
        // With a modifier held, these keys go to the base class like any other key, so shortcuts
        // built on them are not swallowed.
        if (act && !has_modifier(e->modifiers())) {
            e->accept();
            owner_->toggle();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    // The reset button decides in its own paintEvent whether the header is hovered, so it has to
    // be repainted when the pointer enters or leaves the header.
    void enterEvent(QEnterEvent*) override { owner_->reset_->update(); }
    void leaveEvent(QEvent*) override { owner_->reset_->update(); }
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

  private:
    Section* owner_;
};

namespace {
// Keeps its place; drawn only while the pointer is over the header.
class SectionReset : public QAbstractButton {
  public:
    // `group` is the widget whose hover reveals the button. It must live as long as the button
    // does, because paintEvent asks it on every paint.
    SectionReset(QWidget* group, QWidget* parent) : QAbstractButton(parent), group_(group) {
        setObjectName(QStringLiteral("reset"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        TypeStyle st = type_styles::small;
        st.weight = 500;
        setFont(ui_font(st));
        setFixedHeight(24);
        // The tip is a function so that its text follows the current language.
        ui::components::set_tip(this, [] {
            return Tip{std::string(l10n::ui().reset), {}, {}, {}};
        });
    }
    QSize sizeHint() const override {
        // Leaves 6 px on each side of the text: a 30 px word gives a button 42 px wide.
        return QSize(fontMetrics().horizontalAdvance(text()) + 12, 24);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!group_->underMouse() && !underMouse()) return;
        const UiPalette& pal = current_ui_palette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fg = to_qcolor(pal[pal::secondary_text]);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(to_qcolor(pal[pal::hover_overlay]));
            p.drawRoundedRect(QRectF(rect()), 4, 4);
            fg = to_qcolor(pal[pal::primary_text]);
        }
        p.setPen(fg);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

  private:
    QWidget* group_;
};
}  // namespace

Section::Section(const QString& id, QWidget* parent) : QWidget(parent) {
    setObjectName(id);
    track_input_kind();
    auto* col = new QVBoxLayout(this);
    // The 1 px bottom margin keeps the row free in which paintEvent draws the divider.
    col->setContentsMargins(0, 0, 0, 1);
    col->setSpacing(0);
    header_ = new SectionHeader(this);
    auto* row = new QHBoxLayout(header_);
    // Starts the title after the painted chevron: 16 px margin, 14 px icon and 6 px gap make 36.
    // Change it together with SectionHeader::paintEvent.
    row->setContentsMargins(16 + 14 + 6, 0, 16, 0);
    row->setSpacing(6);
    title_view_ = new FitLabel(QStringLiteral("title"), header_);
    title_view_->setFont(ui_font(type_styles::title));
    // Lets hover and clicks on the title reach the header beneath it.
    title_view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title_view_, 1);
    auto* reset = new SectionReset(header_, header_);
    // Stays hidden until set_on_reset gives it something to do; an explicitly hidden child is not
    // shown along with its parent.
    reset->hide();
    // The header toggles on its own release; this click is the reset's alone.
    connect(reset, &QAbstractButton::clicked, this, [this] {
        if (on_reset_) on_reset_();
    });
    reset_ = reset;
    row->addWidget(reset_);
    col->addWidget(header_);
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("body"));
    body_layout_ = new QVBoxLayout(body_);
    body_layout_->setContentsMargins(16, 2, 16, 14);
    body_layout_->setSpacing(8);
    col->addWidget(body_);
    // Has to come last, since refresh() uses the title, reset, header and body without checking
    // them for null.
    refresh();
}

void Section::set_title(std::function<QString()> title) {
    title_ = std::move(title);
    refresh();
}

void Section::set_description(std::optional<std::function<QString()>> description) {
    description_ = std::move(description);
    refresh();
}

// An empty value hands control back to kept_open_, which this call never changes. After
// set_open(false) and then an empty value, a section nobody has toggled is open again.
void Section::set_open(std::optional<bool> open) {
    open_ = open;
    refresh();
}

void Section::set_on_reset(std::function<void()> f) {
    on_reset_ = std::move(f);
    // An empty function hides the button again.
    reset_->setVisible(bool(on_reset_));
}

void Section::set_advanced(bool advanced) {
    advanced_ = advanced;
    refresh();
}

// Relies on the advanced widgets being the last items of the layout: with five items of which two
// are advanced, the new one goes in at index 3.
void Section::add_child(QWidget* w) {
    // Basic content goes before any advanced content.
    body_layout_->insertWidget(body_layout_->count() - int(advanced_children_.size()), w);
}

// Appends to both the layout and the list. add_child counts on the two staying in step.
void Section::add_advanced_child(QWidget* w) {
    body_layout_->addWidget(w);
    advanced_children_.push_back(w);
    w->setVisible(advanced_);
}

void Section::toggle() {
    const bool next = !is_open();
    // With a handler set, the section changes nothing itself: the new state shows once the
    // handler's owner passes it to set_open. Only without a handler does kept_open_ change.
    if (on_toggle_) {
        on_toggle_(next);
    } else {
        kept_open_ = next;
        refresh();
    }
}

void Section::refresh() {
    const QString title = title_ ? title_() : QString();
    title_view_->set_text(title);
    // reset_ is kept as a plain QWidget because its class is local to this file; the constructor
    // always stores a SectionReset there, so the cast holds.
    static_cast<QAbstractButton*>(reset_)->setText(qs(l10n::ui().reset));
    reset_->setAccessibleName(qs(l10n::ui().reset));
    header_->setAccessibleName(title);
    // Both an absent description and one holding an empty function count as none.
    if (description_ && *description_) {
        const QString d = (*description_)();
        header_->setAccessibleDescription(d);
        // The tip gets copies of the functions, so it does not depend on the section's members and
        // reads the texts only when it is asked for.
        auto tf = title_, df = *description_;
        ui::components::set_tip(header_, [tf, df] {
            return Tip{tf ? tf().toStdString() : std::string(), df().toStdString(), {}, {}};
        });
    } else {
        header_->setAccessibleDescription({});
        clear_tip(header_);
    }
    for (QWidget* w : advanced_children_) w->setVisible(advanced_);
    // A hidden body takes no room in the layout, so a closed section shrinks to the header and the
    // divider row.
    body_->setVisible(is_open());
    header_->update();
    update();
}

void Section::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(e);
}

void Section::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(0, height() - 1, width(), 1), to_qcolor(current_ui_palette()[pal::divider]));
}

// ---- empty state ----

namespace {
class Badge : public QWidget {
  public:
    Badge(const QString& icon, QWidget* parent) : QWidget(parent), icon_(icon) {
        setObjectName(QStringLiteral("badge"));
        setFixedSize(44, 44);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        const UiPalette& pal = current_ui_palette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(to_qcolor(pal[pal::sunken_fill]));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        const QPixmap pm =
            icon_pixmap(icon_, to_qcolor(pal[pal::secondary_text]), 20, devicePixelRatioF());
        // Centres the 20 px icon in the 44 px badge: (44 - 20) / 2 = 12.
        if (!pm.isNull()) p.drawPixmap(QPointF(12, 12), pm);
    }

  private:
    QString icon_;
};
}  // namespace

// Leaves the labels without text or theme colours; set_texts fills in both through refresh().
EmptyState::EmptyState(const QString& id, const QString& icon_path, QWidget* parent)
    : QWidget(parent) {
    setObjectName(id);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 28, 20, 28);
    col->setSpacing(8);
    badge_ = new Badge(icon_path, this);
    col->addWidget(badge_, 0, Qt::AlignHCenter);
    col->addSpacing(4);
    title_view_ = new QLabel(this);
    title_view_->setObjectName(QStringLiteral("title"));
    title_view_->setFont(ui_font(type_styles::heading));
    title_view_->setWordWrap(true);
    title_view_->setAlignment(Qt::AlignHCenter);
    col->addWidget(title_view_);
    description_view_ = new QLabel(this);
    description_view_->setObjectName(QStringLiteral("description"));
    description_view_->setFont(ui_font(type_styles::body));
    description_view_->setWordWrap(true);
    description_view_->setAlignment(Qt::AlignHCenter);
    description_view_->setMaximumWidth(320);
    // Full width up to its maximum, centred: a layout alignment would shrink the label to its
    // size hint and cut its last line.
    auto* centred = new QHBoxLayout;
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addStretch(0);
    centred->addWidget(description_view_, 1);
    centred->addStretch(0);
    col->addLayout(centred);
}

void EmptyState::set_texts(std::function<QString()> title, std::function<QString()> description) {
    title_ = std::move(title);
    description_ = std::move(description);
    refresh();
}

void EmptyState::set_action(std::function<QString()> label, std::function<void()> on_click) {
    // The button is built on the first call only. Later calls replace its label and handler, so no
    // second button appears.
    if (!action_) {
        action_ = new Button(objectName() + QStringLiteral("-action"), ButtonVariant::Secondary,
                             ButtonSize::Small, this);
        // The cast holds because the constructor installs a QVBoxLayout.
        auto* col = static_cast<QVBoxLayout*>(layout());
        col->addSpacing(6 - ring_room);
        col->addWidget(action_, 0, Qt::AlignHCenter);
    }
    action_->set_label(std::move(label));
    action_->set_on_click(std::move(on_click));
}

// The colours are written into the labels' palettes, not looked up while painting, so a new theme
// reaches them only when this runs.
void EmptyState::refresh() {
    const UiPalette& pal = current_ui_palette();
    auto color = [](QLabel* l, const QColor& c) {
        // Starts from the label's own palette so that only the text role changes.
        QPalette qp = l->palette();
        qp.setColor(QPalette::WindowText, c);
        l->setPalette(qp);
    };
    color(title_view_, to_qcolor(pal[pal::primary_text]));
    color(description_view_, to_qcolor(pal[pal::secondary_text]));
    if (title_) title_view_->setText(title_());
    if (description_) description_view_->setText(description_());
    if (action_) action_->refresh();
}

void EmptyState::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange || e->type() == QEvent::PaletteChange) {
        if (e->type() == QEvent::LanguageChange) refresh();
    }
    QWidget::changeEvent(e);
}

}  // namespace ui::components
