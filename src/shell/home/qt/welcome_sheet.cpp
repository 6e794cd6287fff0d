/*
 * Builds and runs the welcome card that covers the start screen, and holds the two functions
 * through which it reads and changes the shell's preference fields. rebuild() discards the card
 * and makes a new one from props_ and the held preferences, so a changed choice or language needs
 * no piecemeal update. Language and appearance go straight to edit_shell_fields(); the start mode
 * and the end of the welcome go out through the callbacks in props_. The remaining overrides keep
 * Tab, Escape and mouse presses on the sheet and its size equal to its parent's.
 */
#include "shell/home/qt/welcome_sheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "l10n/l10n.h"
#include "l10n/shell_texts.h"
#include "l10n/welcome_texts.h"
#include "shell/home/qt/parts.h"
#include "shell/json_store.h"
#include "shell/qt/preferences_value.h"
#include "ui/components/activation_key.h"
#include "ui/components/assets.h"
#include "ui/components/button.h"
#include "ui/components/focus_ring.h"
#include "ui/components/segmented.h"
#include "ui/components/sheet_frame.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/core/appearance.h"
#include "ui/core/text_format.h"

namespace shell::home::qt {
namespace {

using parts::pal;
using parts::qs;

// An option card: a radio button to assistive technology, drawn as a bordered card.
class OptionCard : public QRadioButton {
  public:
    OptionCard(const char* id, const QString& title, const QString& description, const char* icon,
               bool selected, QWidget* parent)
        : QRadioButton(parent) {
        setObjectName(QLatin1String(id));
        // Both cards have the same parent, so Qt would otherwise group them and move the check
        // mark itself. Here the mark comes from `selected` alone, and a new choice shows when the
        // card is built again.
        setAutoExclusive(false);
        setChecked(selected);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);  // a click does not take the keyboard focus
        // Gives a repaint when the pointer enters or leaves; paintEvent() reads underMouse() for
        // the fill.
        setAttribute(Qt::WA_Hover);
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(14, 14, 14, 14);
        h->setSpacing(14);
        auto* box = new QLabel(this);
        box->setFixedSize(40, 40);
        box->setAlignment(Qt::AlignCenter);
        box->setPixmap(ui::icon_pixmap(QLatin1String(icon), pal(ui::pal::secondary_text), 20,
                                       devicePixelRatioF()));
        box->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                               .arg(pal(ui::pal::sunken_fill).name(QColor::HexArgb)));
        h->addWidget(box, 0, Qt::AlignTop);
        auto* v = new QVBoxLayout;
        v->setSpacing(2);
        v->addWidget(parts::label(this, title, ui::type_styles::title, ui::pal::primary_text));
        auto* d = parts::label(this, description, ui::type_styles::small, ui::pal::secondary_text);
        d->setWordWrap(true);
        v->addWidget(d);
        h->addLayout(v, 1);
    }
    // The button has no text of its own, so the base class's hint would leave out the icon and the
    // two labels in the layout.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    // The whole card takes the click; a plain radio button takes it only around its indicator and
    // text.
    bool hitButton(const QPoint& p) const override { return rect().contains(p); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards puts the 1 px pen on whole pixels and keeps it inside the widget.
        QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The ring shows while the keys brought the focus here; the border stands inside it.
        const bool ring = ui::components::focus_visible(this);
        if (ring) ui::components::paint_focus_ring(p, QRectF(rect()).adjusted(4, 4, -4, -4), 10);
        // Makes room for the ring: on a card 100 px wide the border runs from 4.5 to 95.5 instead
        // of from 0.5 to 99.5.
        if (ring) r.setCoords(r.left() + 4, r.top() + 4, r.right() - 4, r.bottom() - 4);
        if (isChecked()) {
            p.setPen(QPen(pal(ui::pal::accent), 1));
            p.setBrush(pal(ui::pal::accent_tint));
        } else {
            p.setPen(QPen(pal(ui::pal::divider), 1));
            p.setBrush(underMouse() ? pal(ui::pal::hover_overlay) : Qt::transparent);
        }
        p.drawRoundedRect(r, 12, 12);
    }
    // An activation key clicks at the press. Every other key is ignored and so travels up to the
    // sheet, which is how Escape reaches WelcomeSheet::keyPressEvent(); it also keeps the arrow
    // keys from moving between the cards as they do between plain radio buttons.
    void keyPressEvent(QKeyEvent* e) override {
        if (ui::components::is_activation_key(e)) {
            e->accept();
            click();
            return;
        }
        e->ignore();
    }
    void keyReleaseEvent(QKeyEvent* e) override { e->ignore(); }
    // The card shows the start screen's choice, never its own toggle.
    void nextCheckState() override {}
};

}  // namespace

