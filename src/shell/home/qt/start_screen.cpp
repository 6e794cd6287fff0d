#include "shell/home/qt/start_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "l10n/home_texts.h"
#include "l10n/l10n.h"
#include "l10n/learn_texts.h"
#include "l10n/shell_texts.h"
#include "shell/app_record.h"
#include "shell/home/guides.h"
#include "shell/home/home.h"
#include "shell/home/qt/parts.h"
#include "shell/home/qt/welcome_sheet.h"
#include "shell/keymap/keymap.h"
#include "shell/learn/panel.h"
#include "shell/learn/qt/learn_view.h"
#include "shell/log.h"
#include "shell/qt/commands.h"
#include "shell/qt/hosts.h"
#include "shell/qt/preferences_value.h"
#include "ui/components/appearance.h"
#include "ui/components/assets.h"
#include "ui/components/button.h"
#include "ui/components/file_dialog.h"
#include "ui/components/portal_chooser.h"
#include "ui/components/program_style.h"
#include "ui/components/section.h"
#include "ui/components/tabs.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/toast_view.h"
#include "ui/components/tooltip.h"
#include "ui/components/tour.h"
#include "ui/core/text_format.h"

namespace shell::home::qt {

using namespace parts;

namespace {

constexpr std::string_view start_context = "StartScreen";
constexpr std::string_view focus_search_command = "home::FocusSearch";
constexpr std::string_view open_files_command = "home::OpenFiles";
constexpr std::string_view escape_command = "home::Escape";
constexpr const char* version_text = "1.2.1";

void install_start_keys() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    auto& km = shell::qt::CommandDispatcher::instance().keymap();
    for (const char* k : {"ctrl-f", "ctrl-k"}) {
        km.add(keymap::make_binding(k, {std::string(focus_search_command), {}}, start_context));
    }
    km.add(keymap::make_binding("ctrl-o", {std::string(open_files_command), {}}, start_context));
    km.add(keymap::make_binding("escape", {std::string(escape_command), {}}, start_context));
}

}  // namespace

StartScreen::StartScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("start-screen"));
    setAcceptDrops(true);
    // Its keys work once it has the focus, given when it shows or on a click; Tab passes it by,
    // as the screen itself shows no focus ring.
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);
    shell::qt::set_key_context(this, start_context.data());
    install_start_keys();
    auto& d = shell::qt::CommandDispatcher::instance();
    d.on_widget(this, focus_search_command, [this](const keymap::Command&) { focus_search(); });
    d.on_widget(this, open_files_command, [this](const keymap::Command&) { open_files_prompt(); });
    d.on_widget(this, escape_command, [this](const keymap::Command&) {
        if (!escape()) pass_escape_on();
    });

    // The documents kept open stand in a tab strip above the screen: a click goes back to one.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    open_docs_ = new ui::components::TabStrip(QStringLiteral("start-doc-tabs"), this);
    open_docs_->set_on_select([](std::size_t i) {
        if (auto* h = host()) h->show_document(i);
    });
    open_docs_->set_on_close([](std::size_t i) {
        if (auto* h = host()) h->close_document(i);
    });
    open_docs_->hide();
    column->addWidget(open_docs_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);
    nav_ = new QWidget(this);
    nav_->setObjectName(QStringLiteral("start-nav"));
    nav_->setFixedWidth(232);
    nav_->setAutoFillBackground(true);
    nav_layout_ = new QVBoxLayout(nav_);
    nav_layout_->setContentsMargins(12, 16, 12, 16);
    nav_layout_->setSpacing(2);
    row->addWidget(nav_);
    auto* border = new QWidget(this);
    border->setObjectName(QStringLiteral("start-nav-border"));
    border->setAutoFillBackground(true);
    border->setFixedWidth(1);
    row->addWidget(border);

    main_ = new QScrollArea(this);
    main_->setObjectName(QStringLiteral("start-main"));
    main_->setFocusPolicy(Qt::NoFocus);  // the page scrolls to what Tab reaches
    main_->setWidgetResizable(true);
    main_->setFrameShape(QFrame::NoFrame);
    main_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A thin bar floating over the page's right margin, without arrow buttons.
    ui::components::use_overlay_scrollbars(main_);
    auto* content = new QWidget(main_);
    content->setMaximumWidth(1080);
    content_layout_ = new QVBoxLayout(content);
    content_layout_->setContentsMargins(40, 36, 40, 40);
    content_layout_->setSpacing(0);

    header_ = new QWidget(content);
    header_->setObjectName(QStringLiteral("start-header"));
    search_ = new QLineEdit(header_);
    search_->setObjectName(QStringLiteral("start-search"));
    search_->setProperty("tour_anchor", QStringLiteral("start-search"));
    search_->setClearButtonEnabled(false);
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild_body(); });
    content_layout_->addWidget(header_);
    content_layout_->addStretch(1);
    auto* centre = new QWidget(main_);
    auto* ch = new QHBoxLayout(centre);
    ch->setContentsMargins(0, 0, 0, 0);
    // The page grows to its maximum width and stays centred beyond it.
    ch->addStretch(0);
    ch->addWidget(content, 1);
    ch->addStretch(0);
    main_->setWidget(centre);
    row->addWidget(main_, 1);

    sweep_timer_.setInterval(2000);
    sweep_timer_.setTimerType(Qt::CoarseTimer);  // QTimer runs on the monotonic clock
    connect(&sweep_timer_, &QTimer::timeout, this, [this] { sweep(); });
    connect(&ui::Appearance::instance(), &ui::Appearance::themeChanged, this,
            [this](bool) { refresh(); });
    follow_learn_panel();
    // The editor's tabs and recent files change behind the screen; a change of the recent
    // list (one cleared in the settings window) rebuilds the page at once.
    QPointer<StartScreen> watched(this);
    host_observer_ = shell::qt::observe_host([watched](shell::qt::HostChange change) {
        if (!watched) return;
        if (change == shell::qt::HostChange::state) {
            watched->schedule_welcome_update();
            // Once the events of the change have run: a finished open has left the screen.
            QMetaObject::invokeMethod(
                watched,
                [watched] {
                    if (watched) watched->start_deferred_previews();
                },
                Qt::QueuedConnection);
        }
        if (change == shell::qt::HostChange::recent_files)
            watched->schedule_refresh();
        else if (watched->isVisible())
            watched->refresh_open_documents();
    });
    tour_ = new ui::components::Tour(this);
    // A language or appearance chosen on the welcome redraws it at once.
    QPointer<StartScreen> weak(this);
    shell::qt::on_preferences_changed([weak] {
        if (weak && weak->welcome_) weak->update_welcome();
    });
    refresh();
}

