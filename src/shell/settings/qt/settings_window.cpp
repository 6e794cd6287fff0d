/*
 * Builds the settings window and redraws it whole instead of patching widgets in place. Changes in
 * the session, update check, model store, preferences, colours or language lead to
 * schedule_render(), which folds a burst of them into one render() on a later turn of the event
 * loop. render() looks for new sources, rebuilds the navigation column, then swaps the scrolled
 * body for one made by render_body(), which joins the host's cards to the shell's pages.
 * window_slot() tracks the open window and empties itself when closing deletes it.
 */
#include "shell/settings/qt/settings_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "l10n/shell_texts.h"
#include "shell/app_record.h"
#include "shell/keymap/command.h"
#include "shell/qt/commands.h"
#include "shell/qt/hosts.h"
#include "shell/qt/preferences_value.h"
#include "shell/settings/qt/pages.h"
#include "shell/settings/qt/rows.h"
#include "shell/update/update_check.h"
#include "ui/components/assets.h"
#include "ui/components/frame_edges.h"
#include "ui/components/layout_report.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"

namespace shell::settings::qt {

using pages::qs;

namespace {

// One entry of the navigation column.
class NavEntry : public QAbstractButton {
  public:
    NavEntry(const QString& id, QString icon, QString title, bool selected, bool narrow)
        : icon_(std::move(icon)), title_(std::move(title)), selected_(selected), narrow_(narrow) {
        setObjectName(id);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(32);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(title_);
        // The title as a tip only where the column shows the icon alone or cuts the title.
        ui::components::set_tip(
            this,
            [this] {
                return ui::Tip{title_.toStdString(), {}, {}, {}};
            },
            [this] { return narrow_ || cut_; });
    }
    QString title() const { return title_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor bg;
        if (selected_)
            bg = ui::theme_color("sidebar.accent.background");
        else if (underMouse()) {
            bg = ui::theme_color("foreground");
            bg.setAlphaF(bg.alphaF() * 0.05f);
        }
        if (bg.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(bg);
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        const int x = narrow_ ? (width() - 16) / 2 : 10;
        const QPixmap pm =
            ui::icon_pixmap(icon_, ui::theme_color("muted.foreground"), 16, devicePixelRatioF());
        p.drawPixmap(QRect(x, (height() - 16) / 2, 16, 16), pm);
        if (narrow_) return;
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(selected_ ? QFont::Medium : QFont::Normal);
        p.setFont(f);
        p.setPen(ui::theme_color("foreground"));
        // The text starts 26 px after the icon's left edge and stops 10 px short of the entry's
        // right edge: in a 200 px column the entry is 180 px wide and its text gets 134.
        // render_nav() counts the same 46 px when it sizes the column.
        const QRect text(x + 26, 0, width() - x - 36, height());
        const QString shown = QFontMetrics(f).elidedText(title_, Qt::ElideRight, text.width());
        cut_ = shown != title_;
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, shown);
        ui::components::note_text_fit(this, {}, title_, QFontMetricsF(f).horizontalAdvance(title_),
                                      text.width(), false, shown != title_);
    }