// The held record is either the full Preferences, with the shell's fields inside, or a
// ShellPreferences alone, and the casts find out which. The result is a copy: changing it changes
// nothing held, for that there is edit_shell_fields().
shell::ShellPreferences held_shell_fields() {
    auto held = shell::qt::held_preferences();
    if (auto* v = dynamic_cast<const shell::qt::RecordValue<shell::Preferences>*>(held.get()))
        return v->record().shell_fields;
    if (auto* v = dynamic_cast<const shell::qt::RecordValue<shell::ShellPreferences>*>(held.get()))
        return v->record();
    return {};
}

// Picks the record type as held_shell_fields() does, so that `edit` sees the same fields in both
// cases. Anything that is not a ShellPreferences, also when nothing is held, goes the way of the
// full Preferences.
void edit_shell_fields(const std::function<void(shell::ShellPreferences&)>& edit) {
    auto held = shell::qt::held_preferences();
    if (dynamic_cast<const shell::qt::RecordValue<shell::ShellPreferences>*>(held.get())) {
        shell::qt::update_preferences<shell::ShellPreferences>(edit);
        return;
    }
    shell::qt::update_preferences<shell::Preferences>(
        [&](shell::Preferences& p) { edit(p.shell_fields); },
        [](const shell::Preferences& p) { shell::save_preferences_task(p); });
}

// `parent` must not be null. The geometry is set before rebuild() because the card's minimum width
// is taken from width(), and show() is needed because a child added to a visible widget starts
// hidden.
WelcomeSheet::WelcomeSheet(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("welcome"));
    setAttribute(Qt::WA_StyledBackground, false);
    // The sheet holds the keys while it stands: Escape skips it, Tab walks its controls only.
    setFocusPolicy(Qt::StrongFocus);
    ui::components::track_input_kind();
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    rebuild();
    raise();
    show();
}

// The last step of a choice: a click on a card calls on_choose_start, the start screen keeps the
// mode and calls back here. With simple selected, a click on "pro" arrives as true, differs from
// false and rebuilds; a second click on "pro" stops at the comparison.
void WelcomeSheet::set_advanced_selected(bool on) {
    if (props_.advanced_selected == on) return;
    props_.advanced_selected = on;
    rebuild();
}