StartScreen::~StartScreen() {
    shell::learn::app_learn_panel().remove_observer(learn_observer_);
    shell::qt::stop_observing_host(host_observer_);
}

void StartScreen::refresh_open_documents() {
    shell::qt::DocumentHost* h = host();
    std::vector<ui::components::StripTab> strip;
    if (h)
        for (const shell::qt::OpenDocument& d : h->open_documents())
            strip.push_back({d.key, d.name, d.unsaved});
    const bool same =
        strip.size() == open_docs_->tabs().size() &&
        std::equal(strip.begin(), strip.end(), open_docs_->tabs().begin(),
                   [](const auto& a, const auto& b) {
                       return a.key == b.key && a.label == b.label && a.dirty == b.dirty;
                   });
    if (!same) {
        const std::size_t none = strip.size();
        open_docs_->set_tabs(std::move(strip), none);
    }
    open_docs_->setVisible(!open_docs_->tabs().empty());
}

void StartScreen::follow_learn_panel() {
    // Opening a guide, another guide or going back to the list starts the page at its top.
    QPointer<StartScreen> weak(this);
    learn_seen_ = shell::learn::app_learn_panel().open_guide_id();
    learn_observer_ = shell::learn::app_learn_panel().add_observer([weak] {
        if (!weak) return;
        const auto& now = shell::learn::app_learn_panel().open_guide_id();
        if (now == weak->learn_seen_) return;
        weak->learn_seen_ = now;
        weak->main_->verticalScrollBar()->setValue(0);
    });
}

void StartScreen::refresh() {
    QPalette p = palette();
    // The page on palette entry 10, the navigation column on entry 9.
    p.setColor(QPalette::Window, pal(ui::pal::panel_background));
    setPalette(p);
    QPalette np = nav_->palette();
    np.setColor(QPalette::Window, pal(ui::pal::window_background));
    nav_->setPalette(np);
    if (auto* border = findChild<QWidget*>(QStringLiteral("start-nav-border"))) {
        QPalette bp = border->palette();
        bp.setColor(QPalette::Window, pal(ui::pal::divider));
        border->setPalette(bp);
    }
    QPalette mp = main_->viewport()->palette();
    mp.setColor(QPalette::Window, pal(ui::pal::panel_background));
    main_->viewport()->setPalette(mp);
    rebuild_nav();
    rebuild_body();
    update_welcome();
}