  private:
    bool cut_ = false;
    QString icon_;
    QString title_;
    bool selected_;
    bool narrow_;
};

// The window's own edge, drawn over its children: where no window manager frames it, a white
// settings window would melt into the white start screen under it (prompts draw theirs alike).
// A maximised or full-screen window has no edge to show.
class WindowEdge : public QWidget {
  public:
    // Laid over the whole window as a child, so it must let presses through to the widgets beneath
    // and stay out of the focus order.
    explicit WindowEdge(QWidget* window) : QWidget(window) {
        setObjectName("settings-edge");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        window->installEventFilter(this);
        setGeometry(window->rect());
        raise();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == parent()) {
            // Kept over every child the window gains, and as large as the window.
            if (e->type() == QEvent::Resize || e->type() == QEvent::ChildAdded) {
                setGeometry(parentWidget()->rect());
                raise();
            } else if (e->type() == QEvent::WindowStateChange) {
                // paintEvent() leaves the line out while maximised or full screen, so a state
                // change needs a repaint of its own.
                update();
            }
        }
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        const QWidget* w = window();
        if (w->isMaximized() || w->isFullScreen()) return;
        QPainter p(this);
        p.setPen(QPen(ui::to_qcolor(ui::current_ui_palette()[ui::pal::strong_border]), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

class SettingsWindow;
// Holds the open window without owning it. The QPointer turns null once WA_DeleteOnClose has
// deleted the window, and a null slot makes the next open build a new one.
QPointer<SettingsWindow>& window_slot() {
    static QPointer<SettingsWindow> w;
    return w;
}

// Keeps the selected page and the links to the sources it draws. The widgets inside nav_ and body_
// last just until the next render(), so hold no pointer to them across one.
class SettingsWindow : public QWidget {
  public:
    SettingsWindow() {
        setObjectName("settings-window");
        setAttribute(Qt::WA_DeleteOnClose);
        // Frameless like the editor's window: its own title bar moves it, its edges resize it.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        new ui::components::FrameEdges(this);
        setMinimumSize(480, 400);
        setAutoFillBackground(true);
        if (shell::app_is_set()) setWindowRole(qs(shell::app().identity));
        // Asked once per window: the list of host pages is fixed while it is open, whereas
        // title_of() fetches their titles anew.
        host_pages_ = shell::qt::shell_host()->extra_settings_pages();

        auto* root = new QVBoxLayout(this);
        root->setContentsMargins(0, 0, 0, 0);
        root->setSpacing(0);
        root->addWidget(make_settings_title_bar(this));
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        nav_ = new QWidget;
        nav_->setObjectName("settings-nav");
        nav_->setAutoFillBackground(true);
        // render_nav() casts this layout back to QVBoxLayout, so it must be of that type and exist
        // before the first render.
        new QVBoxLayout(nav_);
        row->addWidget(nav_);
        body_ = new QScrollArea;
        body_->setObjectName("settings-body");
        body_->setFocusPolicy(Qt::NoFocus);  // Tab goes on to the controls it brings into view
        body_->setWidgetResizable(true);
        body_->setFrameShape(QFrame::NoFrame);
        row->addWidget(body_, 1);
        root->addLayout(row, 1);

        namespace sc = shell::keymap::shell_commands;
        shell::qt::CommandDispatcher::instance().on_widget(this, sc::CloseDocument,
                                                           [this](const auto&) { close(); });
        follow_sources();
        session_slot_observer_ = shell::ai::on_session_changed([this] {
            follow_sources();
            schedule_render();
        });
        render();
        new WindowEdge(this);
    }

    // The observers capture this and their sources can outlive the window, so they are dropped
    // here. The preferences observer needs no such step, as it finds the window through
    // window_slot().
    ~SettingsWindow() override {
        shell::ai::drop_session_observer(session_slot_observer_);
        unfollow_sources();
    }

    const SettingsPage& page() const { return page_; }
    // Records the page and queues the drawing. A click on a NavEntry ends up here, and drawing at
    // once would delete that button while its clicked signal is still running.
    void select(SettingsPage p) {
        page_ = std::move(p);
        schedule_render();
    }

    // Three changes in one turn of the event loop give one render: the first sets the flag and
    // starts the timer, the other two return early. A direct render() clears the flag, and the
    // timer then has nothing to do. The window is the timer's context, so deleting it cancels the
    // call.
    void schedule_render() {
        if (render_pending_) return;
        render_pending_ = true;
        QTimer::singleShot(0, this, [this] {
            if (render_pending_) render();
        });
    }

    void render();

    // What held the keys when the window opened (an open sheet, the editor), given back when it
    // closes: no window manager makes that window active again, and one may activate the
    // editor's window that the sheet blocks.
    shell::qt::FocusReturn keys_before;

  protected:
    void hideEvent(QHideEvent* e) override {
        QWidget::hideEvent(e);
        // The window may already be deleted when this runs, so the timer hangs on qApp and carries
        // its own copy of keys_before.
        QTimer::singleShot(0, qApp, [back = keys_before]() mutable { back.give_back(); });
    }
    // render() sets the window's palette itself, so new colours come back here and queue one more
    // render; that one sets equal colours, Qt sends no event and the cycle ends.
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LanguageChange || e->type() == QEvent::PaletteChange ||
            e->type() == QEvent::ApplicationPaletteChange)
            schedule_render();
        QWidget::changeEvent(e);
    }
    // Most resizing is left to the layouts. A rebuild is needed when the width crosses the limit
    // between the wide and the narrow form, whose margins and entries differ.
    void resizeEvent(QResizeEvent* e) override {
        if (settings_narrow(e->size().width()) != narrow_) schedule_render();
        QWidget::resizeEvent(e);
    }

  private:
    // Observes what exists now; a source that appears later is picked up by the session slot's
    // observer or at the next render.
    void follow_sources() {
        auto session = shell::ai::current_session();
        // The comparison keeps repeated calls from observing the same session twice. An old
        // session that has already ended locks to null and needs no release.
        if (session != session_.lock()) {
            if (auto old = session_.lock()) old->unobserve(session_observer_);
            session_ = session;
            if (session) session_observer_ = session->observe([this] { schedule_render(); });
        }
        auto& svc = settings_services();
        if (svc.updates && !updates_.lock()) {
            if (auto u = svc.updates()) {
                updates_ = u;
                updates_observer_ = u->observe([this] { schedule_render(); });
            }
        }
        // store_ is a bare pointer, and unobserve() is called through it on a switch and on
        // closing, so a store handed out by the service has to live until then.
        ModelStoreView* store = svc.models ? svc.models() : nullptr;
        if (store != store_) {
            if (store_) store_->unobserve(store_observer_);
            store_ = store;
            if (store_) store_observer_ = store_->observe([this] { schedule_render(); });
        }
    }
    void unfollow_sources() {
        if (auto s = session_.lock()) s->unobserve(session_observer_);
        if (auto u = updates_.lock()) u->unobserve(updates_observer_);
        if (store_) store_->unobserve(store_observer_);
    }

    std::vector<SettingsPage> pages() const {
        std::vector<std::string> keys;
        for (const auto& h : host_pages_) keys.push_back(h.id);
        bool models = store_ && !store_->models_in_use().empty();
        return settings_page_list(keys, shell::ai::current_session() != nullptr, models);
    }
    QString title_of(const SettingsPage& p) const {
        if (p.kind != PageKind::App) return qs(shell_page_title(p.kind));
        for (const auto& h : host_pages_)
            if (h.id == p.key) return h.title ? qs(h.title()) : QString();
        return {};
    }
    QString icon_of(const SettingsPage& p) const {
        std::string host_icon;
        for (const auto& h : host_pages_)
            if (p.kind == PageKind::App && h.id == p.key) host_icon = h.icon;
        return qs(page_icon(p, host_icon));
    }

    void render_nav();
    QWidget* render_body();

    SettingsPage page_;
    std::vector<shell::qt::ExtraSettingsPage> host_pages_;
    QWidget* nav_ = nullptr;
    QScrollArea* body_ = nullptr;
    bool narrow_ = false;
    bool render_pending_ = false;
    // Weak, so an open settings window does not keep an ended session alive. An observer id is
    // valid just for the source that gave it, so both must change together.
    std::weak_ptr<shell::ai::Session> session_;
    std::size_t session_observer_ = 0;
    std::size_t session_slot_observer_ = 0;
    std::weak_ptr<shell::update::Updates> updates_;
    std::size_t updates_observer_ = 0;
    ModelStoreView* store_ = nullptr;
    std::size_t store_observer_ = 0;
};

// The order counts: the flag is cleared first so that a request made while drawing is queued and
// not lost, the sources are followed before the page list reads store_, and narrow_ is settled
// before the column and the body use it.
void SettingsWindow::render() {
    render_pending_ = false;
    follow_sources();
    setWindowTitle(qs(l10n::shell().settings));
    narrow_ = settings_narrow(width());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ui::theme_color("background"));
    pal.setColor(QPalette::WindowText, ui::theme_color("foreground"));
    setPalette(pal);