namespace {

// The language chooser under its heading: the system's language first, then each language by
// its own name; a choice is kept in the shell's preferences at once.
QVBoxLayout* language_column(QWidget* sheet, const shell::ShellPreferences& prefs, qreal dpr) {
    const l10n::ShellTexts& s = l10n::shell();
    auto* lang_col = new QVBoxLayout;
    lang_col->setSpacing(6);
    lang_col->addWidget(parts::label(sheet, qs(s.language), ui::type_styles::small_heading,
                                     ui::pal::secondary_text));
    auto* lang = new QToolButton(sheet);
    lang->setObjectName(QStringLiteral("welcome-language"));
    lang->setPopupMode(QToolButton::InstantPopup);
    lang->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    lang->setLayoutDirection(Qt::RightToLeft);  // the chevrons after the label
    lang->setIcon(QIcon(ui::icon_pixmap(QStringLiteral("icons/chevrons-up-down.svg"),
                                        pal(ui::pal::secondary_text), 14, dpr)));
    lang->setMinimumHeight(32);
    // Border and padding add up to 9 px in both states, 1 + 8 and 2 + 7, so the label does not
    // move when the focus comes.
    lang->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 6px; "
                       "padding: 0 8px; text-align: left; color: %2; } "
                       "QToolButton:focus { border: 2px solid %3; padding: 0 7px; } "
                       "QToolButton::menu-indicator { image: none; width: 0; }")
            .arg(pal(ui::pal::strong_border).name(), pal(ui::pal::primary_text).name(),
                 pal(ui::pal::focus_ring).name(QColor::HexArgb)));
    lang->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // setMenu() does not take ownership; the parent given here deletes the menu together with the
    // button.
    auto* menu = new QMenu(lang);
    menu->setObjectName(QStringLiteral("welcome-language-menu"));
    const std::string system_name(l10n::language_own_name(ui::detect_system_language()));
    // 255 stands for no stored language, which means following the system. A stored 3 checks the
    // entry with code 3 and puts its name on the button.
    const int current = prefs.language ? int(*prefs.language) : 255;
    for (int code : {255, 0, 1, 2, 3, 4, 5, 6}) {
        const QString label =
            code == 255 ? qs(l10n::fill_placeholders(s.same_as_system, {{"language", system_name}}))
                        : qs(l10n::language_own_name(code));
        QAction* a = menu->addAction(label);
        a->setCheckable(true);
        a->setChecked(code == current);
        a->setObjectName(QStringLiteral("welcome-language-%1").arg(code));
        if (code == current) lang->setText(label);
        // With the card as context the connection ends when a rebuild deletes it. The button's
        // text is set only while building, so a new choice appears there after the next rebuild.
        QObject::connect(a, &QAction::triggered, sheet, [code] {
            edit_shell_fields([code](shell::ShellPreferences& p) {
                p.language = code == 255 ? std::nullopt : std::optional<std::uint8_t>(code);
            });
        });
    }
    lang->setMenu(menu);
    lang_col->addWidget(lang);
    return lang_col;
}

// System, light or dark, kept in the shell's preferences at once.
QVBoxLayout* appearance_column(QWidget* sheet, const shell::ShellPreferences& prefs) {
    const l10n::ShellTexts& s = l10n::shell();
    auto* look_col = new QVBoxLayout;
    look_col->setSpacing(6);
    look_col->addWidget(parts::label(sheet, qs(s.appearance_page), ui::type_styles::small_heading,
                                     ui::pal::secondary_text));
    auto* look = new ui::components::SegmentedControl(QStringLiteral("welcome-appearance"), sheet);
    // The order must match the values of AppearanceMode, since the index is cast to the mode and
    // back.
    look->set_options({{[] { return qs(l10n::shell().system); }, std::nullopt, {}},
                       {[] { return qs(l10n::shell().light); }, std::nullopt, {}},
                       {[] { return qs(l10n::shell().dark); }, std::nullopt, {}}});
    look->set_selected(std::size_t(prefs.appearance));
    look->set_on_change([](std::size_t i) {
        edit_shell_fields([i](shell::ShellPreferences& p) {
            // Limits the index to the last option before the cast: 0, 1 and 2 pass unchanged, a
            // larger one becomes 2.
            p.appearance = shell::AppearanceMode(std::min<std::size_t>(i, 2));
        });
    });
    look_col->addWidget(look);
    return look_col;
}

}  // namespace