void StartScreen::schedule_refresh() {
    if (refresh_pending_) return;
    refresh_pending_ = true;
    QPointer<StartScreen> weak(this);
    QMetaObject::invokeMethod(
        this,
        [weak] {
            if (!weak) return;
            weak->refresh_pending_ = false;
            weak->rebuild_body();
        },
        Qt::QueuedConnection);
}

void StartScreen::rebuild_nav() {
    // A click on an item gave it the keys; its new self takes them over, or the screen's own
    // keys (ctrl-k, ctrl-o) would go nowhere once the old item is gone.
    QString focused;
    if (QWidget* f = keys_holder(); f && nav_->isAncestorOf(f)) focused = f->objectName();
    std::vector<QWidget*> made;
    while (QLayoutItem* item = nav_layout_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    shell::qt::DocumentHost* h = host();
    const bool searching = !trimmed_query(search_->text().toStdString()).empty();

    auto* head = new QWidget(nav_);
    auto* hh = new QHBoxLayout(head);
    hh->setContentsMargins(8, 4, 8, 20);
    hh->setSpacing(12);
    auto* mark = new QLabel(head);
    mark->setObjectName(QStringLiteral("app-mark"));
    {
        const qreal dpr = devicePixelRatioF();
        QPixmap tile(QSize(40, 40) * dpr);
        tile.setDevicePixelRatio(dpr);
        tile.fill(Qt::transparent);
        QPainter p(&tile);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, 40, 40), 12, 12);
        p.fillPath(path, QColor(QRgb(h ? h->accent_color() : 0x3b82f6)));
        QPixmap icon = ui::icon_pixmap(qs(h ? h->app_icon() : "icons/paintbrush.svg"),
                                       pal(ui::pal::white), 20, dpr);
        p.drawPixmap(QPointF(10, 10), icon);
        p.end();
        mark->setPixmap(tile);
    }
    hh->addWidget(mark);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(label(head, qs(shell::lumara_app_record().display_name),
                           ui::TypeStyle{15, 20, 600}, ui::pal::primary_text, "app-name"));
    names->addWidget(
        label(head, qs(l10n::fill_placeholders(l10n::home().version, {{"version", version_text}})),
              ui::type_styles::small, ui::pal::secondary_text, "app-version"));
    hh->addLayout(names, 1);
    nav_layout_->addWidget(head);

    struct Item {
        std::uint8_t tab;
        l10n::Text label;
        const char* icon;
        int badge;
        bool offered;
    };
    const auto samples = h ? h->sample_pictures() : std::vector<SamplePicture>{};
    const Item items[] = {
        {0, l10n::home().nav_home, "icons/house.svg", -1, true},
        {1, l10n::home().nav_templates, "icons/layout-template.svg", -1,
         h && !h->templates().empty()},
        {2, l10n::home().nav_samples, "icons/package.svg", int(samples.size()), !samples.empty()},
        {3, l10n::home().nav_learn, "icons/graduation-cap.svg", -1, h && !h->guides().empty()},
    };
    for (const Item& it : items) {
        if (!it.offered) continue;
        auto* c = new Card(Card::Kind::nav, QStringLiteral("nav-") + qs(it.label), nav_);
        c->title = qs(it.label);
        c->icon = QString::fromLatin1(it.icon);
        c->badge = it.badge;
        c->selected = tab_ == it.tab && !searching;
        c->fixed_height = 40;
        c->setAccessibleName(c->title);
        const std::uint8_t t = it.tab;
        connect(c, &QAbstractButton::clicked, this, [this, t] { set_tab(t); });
        nav_layout_->addWidget(c);
        made.push_back(c);
    }
    nav_layout_->addStretch(1);
    auto* settings = new Card(Card::Kind::row, QStringLiteral("nav-settings"), nav_);
    settings->title = qs(l10n::home().settings);
    settings->icon = QStringLiteral("icons/sliders-horizontal.svg");
    settings->fixed_height = 40;
    connect(settings, &QAbstractButton::clicked, this, [] {
        shell::qt::CommandDispatcher::instance().dispatch(
            {std::string(keymap::shell_commands::OpenSettings), {}});
    });
    nav_layout_->addWidget(settings);
    made.push_back(settings);
    if (!focused.isEmpty()) {
        auto again = std::find_if(made.begin(), made.end(),
                                  [&](QWidget* w) { return w->objectName() == focused; });
        QWidget* target = this;
        if (again != made.end()) {
            // The layout shows a new item only on a later turn of the event loop, after the
            // old items are deleted; a hidden widget keeps a focus given to it only until
            // then, so the keys would go nowhere. Shown now, it takes them at once.
            target = *again;
            target->show();
        }
        target->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* StartScreen::keys_holder() const {
    QWidget* f = QApplication::focusWidget();
    // While another window has the keys (the settings window), the one this window gives them
    // to when it is active again.
    if (!f || f->window() != window()) f = window()->focusWidget();
    return f;
}

void StartScreen::set_tab(std::uint8_t tab) {
    {
        QSignalBlocker block(search_);
        search_->clear();
        if (tab == 3) search_->setText(qs(shell::learn::app_learn_panel().search_text()));
    }
    if (tab != tab_) main_->verticalScrollBar()->setValue(0);
    tab_ = tab;
    refresh();
}

void StartScreen::rebuild_body() {
    refresh_open_documents();
    // The focused control is found again by its id after the rebuild.
    QString focused;
    if (QWidget* f = keys_holder(); f && body_ && body_->isAncestorOf(f)) {
        focused = f->objectName();
    }
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    shell::qt::DocumentHost* h = host();
    const std::vector<std::string> recent = [&] {
        std::vector<std::string> out;
        if (h) {
            for (auto& e : h->recent_files()) out.push_back(e.path);
        }
        return out;
    }();
    checks_.prune(recent);
    previews_.prune(recent);
    std::erase_if(deferred_previews_, [&](const auto& d) {
        return std::find(recent.begin(), recent.end(), d.first) == recent.end();
    });
    for (const std::string& p : checks_.sweep(RecentFileChecks::Clock::now())) start_check(p);

    // On the Learn tab the header's search field is the guide list's: the panel reads it.
    std::string query = trimmed_query(search_->text().toStdString());
    shell::learn::LearnPanel& learn = shell::learn::app_learn_panel();
    if (tab_ == 3) {
        learn.width = std::clamp(float(width()) - 248.0f, 320.0f, 1080.0f) - 80.0f;
        learn.set_search_text(search_->text().toStdString());
        query.clear();
    }
    const float w = content_width(measured_width_);
    QWidget* content = header_->parentWidget();

    rebuild_header(query, w);

    if (!query.empty()) {
        body_ = build_search(content, query);
    } else if (tab_ == 1) {
        body_ = build_templates(content, w);
    } else if (tab_ == 2) {
        body_ = build_samples(content, w);
    } else if (tab_ == 3) {
        body_ = new shell::learn::qt::LearnView(learn, true, content);
    } else {
        body_ = build_home(content);
    }
    content_layout_->insertWidget(1, body_);
    body_->show();
    // Tab goes from the search field into the page and on through its cards in page order.
    QWidget* before = search_;
    for (Card* c : body_->findChildren<Card*>()) {
        QWidget::setTabOrder(before, c);
        before = c;
    }
    if (!focused.isEmpty()) {
        // A control the new page lacks leaves the keys with the screen.
        auto* again = body_->findChild<QWidget*>(focused);
        (again ? again : static_cast<QWidget*>(this))->setFocus(Qt::OtherFocusReason);
    }
}

void StartScreen::rebuild_header(const std::string& query, float w) {
    shell::qt::DocumentHost* h = host();
    delete header_->layout();
    for (QWidget* child : header_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != search_) child->deleteLater();
    }
    // The field keeps its width beside a title column of at least 260 px; with less room it goes
    // under the titles, at the row's end, never wider than the page.
    const int field = std::min(tab_ == 3 ? 300 : 340, int(w));
    const bool wrapped = w < 260.0f + 24.0f + float(field);
    auto* hl = new QBoxLayout(wrapped ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, header_);
    hl->setContentsMargins(0, 0, 0, 4);
    hl->setSpacing(24);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    QString title, subtitle;
    const std::string app(shell::lumara_app_record().display_name);
    const bool home_header = tab_ == 0 || !query.empty() || tab_ == 3;
    if (tab_ == 0 || !query.empty()) {
        title = qs(l10n::home().home_title);
        std::optional<std::string> custom = h ? h->home_subtitle() : std::nullopt;
        subtitle = qs(custom ? *custom
                             : l10n::fill_placeholders(l10n::home().home_subtitle, {{"app", app}}));
    } else if (tab_ == 1) {
        title = qs(l10n::home().templates_title);
        subtitle = qs(l10n::home().templates_subtitle);
    } else if (tab_ == 2) {
        title = qs(l10n::home().samples_title);
        subtitle = qs(l10n::home().samples_subtitle);
    } else {
        title = qs(l10n::fill_placeholders(l10n::home().learn_title, {{"app", app}}));
        subtitle = qs(l10n::home().learn_subtitle);
    }
    auto* heading =
        label(header_, title,
              tab_ == 0 || !query.empty() ? ui::type_styles::largest : ui::type_styles::larger,
              ui::pal::primary_text, "start-title");
    heading->setWordWrap(true);
    titles->addWidget(heading);
    auto* sub = label(header_, subtitle, ui::type_styles::reading, ui::pal::secondary_text,
                      "start-subtitle");
    sub->setWordWrap(true);
    titles->addWidget(sub);
    hl->addLayout(titles, 1);
    const bool any_sizes = !h || !h->new_picture_presets().empty() || !h->templates().empty();
    search_->setPlaceholderText(qs(tab_ == 3   ? l10n::learn().search_placeholder
                                   : any_sizes ? l10n::home().search_everything
                                               : l10n::home().search_tasks_and_files));
    search_->setVisible(home_header);
    search_->setFont(ui::ui_font(ui::type_styles::body));
    search_->setFixedSize(field, 32);
    // The text colours go by the palette: a style sheet's colour would also make the
    // placeholder that colour at half strength, too faint to read (3.4:1).
    search_->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 6px; background: %2; "
                       "padding: 0 10px 0 4px; }")
            .arg(ui::theme_color(QStringLiteral("input.border")).name(),
                 ui::theme_color(QStringLiteral("background")).name()));
    QPalette search_colours = search_->palette();
    search_colours.setColor(QPalette::Text, pal(ui::pal::primary_text));
    search_colours.setColor(QPalette::PlaceholderText, pal(ui::pal::tertiary_text));
    search_->setPalette(search_colours);
    if (search_->actions().isEmpty()) {
        search_->addAction(
            QIcon(ui::icon_pixmap(QStringLiteral("icons/search.svg"), pal(ui::pal::secondary_text),
                                  16, devicePixelRatioF())),
            QLineEdit::LeadingPosition);
    }
    // The field's own words with its key, read when the tip shows so it follows the tab.
    ui::components::set_tip(search_, [this] {
        return ui::Tip{search_->placeholderText().toStdString(), {}, "ctrl-k", {}};
    });
    hl->addWidget(search_, 0, wrapped ? Qt::AlignRight : Qt::AlignBottom);
}