    // Keep the keyboard where it was across the rebuild.
    QWidget* focused = QApplication::focusWidget();
    // The focused widget may be deleted below, so its object name is remembered and the widget
    // found under that name takes the focus. Focus in another window gives an empty name and is
    // left alone.
    const QString focus_id = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    const int scroll = body_->verticalScrollBar() ? body_->verticalScrollBar()->value() : 0;

    render_nav();
    QWidget* old = body_->takeWidget();
    body_->setWidget(render_body());
    delete old;
    body_->verticalScrollBar()->setValue(scroll);
    if (!focus_id.isEmpty())
        if (auto* w = findChild<QWidget*>(focus_id); w && w->isEnabled()) w->setFocus();
    // The title bar is built once by the constructor, not by a render, so its text and colour are
    // renewed here for a new language or theme.
    if (auto* bar = findChild<QLabel*>("settings-title")) {
        bar->setText(qs(l10n::shell().settings));
        QPalette lp = bar->palette();
        lp.setColor(QPalette::WindowText, ui::theme_color("foreground"));
        bar->setPalette(lp);
    }
}

void SettingsWindow::render_nav() {
    auto* v = static_cast<QVBoxLayout*>(nav_->layout());
    // Renders run from the event loop, never from inside one of these widgets' own signals.
    while (QLayoutItem* it = v->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    // Wide enough for the longest entry of the language (the selected one is medium weight),
    // up to 280 px; past that an entry is cut and its tip names it whole.
    int nav_w = 200;
    if (!narrow_) {
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::Medium);
        const QFontMetricsF fm(f);
        // 20 is the column's two margins, 46 the part of an entry its text cannot use. A title of
        // 150.2 px gives 151 + 66 = 217; one of 230 px gives 296, is held to 280 and keeps 214 px
        // for its text.
        for (const SettingsPage& p : pages())
            nav_w = std::max(nav_w, int(std::ceil(fm.horizontalAdvance(title_of(p)))) + 20 + 46);
        nav_w = std::min(nav_w, 280);
    }
    nav_->setFixedWidth(narrow_ ? 52 : nav_w);
    v->setContentsMargins(narrow_ ? 8 : 10, 10, narrow_ ? 8 : 10, 10);
    v->setSpacing(2);
    QPalette pal = nav_->palette();
    pal.setColor(QPalette::Window, ui::theme_color("sidebar.background"));
    nav_->setPalette(pal);
    for (const SettingsPage& p : pages()) {
        // Host pages share PageKind::App, so kind alone would mark them all; their keys must match
        // too.
        const bool selected =
            p.kind == page_.kind && (p.kind != PageKind::App || p.key == page_.key);
        auto* e =
            new NavEntry("settings-" + qs(page_key(p)), icon_of(p), title_of(p), selected, narrow_);
        QObject::connect(e, &QAbstractButton::clicked, this, [this, p] { select(p); });
        v->addWidget(e);
    }
    v->addStretch(1);
}

QWidget* SettingsWindow::render_body() {
    const shell::Preferences prefs = preferences_snapshot();
    auto host = shell::qt::shell_host();
    auto* content = new QWidget;
    content->setObjectName("settings-content");
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(narrow_ ? 16 : 32, 24, narrow_ ? 16 : 32, 24);
    column->setSpacing(16);
    auto* holder = new QWidget;
    holder->setMaximumWidth(640);
    holder->setLayout(column);
    outer->addWidget(holder, 1);

    auto* heading = new QLabel(title_of(page_));
    heading->setObjectName("settings-heading");
    QFont hf = heading->font();
    hf.setPixelSize(18);
    hf.setWeight(QFont::DemiBold);
    heading->setFont(hf);
    column->addWidget(heading);

    // The host is asked on every page, not just its own, and so can add cards to General and
    // Appearance. Its cards make up an App page whole, and are deleted on the pages that do not
    // show them.
    std::vector<QWidget*> cards = host->render_extra_settings_page(page_key(page_), content);
    const pages::PageWindow window{this, [this] { schedule_render(); }, store_, updates_.lock()};
    std::vector<QWidget*> groups;
    switch (page_.kind) {
        case PageKind::General:
            pages::general_page(window, groups, prefs, std::move(cards));
            break;
        case PageKind::Appearance:
            pages::appearance_page(groups, prefs, std::move(cards));
            break;
        case PageKind::App:
            groups.push_back(card_list(cards));
            break;
        case PageKind::AiConnect:
            for (QWidget* c : cards) c->deleteLater();
            pages::ai_page(groups);
            break;
        case PageKind::Models:
            for (QWidget* c : cards) c->deleteLater();
            pages::models_page(window, groups);
            break;
        case PageKind::About:
            for (QWidget* c : cards) c->deleteLater();
            groups.push_back(pages::about_page(window, prefs));
            break;
    }
    for (QWidget* g : groups) column->addWidget(g);
    column->addStretch(1);
    return content;
}
}  // namespace

SettingsServices& settings_services() {
    static SettingsServices s = [] {
        SettingsServices d;
        d.open_url = [](const std::string& url) {
            QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
        };
        return d;
    }();
    return s;
}

void set_settings_services(SettingsServices s) {
    // The whole set is replaced: a field the caller leaves out gets the struct's default, not its
    // earlier value. open_url alone is carried over, so the opener survives a call that sets, say,
    // just models.
    if (!s.open_url) s.open_url = settings_services().open_url;
    settings_services() = std::move(s);
}

void open_settings_window() {
    static bool preferences_followed = false;
    // Registered once per process and kept: going through window_slot(), it serves later windows
    // too and does nothing while none is open.
    if (!preferences_followed) {
        preferences_followed = true;
        shell::qt::on_preferences_changed([] {
            if (auto w = window_slot()) w->schedule_render();
        });
    }
    if (SettingsWindow* w = window_slot()) {
        if (w->isMinimized()) w->showNormal();
        w->show();
        w->raise();
        w->activateWindow();
        return;
    }
    // Without a window manager no window may be active: a sheet that is up is the one.
    QWidget* before = QApplication::activeWindow();
    if (!before) before = QApplication::activeModalWidget();
    auto* w = new SettingsWindow;
    w->keys_before.take(before);
    QSize size(760, 540);
    QRect place(QPoint(0, 0), size);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // With 1920 × 1040 available from (0, 0) the window keeps 760 × 540 and lands at (580,
        // 250); an area of 700 × 500 shrinks it to that size.
        size = size.boundedTo(avail.size());
        place = QRect(QPoint(0, 0), size);
        place.moveCenter(avail.center());
    }
    w->setGeometry(place);
    window_slot() = w;
    w->show();
    w->raise();
    w->activateWindow();
    // The constructor drew before the window had its size. This draws at the real width and also
    // settles a render queued by the resize.
    w->render();
}

void show_settings_window(const SettingsPage& page) {
    open_settings_window();
    if (SettingsWindow* w = window_slot()) w->select(page);
}

QWidget* settings_window() {
    return window_slot().data();
}

}  // namespace shell::settings::qt