void WelcomeSheet::rebuild() {
    // The focused control is about to be replaced, so only its object name is kept. Names must
    // therefore stay the same from one build to the next: the keys on the old "pro" go to the new
    // "pro".
    const QString focused = sheet_ && sheet_->isAncestorOf(QApplication::focusWidget())
                                ? QApplication::focusWidget()->objectName()
                                : QString();
    // A widget holds one layout at a time, and the new one below would be refused while the old
    // one stands. Deleting a layout does not delete its widgets, so the old card is removed
    // separately.
    delete layout();
    // A rebuild can start from a click inside this very card, whose button is then still on the
    // call stack. The card therefore leaves the sheet at once but is deleted only later, from the
    // event loop.
    if (sheet_) {
        sheet_->hide();
        sheet_->setParent(nullptr);
        sheet_->deleteLater();
    }
    const l10n::WelcomeTexts& t = l10n::welcome();
    const shell::ShellPreferences prefs = held_shell_fields();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    sheet_ = new QWidget(this);
    sheet_->setObjectName(QStringLiteral("welcome-sheet"));
    ui::components::mark_sheet_card(sheet_);
    sheet_->setMaximumWidth(580);
    // 32 is the two 16 px margins of the outer layout. A sheet 900 px wide gives 580, one of 500
    // gives 468, and one narrower than the margins gives 0 rather than a negative width.
    // eventFilter() repeats this sum on a resize.
    sheet_->setMinimumWidth(std::min(580, std::max(0, width() - 32)));
    outer->addWidget(sheet_, 0, Qt::AlignCenter);
    auto* col = new QVBoxLayout(sheet_);
    col->setContentsMargins(28, 28, 28, 28);
    col->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* badge = new QLabel(sheet_);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(ui::icon_pixmap(QStringLiteral("icons/paintbrush.svg"), Qt::white, 20,
                                     devicePixelRatioF()));
    badge->setStyleSheet(QStringLiteral("background: #3b82f6; border-radius: 12px;"));
    header->addWidget(badge);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(parts::label(sheet_,
                                   qs(l10n::fill_placeholders(t.title, {{"app", props_.app_name}})),
                                   ui::type_styles::large, ui::pal::primary_text, "welcome-title"));
    titles->addWidget(
        parts::label(sheet_, qs(t.subtitle), ui::type_styles::body, ui::pal::secondary_text));
    header->addLayout(titles, 1);
    auto* skip = new ui::components::Button(QStringLiteral("welcome-skip"),
                                            ui::components::ButtonVariant::Ghost,
                                            ui::components::ButtonSize::Small, sheet_);
    skip->set_label([] { return qs(l10n::welcome().skip); });
    skip->set_shortcut(std::string("escape"));
    // The start screen answers on_finish by hiding the sheet and deleting it later, so the sheet
    // still exists when this handler returns. The same holds for Start and for Escape.
    skip->set_on_click([this] {
        if (props_.on_finish) props_.on_finish(false);
    });
    header->addWidget(skip, 0, Qt::AlignTop);
    col->addLayout(header);
    col->addSpacing(18);

    col->addWidget(parts::label(sheet_, qs(t.question), ui::type_styles::small_heading,
                                ui::pal::secondary_text));
    col->addSpacing(8);
    // The two cards get opposite values of the one flag, so exactly one of them is drawn as
    // chosen.
    auto* simple = new OptionCard(
        "new", qs(l10n::fill_placeholders(t.simple_title, {{"craft", props_.craft}})),
        qs(t.simple_description), "icons/compass.svg", !props_.advanced_selected, sheet_);
    auto* pro = new OptionCard("pro", qs(t.advanced_title), qs(t.advanced_description),
                               "icons/sliders-horizontal.svg", props_.advanced_selected, sheet_);
    connect(simple, &QAbstractButton::clicked, this, [this] {
        if (props_.on_choose_start) props_.on_choose_start(false);
    });
    connect(pro, &QAbstractButton::clicked, this, [this] {
        if (props_.on_choose_start) props_.on_choose_start(true);
    });
    col->addWidget(simple);
    col->addSpacing(10);
    col->addWidget(pro);
    col->addSpacing(18);

    auto* settings = new QHBoxLayout;
    settings->setSpacing(16);
    // The language column takes the spare width; the appearance column keeps its own.
    settings->addLayout(language_column(sheet_, prefs, devicePixelRatioF()), 1);
    settings->addLayout(appearance_column(sheet_, prefs));
    col->addLayout(settings);
    col->addSpacing(24);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* start = new ui::components::Button(QStringLiteral("welcome-start"),
                                             ui::components::ButtonVariant::Primary,
                                             ui::components::ButtonSize::Large, sheet_);
    start->set_label([] { return qs(l10n::welcome().start); });
    start->set_on_click([this] {
        if (props_.on_finish) props_.on_finish(true);
    });
    footer->addWidget(start);
    col->addLayout(footer);
    // After the first build the sheet is already on screen, and a child added then stays hidden
    // until it is shown.
    sheet_->show();
    if (!focused.isEmpty())
        if (auto* again = sheet_->findChild<QWidget*>(focused))
            again->setFocus(Qt::OtherFocusReason);
    // The card's frame is painted by the sheet and not by sheet_, so the sheet must repaint when
    // the card is replaced.
    update();
}

void WelcomeSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The scrim goes first, over the whole start screen; the card's frame is then painted on top
    // of it.
    p.fillRect(rect(), pal(ui::pal::scrim));
    if (!sheet_) return;
    // The sheets' one frame, with its shadow: the card is painted inside this window.
    ui::components::paint_sheet_card(p, QRectF(sheet_->geometry()), true);
}

bool WelcomeSheet::event(QEvent* e) {
    // Escape inside the sheet is the sheet's, before any window shortcut sees it.
    if (e->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // An accepted override makes Qt deliver Escape as an ordinary key press, which then
        // reaches keyPressEvent(), instead of firing a shortcut.
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void WelcomeSheet::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        if (props_.on_finish) props_.on_finish(false);
        return;
    }
    QWidget::keyPressEvent(e);
}

// Qt hands a Tab press from the focused control up through its parents, and so it arrives here.
// Returning true in every case ends the search, so the focus cannot leave the sheet this way.
bool WelcomeSheet::focusNextPrevChild(bool next) {
    // The tab stops of the card in focus-chain order; the start screen behind stays out.
    std::vector<QWidget*> stops;
    // The focus chain is a ring through the whole window; the walk ends when it is back at the
    // card.
    if (sheet_)
        for (QWidget* w = sheet_->nextInFocusChain(); w && w != sheet_; w = w->nextInFocusChain()) {
            if (!sheet_->isAncestorOf(w)) continue;
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this))
                stops.push_back(w);
        }
    if (stops.empty()) return true;
    const auto at = std::find(stops.begin(), stops.end(), QApplication::focusWidget());
    std::size_t i;
    // The focus is on no stop when the sheet itself has it: Tab then goes to the first one,
    // Shift+Tab to the last. Otherwise the step wraps round. With 5 stops, back from 0 is (0 + 4)
    // % 5 = 4 and on from 4 is (4 + 1) % 5 = 0; adding size - 1 avoids an unsigned value below
    // zero.
    if (at == stops.end())
        i = next ? 0 : stops.size() - 1;
    else
        i = (std::size_t(at - stops.begin()) + (next ? 1 : stops.size() - 1)) % stops.size();
    stops[i]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void WelcomeSheet::mousePressEvent(QMouseEvent* e) {
    e->accept();
}  // nothing under it

bool WelcomeSheet::eventFilter(QObject* watched, QEvent* e) {
    if (watched == parentWidget() && e->type() == QEvent::Resize) {
        // Only the geometry and the minimum width follow a resize, without a rebuild, so the
        // controls and the focus stay. The parent still gets the event itself.
        setGeometry(parentWidget()->rect());
        if (sheet_) sheet_->setMinimumWidth(std::min(580, std::max(0, width() - 32)));
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace shell::home::qt