void StartScreen::focus_search() {
    if (tab_ != 0) {
        tab_ = 0;
        refresh();
    }
    search_->setFocus(Qt::ShortcutFocusReason);
}

void StartScreen::open_files_prompt() {
    QPointer<StartScreen> weak(this);
    auto open = [weak](const QStringList& files) {
        if (!weak || files.isEmpty()) return;
        std::vector<std::string> paths;
        for (const QString& f : files) paths.push_back(f.toStdString());
        if (auto* dh = host()) dh->open_paths(paths, weak->window());
    };
    auto keys_back = [weak] {
        // The screen takes the keys again once the chooser is gone.
        if (weak && weak->isVisible()) weak->setFocus(Qt::OtherFocusReason);
    };
    // The desktop's own chooser when a portal answers; Qt's dialog otherwise.
    ui::components::open_with_desktop_chooser(
        window(), {qs(l10n::home().open), qs(l10n::home().open), true},
        [open, keys_back](const QStringList& files) {
            open(files);
            keys_back();
        },
        [weak, open, keys_back] {
            if (!weak) return;
            QFileDialog* dialog = ui::components::make_file_dialog(
                weak->window(), QStringLiteral("open-files-dialog"));
            dialog->setFileMode(QFileDialog::ExistingFiles);
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setLabelText(QFileDialog::Accept, qs(l10n::home().open));
            connect(dialog, &QFileDialog::filesSelected, weak.data(), open);
            connect(dialog, &QDialog::finished, weak.data(), keys_back);
            dialog->open();
        });
}

