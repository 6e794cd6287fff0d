/*
 * Makes the rows and controls of the settings pages and carries their changes out again.
 * settings_card puts texts beside an optional control, and card_list stacks such rows in one box
 * and draws the lines between them. The controls are given their value when made and report a
 * change through a callback, which in the pages often ends in write_preferences. The rows and
 * boxes are made without a parent, so the caller must put them in a layout or own them.
 */
#include "shell/settings/qt/rows.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "shell/qt/preferences_value.h"
#include "ui/components/button.h"
#include "ui/components/theme.h"

namespace shell::settings::qt {

using ui::components::Button;
using ui::components::ButtonSize;
using ui::components::ButtonVariant;

// The edit changes the record in place, so a page names just the fields it means to change and
// leaves the others as they are.
void write_preferences(const std::function<void(shell::Preferences&)>& edit) {
    shell::qt::update_preferences<shell::Preferences>(edit);
}

shell::Preferences preferences_snapshot() {
    auto held = shell::qt::held_preferences();
    // The held value is known only by its base type. If nothing is held, or it wraps another kind
    // of record, the cast gives null and the caller gets default preferences.
    if (auto* v = dynamic_cast<const shell::qt::RecordValue<shell::Preferences>*>(held.get()))
        return v->record();
    return {};
}

Switch::Switch(const QString& id, bool on, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(id);
    setCheckable(true);
    // Nothing is connected yet at this point, so setting the first value calls no handler.
    setChecked(on);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of one pixel leaves room for the focus ring, which is drawn slightly outside the
    // track.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    // Off, the track is the palette's control edge grey: it must stand out from the card.
    p.setBrush(isChecked() ? ui::theme_color("primary.background")
                           : ui::to_qcolor(ui::current_ui_palette()[ui::pal::strong_border]));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = track.height() - 4;
    // The knob keeps 2 pixels from the track's edge. With a track from 1 to 35 and 18 high it is
    // 14 wide, and starts at 3 when off and at 19 when on.
    const qreal x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    p.setBrush(isChecked()           ? ui::theme_color("primary.foreground")
               : ui::theme_is_dark() ? ui::theme_color("foreground")
                                     : ui::theme_color("background"));
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (hasFocus()) {
        // The knob's colour is still the brush, and the ring would otherwise be filled with it.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ui::theme_color("ring"), 1.5));
        p.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), track.height() / 2,
                          track.height() / 2);
    }
}

namespace {
// The colour is resolved now and stored in the label's palette, so a label made before a theme
// change keeps the old colour until it is built again. Word wrap lets long translations take more
// lines.
QLabel* text_label(const QString& text, int px, int weight, const char* colour) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, ui::theme_color(colour));
    l->setPalette(pal);
    return l;
}
}  // namespace

QWidget* settings_card(const QString& title, const QString& description, QWidget* control) {
    auto* row = new QWidget;
    row->setObjectName("settings-card");
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(16, 12, 16, 12);
    h->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(text_label(title, 13, 500, "foreground"));
    // An empty description adds no label, so the title stands alone without a blank line under it.
    if (!description.isEmpty())
        texts->addWidget(text_label(description, 12, 400, "muted.foreground"));
    // The stretch of 1 gives spare width to the texts, while the control keeps its own width and
    // is centred vertically.
    h->addLayout(texts, 1);
    if (control) h->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

QWidget* settings_note(const QString& text) {
    auto* l = text_label(text, 12, 400, "muted.foreground");
    // The same margins as a card, so a note's text lines up with the rows around it.
    l->setContentsMargins(16, 12, 16, 12);
    return l;
}

namespace {
// A rounded box around its rows with a hairline between them.
class CardList : public QWidget {
  public:
    CardList() { setAttribute(Qt::WA_StyledBackground, false); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ui::theme_color("border"), 1));
        QColor bg = ui::theme_color("background");
        bg = ui::theme_is_dark() ? bg.lighter(115) : bg.darker(101);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        // The cast is unchecked: a CardList must have a QVBoxLayout, which card_list gives it
        // right after construction.
        auto* v = static_cast<QVBoxLayout*>(layout());
        // Starts at the second row, as the first has the box's edge above it. Hidden rows get no
        // line.
        for (int i = 1; i < v->count(); ++i) {
            QWidget* w = v->itemAt(i)->widget();
            if (!w || !w->isVisible()) continue;
            const int y = w->geometry().top();
            // The half pixel centres the line on a pixel row: a row that starts at 48 gets its
            // line at 48.5, which fills just that pixel row.
            p.drawLine(QPointF(1, y + 0.5), QPointF(width() - 1, y + 0.5));
        }
    }
};
}  // namespace

QWidget* card_list(const std::vector<QWidget*>& rows) {
    auto* box = new CardList;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    for (QWidget* r : rows)
        if (r) v->addWidget(r);
    return box;
}

Switch* preference_switch(const QString& id, bool on, std::function<void(bool)> set) {
    auto* s = new Switch(id, on);
    // Connected after the switch has its first value, so only later changes reach set. toggled
    // also fires when code changes the state, not just for clicks. An empty set is allowed and
    // makes the switch do nothing.
    QObject::connect(s, &QAbstractButton::toggled, s, [set = std::move(set)](bool v) {
        if (set) set(v);
    });
    return s;
}

// A button that shows the current label and opens a menu of the options. The choice is copied when
// the button is made, so both the label and the tick stay as they were until the page is rebuilt,
// even after an option is picked.
QWidget* choice_control(const QString& id, const Choice& choice,
                        std::function<void(std::uint64_t)> set) {
    auto* b = new Button(id, ButtonVariant::Secondary, ButtonSize::Small);
    const QString label = QString::fromStdString(choice.label());
    b->set_label([label] { return label; });
    b->set_icon_path("icons/chevrons-up-down.svg");
    b->set_icon_trailing(true);
    b->setCursor(Qt::PointingHandCursor);
    b->set_on_click([b, id, choice, set] {
        auto* menu = new QMenu(b);
        menu->setObjectName("dropdown-menu:" + id);
        // A new menu is made at every click; without this the closed ones would pile up as
        // children of the button.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const auto ticked = choice.ticked();
        for (std::size_t i = 0; i < choice.options.size(); ++i) {
            QAction* a = menu->addAction(QString::fromStdString(choice.options[i].label));
            a->setCheckable(true);
            // ticked holds an index into the options, not a value, so 2 ticks the third entry.
            // When it is empty no entry is ticked.
            a->setChecked(ticked && *ticked == i);
            const std::uint64_t value = choice.options[i].value;
            QObject::connect(a, &QAction::triggered, menu, [set, value] {
                if (set) set(value);
            });
        }
        // popup returns at once, so the menu has to live on the heap. It opens with its corner at
        // the button's lower left.
        menu->popup(b->mapToGlobal(QPoint(0, b->height())));
    });
    return b;
}

}  // namespace shell::settings::qt