bool StartScreen::escape() {
    // Escape while the welcome has the keys, or while nothing else on the screen has them,
    // ends it as Skip does.
    QWidget* f = QApplication::focusWidget();
    if (welcome_ && welcome_->isVisible() &&
        (!f || f == this || f == welcome_ || welcome_->isAncestorOf(f))) {
        finish_welcome(false);
        return true;
    }
    if (!search_->text().isEmpty()) {
        search_->clear();
        return true;
    }
    if (guide_progress().active_guide_key()) {
        guide_progress().clear_active_guide();
        return true;
    }
    return false;
}

void StartScreen::pass_escape_on() {
    QWidget* outer = parentWidget();
    if (!outer) return;
    static const auto key = keymap::parse_keystroke("escape");
    if (!key.ok()) return;
    auto& d = shell::qt::CommandDispatcher::instance();
    if (auto c = d.keymap().resolve(key.value(), shell::qt::key_contexts_of(outer)))
        d.dispatch(*c, outer);
}

void StartScreen::open_dropped_paths(const std::vector<std::string>& paths) {
    shell::qt::DocumentHost* h = host();
    if (!h) return;
    std::vector<std::string> kept =
        openable_dropped_paths(paths, [h](const std::string& p) { return h->is_openable_path(p); });
    if (!kept.empty()) {
        h->open_paths(kept, window());
        return;
    }
    ui::components::show_toast({std::string(l10n::home().cannot_open_kind), std::nullopt, false});
}

namespace {

// Local files dragged in from outside the program.
std::optional<std::vector<std::string>> dropped_files(const QDropEvent* e) {
    if (e->source() || !e->mimeData() || !e->mimeData()->hasUrls()) return std::nullopt;
    std::vector<std::string> out;
    for (const QUrl& u : e->mimeData()->urls()) {
        if (u.isLocalFile()) out.push_back(u.toLocalFile().toStdString());
    }
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace

namespace {

// A 2 px accent border over the whole screen that lets every event through.
class DropHighlight : public QWidget {
  public:
    explicit DropHighlight(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("start-drop-highlight"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(pal(ui::pal::accent), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

}  // namespace

void StartScreen::show_drop_highlight(bool on) {
    if (!drop_highlight_) drop_highlight_ = new DropHighlight(this);
    if (on) {
        drop_highlight_->setGeometry(rect());
        drop_highlight_->raise();
        drop_highlight_->update();
    }
    drop_highlight_->setVisible(on);
}

void StartScreen::dragEnterEvent(QDragEnterEvent* e) {
    const bool files = dropped_files(e).has_value();
    if (files) e->acceptProposedAction();
    show_drop_highlight(files);
}

void StartScreen::dragMoveEvent(QDragMoveEvent* e) {
    if (dropped_files(e)) e->acceptProposedAction();
}

void StartScreen::dragLeaveEvent(QDragLeaveEvent*) {
    show_drop_highlight(false);
}

void StartScreen::dropEvent(QDropEvent* e) {
    show_drop_highlight(false);
    std::optional<std::vector<std::string>> files = dropped_files(e);
    if (!files) return;
    e->acceptProposedAction();
    open_dropped_paths(*files);
}

void StartScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const float w = float(width());
    if (std::abs(w - measured_width_) > 0.5f) {
        measured_width_ = w;
        schedule_refresh();
    }
}

void StartScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    watch_window();
    if (welcome_stale_) schedule_welcome_update();
    // The screen's keys work from the moment it shows: while it is up, focus given to the body
    // that holds it comes here.
    if (parentWidget()) parentWidget()->setFocusProxy(this);
    if (QWidget* f = QApplication::focusWidget(); !f || !isAncestorOf(f)) {
        key_target()->setFocus(Qt::OtherFocusReason);
    }
    // When the last tab closes, the canvas that had the keys goes only after this screen
    // shows, and the keys would go nowhere: take them once the switch is over.
    QPointer<StartScreen> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || !self->isVisible()) return;
            // A text field elsewhere in the window keeps what the user types into it.
            QWidget* f = QApplication::focusWidget();
            if (!f || !f->isVisible() ||
                (f->window() == self->window() && !self->isAncestorOf(f) &&
                 !qobject_cast<QLineEdit*>(f)))
                self->key_target()->setFocus(Qt::OtherFocusReason);
            else if (self->welcome_ && !self->welcome_->isAncestorOf(f) && self->isAncestorOf(f))
                self->welcome_->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
    sweep_timer_.start();
    schedule_refresh();
    start_deferred_previews();
}

void StartScreen::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    sweep_timer_.stop();
    if (parentWidget() && parentWidget()->focusProxy() == this)
        parentWidget()->setFocusProxy(nullptr);
}

void StartScreen::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange) refresh();
}

}  // namespace shell::home::qt
