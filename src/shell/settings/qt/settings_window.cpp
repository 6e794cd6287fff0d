#include "shell/settings/qt/settings_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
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
#include <filesystem>
#include <system_error>

#include "common/version.h"
#include "l10n/settings_texts.h"
#include "l10n/shell_texts.h"
#include "shell/app_record.h"
#include "shell/keymap/command.h"
#include "shell/log.h"
#include "shell/qt/commands.h"
#include "shell/qt/hosts.h"
#include "shell/qt/preferences_value.h"
#include "shell/settings/qt/rows.h"
#include "shell/update/update_check.h"
#include "shell/update/update_keys.h"
#include "ui/components/appearance.h"
#include "ui/components/assets.h"
#include "ui/components/button.h"
#include "ui/components/segmented.h"
#include "ui/components/theme.h"
#include "ui/logo/logo.h"
#include "ui/widgets/icon_button.h"

namespace shell::settings::qt {

using ui::components::Button;
using ui::components::ButtonSize;
using ui::components::ButtonVariant;

namespace {

QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string app_name() {
    return shell::app_is_set() ? std::string(shell::app().display_name) : "Orvane Lumara";
}

Button* button(const QString& id, ButtonVariant variant, const QString& label,
               std::function<void()> click, const QString& icon = {}) {
    auto* b = new Button(id, variant, ButtonSize::Small);
    b->set_label([label] { return label; });
    if (!icon.isEmpty()) b->set_icon_path(icon);
    b->setCursor(Qt::PointingHandCursor);
    b->set_on_click(std::move(click));
    return b;
}

void set_disabled(QWidget* w, bool disabled) {
    w->setEnabled(!disabled);
    if (disabled) w->unsetCursor();
}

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
        setToolTip(narrow_ ? title_ : QString());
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
        const QRect text(x + 26, 0, width() - x - 36, height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(title_, Qt::ElideRight, text.width()));
    }

  private:
    QString icon_;
    QString title_;
    bool selected_;
    bool narrow_;
};

// One option of the colour scheme selector.
class AppearanceOption : public QAbstractButton {
  public:
    AppearanceOption(int value, QString icon, QString label, bool selected)
        : icon_(std::move(icon)), selected_(selected) {
        setObjectName("appearance-" + QString::number(value));
        setText(std::move(label));
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::Medium);
        setFont(f);
        setFixedHeight(26);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override {
        return {10 + 13 + 6 + QFontMetrics(font()).horizontalAdvance(text()) + 10, 26};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = ui::theme_is_dark();
        if (selected_) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 13));
            p.drawRoundedRect(QRectF(rect()).translated(0, 1), 6, 6);
            p.setBrush(dark ? QColor(255, 255, 255, 33) : QColor(255, 255, 255));
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        const QColor fg = ui::theme_color(selected_ ? QStringLiteral("foreground")
                                                    : QStringLiteral("muted.foreground"));
        p.drawPixmap(QRect(10, (height() - 13) / 2, 13, 13),
                     ui::icon_pixmap(icon_, fg, 13, devicePixelRatioF()));
        p.setPen(fg);
        p.drawText(QRect(29, 0, width() - 29, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (hasFocus()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(ui::theme_color("ring"), 1.5));
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }

  private:
    QString icon_;
    bool selected_;
};

class SchemeSelector : public QWidget {
  public:
    SchemeSelector() {
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(2, 2, 2, 2);
        h->setSpacing(2);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, ui::theme_is_dark() ? 71 : 15));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

class SettingsWindow;
QPointer<SettingsWindow>& window_slot() {
    static QPointer<SettingsWindow> w;
    return w;
}

class SettingsWindow : public QWidget {
  public:
    SettingsWindow() {
        setObjectName("settings-window");
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowFlag(Qt::Window);
        setMinimumSize(480, 400);
        setAutoFillBackground(true);
        if (shell::app_is_set()) setWindowRole(q(shell::app().identity));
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
        new QVBoxLayout(nav_);
        row->addWidget(nav_);
        body_ = new QScrollArea;
        body_->setObjectName("settings-body");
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
    }

    ~SettingsWindow() override {
        shell::ai::drop_session_observer(session_slot_observer_);
        unfollow_sources();
    }

    const SettingsPage& page() const { return page_; }
    void select(SettingsPage p) {
        page_ = std::move(p);
        schedule_render();
    }

    void schedule_render() {
        if (render_pending_) return;
        render_pending_ = true;
        QTimer::singleShot(0, this, [this] {
            if (render_pending_) render();
        });
    }

    void render();

  protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LanguageChange || e->type() == QEvent::PaletteChange ||
            e->type() == QEvent::ApplicationPaletteChange)
            schedule_render();
        QWidget::changeEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        if (settings_narrow(e->size().width()) != narrow_) schedule_render();
        QWidget::resizeEvent(e);
    }

  private:
    // Observes what exists now; a source that appears later is picked up by the session slot's
    // observer or at the next render.
    void follow_sources() {
        auto session = shell::ai::current_session();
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
        if (p.kind != PageKind::App) return q(shell_page_title(p.kind));
        for (const auto& h : host_pages_)
            if (h.id == p.key) return h.title ? q(h.title()) : QString();
        return {};
    }
    QString icon_of(const SettingsPage& p) const {
        std::string host_icon;
        for (const auto& h : host_pages_)
            if (p.kind == PageKind::App && h.id == p.key) host_icon = h.icon;
        return q(page_icon(p, host_icon));
    }

    void render_nav();
    QWidget* render_body();
    void general_page(std::vector<QWidget*>& groups, const shell::Preferences& p,
                      std::vector<QWidget*> host_cards);
    void appearance_page(std::vector<QWidget*>& groups, const shell::Preferences& p,
                         std::vector<QWidget*> host_cards);
    void ai_page(std::vector<QWidget*>& groups);
    void models_page(std::vector<QWidget*>& groups);
    QWidget* about_page(const shell::Preferences& p);

    SettingsPage page_;
    std::vector<shell::qt::ExtraSettingsPage> host_pages_;
    QWidget* nav_ = nullptr;
    QScrollArea* body_ = nullptr;
    bool narrow_ = false;
    bool render_pending_ = false;
    std::weak_ptr<shell::ai::Session> session_;
    std::size_t session_observer_ = 0;
    std::size_t session_slot_observer_ = 0;
    std::weak_ptr<shell::update::Updates> updates_;
    std::size_t updates_observer_ = 0;
    ModelStoreView* store_ = nullptr;
    std::size_t store_observer_ = 0;
};

void SettingsWindow::render() {
    render_pending_ = false;
    follow_sources();
    setWindowTitle(q(l10n::shell().settings));
    narrow_ = settings_narrow(width());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ui::theme_color("background"));
    pal.setColor(QPalette::WindowText, ui::theme_color("foreground"));
    setPalette(pal);

    // Keep the keyboard where it was across the rebuild.
    QWidget* focused = QApplication::focusWidget();
    const QString focus_id = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    const int scroll = body_->verticalScrollBar() ? body_->verticalScrollBar()->value() : 0;

    render_nav();
    QWidget* old = body_->takeWidget();
    body_->setWidget(render_body());
    delete old;
    body_->verticalScrollBar()->setValue(scroll);
    if (!focus_id.isEmpty())
        if (auto* w = findChild<QWidget*>(focus_id); w && w->isEnabled()) w->setFocus();
    if (auto* bar = findChild<QLabel*>("settings-title")) bar->setText(q(l10n::shell().settings));
}

void SettingsWindow::render_nav() {
    auto* v = static_cast<QVBoxLayout*>(nav_->layout());
    // Renders run from the event loop, never from inside one of these widgets' own signals.
    while (QLayoutItem* it = v->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    nav_->setFixedWidth(narrow_ ? 52 : 200);
    v->setContentsMargins(narrow_ ? 8 : 10, 10, narrow_ ? 8 : 10, 10);
    v->setSpacing(2);
    QPalette pal = nav_->palette();
    pal.setColor(QPalette::Window, ui::theme_color("sidebar.background"));
    nav_->setPalette(pal);
    for (const SettingsPage& p : pages()) {
        const bool selected =
            p.kind == page_.kind && (p.kind != PageKind::App || p.key == page_.key);
        auto* e =
            new NavEntry("settings-" + q(page_key(p)), icon_of(p), title_of(p), selected, narrow_);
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

    std::vector<QWidget*> cards = host->render_extra_settings_page(page_key(page_), content);
    std::vector<QWidget*> groups;
    switch (page_.kind) {
        case PageKind::General:
            general_page(groups, prefs, std::move(cards));
            break;
        case PageKind::Appearance:
            appearance_page(groups, prefs, std::move(cards));
            break;
        case PageKind::App:
            groups.push_back(card_list(cards));
            break;
        case PageKind::AiConnect:
            for (QWidget* c : cards) c->deleteLater();
            ai_page(groups);
            break;
        case PageKind::Models:
            for (QWidget* c : cards) c->deleteLater();
            models_page(groups);
            break;
        case PageKind::About:
            for (QWidget* c : cards) c->deleteLater();
            groups.push_back(about_page(prefs));
            break;
    }
    for (QWidget* g : groups) column->addWidget(g);
    column->addStretch(1);
    return content;
}

void SettingsWindow::general_page(std::vector<QWidget*>& groups, const shell::Preferences& p,
                                  std::vector<QWidget*> host_cards) {
    const auto& s = l10n::shell();
    const auto& t = l10n::settings_texts();
    auto host = shell::qt::shell_host();
    shell::qt::DocumentHost* dh = host->document_host();
    const auto& sp = p.shell_fields;
    const int detected = shell::qt::preference_effects().detect_system_language
                             ? shell::qt::preference_effects().detect_system_language()
                             : 0;
    std::vector<QWidget*> first;
    first.push_back(
        settings_card(q(s.language), q(s.changes_apply_at_once),
                      choice_control("language", language_choice(sp, detected), [](auto v) {
                          write_preferences([v](auto& r) { set_language(r.shell_fields, v); });
                      })));
    if (dh) {
        first.push_back(settings_card(
            q(s.when_app_starts), {}, choice_control("on-launch", launch_choice(sp), [](auto v) {
                write_preferences([v](auto& r) { set_on_launch(r.shell_fields, v); });
            })));
        auto* box = new QWidget;
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(choice_control("recent-limit", recent_limit_choice(sp), [](auto v) {
            write_preferences([v](auto& r) { set_recent_limit(r.shell_fields, v); });
        }));
        auto* clear = button("clear-recent-list", ButtonVariant::Secondary, q(s.clear), [this] {
            shell::qt::shell_host()->clear_recent_files();
            schedule_render();
        });
        set_disabled(clear, !host->has_recent_files());
        h->addWidget(clear);
        first.push_back(settings_card(q(s.recent_documents), q(s.recent_documents_hint), box));
    }
    for (QWidget* c : host_cards) first.push_back(c);
    groups.push_back(card_list(first));

    if (!dh) return;
    auto* mode = new ui::components::SegmentedControl("setting-mode");
    mode->set_options({{[] { return q(l10n::settings_texts().simple); }, std::nullopt, {}},
                       {[] { return q(l10n::settings_texts().advanced); }, std::nullopt, {}}});
    mode->set_selected(sp.advanced ? 1 : 0);
    mode->set_on_change([](std::size_t i) {
        write_preferences([i](auto& r) { r.shell_fields.advanced = i == 1; });
    });
    auto* tour = button("replay-tour", ButtonVariant::Secondary, q(t.show_tour), [] {
        write_preferences([](auto& r) { r.shell_fields.welcomed = false; });
    });
    groups.push_back(
        card_list({settings_card(q(t.start_in), q(t.start_in_hint), mode),
                   settings_card(q(t.show_guide), {},
                                 preference_switch("show-guides", sp.show_guides,
                                                   [](bool on) {
                                                       write_preferences([on](auto& r) {
                                                           r.shell_fields.show_guides = on;
                                                       });
                                                   })),
                   settings_card(q(t.replay_tour), q(t.replay_tour_hint), tour)}));
}

void SettingsWindow::appearance_page(std::vector<QWidget*>& groups, const shell::Preferences& p,
                                     std::vector<QWidget*> host_cards) {
    const auto& s = l10n::shell();
    const auto& t = l10n::settings_texts();
    auto* selector = new SchemeSelector;
    selector->setObjectName("colour-scheme");
    const int current = int(p.shell_fields.appearance);
    const std::pair<const char*, l10n::Text> options[] = {
        {"icons/monitor.svg", s.system}, {"icons/sun.svg", s.light}, {"icons/moon.svg", s.dark}};
    for (int i = 0; i < 3; ++i) {
        auto* o = new AppearanceOption(i, options[i].first, q(options[i].second), i == current);
        QObject::connect(o, &QAbstractButton::clicked, o, [i] {
            write_preferences(
                [i](auto& r) { r.shell_fields.appearance = shell::AppearanceMode(i); });
        });
        selector->layout()->addWidget(o);
    }
    std::vector<QWidget*> rows{settings_card(q(s.colour_scheme), {}, selector)};
    if (shell::qt::shell_host()->document_host())
        rows.push_back(settings_card(
            q(t.reduce_motion), q(t.reduce_motion_hint),
            preference_switch("reduce-motion", p.shell_fields.reduce_motion, [](bool on) {
                write_preferences([on](auto& r) { r.shell_fields.reduce_motion = on; });
            })));
    for (QWidget* c : host_cards) rows.push_back(c);
    groups.push_back(card_list(rows));
}

// Until the assistants' files can be read: the program's entry for the copied settings only.
class EntryOnlyConfigs final : public shell::ai::ClientConfigs {
  public:
    std::optional<shell::ai::ServerEntry> server_entry() override {
        auto exe = shell::ai::running_program_path();
        if (!exe) return std::nullopt;
        return shell::ai::ServerEntry{
            shell::app_is_set() ? std::string(shell::app().short_name) : "orvane-corvel", *exe};
    }
    bool reads_assistants() const override { return false; }
    shell::ai::ClientState detect(shell::ai::AssistantClient,
                                  const shell::ai::ServerEntry&) override {
        return shell::ai::ClientState::Unreadable;
    }
    common::Status<std::string> set_up(shell::ai::AssistantClient,
                                       const shell::ai::ServerEntry&) override {
        return common::err(std::string("assistant settings are not readable here"));
    }
    common::Status<std::string> remove(shell::ai::AssistantClient,
                                       const shell::ai::ServerEntry&) override {
        return common::err(std::string("assistant settings are not readable here"));
    }
};

shell::ai::PageContext page_context(shell::ai::Session& s) {
    static EntryOnlyConfigs none;
    auto& svc = settings_services();
    shell::ai::ClientConfigs* c = svc.ai_configs ? svc.ai_configs() : nullptr;
    shell::ai::PageContext ctx{
        s,
        c ? *c : none,
        [] { return shell::ai::Clock::now(); },
        app_name(),
        svc.temporary_place ? svc.temporary_place : std::function<bool()>([] { return false; }),
        [](const std::string& w) { shell::log_warn("shell::ai::page", w); }};
    return ctx;
}

void SettingsWindow::ai_page(std::vector<QWidget*>& groups) {
    auto session = shell::ai::current_session();
    if (!session) return;
    const auto& t = l10n::settings_texts();
    const std::string app = app_name();
    auto fill_app = [&](l10n::Text text) {
        return q(l10n::fill_placeholders(text, {{"app", app}}));
    };
    std::weak_ptr<shell::ai::Session> weak = session;

    std::vector<QWidget*> first;
    first.push_back(settings_note(fill_app(t.ai_intro)));
    first.push_back(
        settings_card(q(t.ai_on_for_session), fill_app(t.ai_on_for_session_hint),
                      preference_switch("ai-connect-session", session->on(), [weak](bool on) {
                          // After the click has finished: the page is rebuilt.
                          QTimer::singleShot(0, qApp, [weak, on] {
                              if (auto s = weak.lock()) s->set_on(on);
                          });
                      })));
    auto* status = settings_card(q(shell::ai::session_status_text(*session, app)), {}, nullptr);
    status->setObjectName("ai-status");
    first.push_back(status);
    if (session->on() && session->allowed_for_session())
        first.push_back(settings_card(
            q(t.ai_allowed_for_session), {},
            button("ai-ask-again", ButtonVariant::Secondary, q(t.ai_ask_every_time), [weak] {
                if (auto s = weak.lock()) shell::ai::ask_every_time(*s);
            })));
    groups.push_back(card_list(first));

    auto ctx = page_context(*session);
    const bool temporary = ctx.temporary_place();
    std::vector<QWidget*> second;
    second.push_back(
        settings_card(q(t.ai_assistants_title), fill_app(t.ai_assistants_hint), nullptr));
    if (temporary) second.push_back(settings_note(fill_app(t.ai_temporary_place)));
    for (const shell::ai::ClientRow& row : shell::ai::ai_client_rows(ctx)) {
        auto* box = new QWidget;
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        for (const auto& b : shell::ai::client_buttons(row.state, temporary)) {
            const QString id = "ai-setup-" + q(shell::ai::client_id(row.client)) + "-" +
                               (b.install ? "true" : "false");
            const auto client = row.client;
            const bool install = b.install;
            h->addWidget(button(id, install ? ButtonVariant::Primary : ButtonVariant::Secondary,
                                q(b.label), [weak, client, install] {
                                    if (auto s = weak.lock()) {
                                        auto c = page_context(*s);
                                        shell::ai::run_ai_setup_action(c, client, install);
                                    }
                                }));
        }
        second.push_back(settings_card(q(shell::ai::client_name(row.client)),
                                       q(shell::ai::client_state_text(row.state, app)), box));
    }
    if (const auto& notice = session->page_notice()) {
        auto* n = settings_note(q(*notice));
        n->setObjectName("ai-notice");
        second.push_back(n);
    }
    groups.push_back(card_list(second));

    groups.push_back(card_list({settings_card(
        q(t.ai_other_assistants), q(t.ai_other_assistants_hint),
        button(
            "ai-copy-settings", ButtonVariant::Secondary, q(t.ai_copy_settings),
            [weak] {
                if (auto s = weak.lock()) {
                    auto c = page_context(*s);
                    shell::ai::copy_ai_settings(c, [](const std::string& text) {
                        QApplication::clipboard()->setText(QString::fromStdString(text));
                    });
                }
            },
            "icons/copy.svg"))}));
}

void SettingsWindow::models_page(std::vector<QWidget*>& groups) {
    if (!store_) return;
    const auto& t = l10n::settings_texts();
    std::vector<QWidget*> rows;
    ModelStoreView* store = store_;
    for (const ModelRow& r : model_rows(*store)) {
        QWidget* control = nullptr;
        const std::string id = r.id;
        switch (r.state) {
            case ModelRowState::Downloading:
                control =
                    button("model-cancel-" + q(id), ButtonVariant::Secondary,
                           q(l10n::base().cancel), [store, id] { store->cancel_download(id); });
                break;
            case ModelRowState::NotDownloaded:
                control =
                    button("model-download-" + q(id), ButtonVariant::Primary,
                           q(l10n::shell().download), [store, id] { store->start_download(id); });
                break;
            case ModelRowState::Downloaded:
                control = button("model-delete-" + q(id), ButtonVariant::Secondary,
                                 q(t.model_delete), [store, id] { store->delete_model(id); });
                set_disabled(control, !r.delete_enabled);
                break;
            case ModelRowState::NotAvailable:
                break;
        }
        rows.push_back(settings_card(q(r.title), q(r.description), control));
    }
    groups.push_back(card_list(rows));
}

void open_logs_folder() {
    auto dir = shell::logs_dir();
    if (!dir) return;
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    auto& svc = settings_services();
    const std::string url =
        QUrl::fromLocalFile(QString::fromStdString(dir->string())).toString().toStdString();
    if (svc.open_url) svc.open_url(url);
}

QWidget* SettingsWindow::about_page(const shell::Preferences& p) {
    const auto& s = l10n::shell();
    const auto& t = l10n::settings_texts();
    auto& svc = settings_services();
    auto* col = new QWidget;
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);

    auto* header = new QWidget;
    auto* hh = new QHBoxLayout(header);
    hh->setContentsMargins(0, 0, 0, 0);
    hh->setSpacing(16);
    auto* mark = new ui::logo::BrandLogo(56);
    mark->setObjectName("about-logo");
    hh->addWidget(mark);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new QLabel(q(app_name()));
    QFont nf = name->font();
    nf.setPixelSize(16);
    nf.setWeight(QFont::DemiBold);
    name->setFont(nf);
    auto* version =
        new QLabel(q(l10n::fill_placeholders(s.version, {{"version", common::program_version}})));
    version->setObjectName("about-version");
    QPalette vp = version->palette();
    vp.setColor(QPalette::WindowText, ui::theme_color("muted.foreground"));
    version->setPalette(vp);
    names->addWidget(name);
    names->addWidget(version);
    hh->addLayout(names, 1);
    v->addWidget(header);

    const std::string address = svc.support_address;
    std::vector<QWidget*> support;
    support.push_back(settings_card(q(s.support), q(address),
                                    button(
                                        "write-support", ButtonVariant::Secondary, q(s.write_to_us),
                                        [address] {
                                            auto& sv = settings_services();
                                            if (sv.open_url) sv.open_url("mailto:" + address);
                                        },
                                        "icons/mail.svg")));
    const bool offered =
        svc.update_check_offered ? svc.update_check_offered() : shell::update::update_key_usable();
    if (offered) {
        auto updates = updates_.lock();
        const bool checking = updates && updates->is_checking();
        auto* box = new QWidget;
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        QPointer<QWidget> self(this);
        auto* check = button("check-updates", ButtonVariant::Secondary,
                             q(checking ? s.checking : s.check_now), [self] {
                                 namespace sc = shell::keymap::shell_commands;
                                 shell::qt::CommandDispatcher::instance().dispatch(
                                     shell::keymap::command(sc::CheckForUpdates), self.data());
                             });
        set_disabled(check, checking);
        h->addWidget(check);
        h->addWidget(
            preference_switch("check-updates-auto", p.shell_fields.check_updates, [](bool on) {
                write_preferences([on](auto& r) { r.shell_fields.check_updates = on; });
            }));
        support.push_back(
            settings_card(q(s.check_automatically), q(s.check_automatically_hint), box));
    }
    support.push_back(settings_card(q(s.log_files), q(s.log_files_hint),
                                    button(
                                        "open-logs", ButtonVariant::Secondary, q(s.open_folder),
                                        [] { open_logs_folder(); }, "icons/folder-open.svg")));
    v->addWidget(card_list(support));

    if (store_) {
        ModelStoreView* store = store_;
        auto acks = acknowledgements(store->models_in_use(), [store](std::string_view id) {
            return store->display_title(id).first;
        });
        if (!acks.empty()) {
            auto* heading = new QLabel(q(t.acknowledgements));
            QFont f = heading->font();
            f.setPixelSize(13);
            f.setWeight(QFont::Medium);
            heading->setFont(f);
            v->addWidget(heading);
            std::vector<QWidget*> rows;
            for (const auto& a : acks) {
                auto* link =
                    new ui::widgets::IconButton("ack-" + q(a.model_id), "icons/external-link.svg");
                link->setCursor(Qt::PointingHandCursor);
                const std::string url = a.address;
                link->set_on_click([url] {
                    auto& sv = settings_services();
                    if (sv.open_url) sv.open_url(url);
                });
                rows.push_back(settings_card(q(a.title), q(a.description), link));
            }
            v->addWidget(card_list(rows));
        }
    }
    return col;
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
    if (!s.open_url) s.open_url = settings_services().open_url;
    settings_services() = std::move(s);
}

QWidget* make_settings_title_bar(QWidget* window) {
    auto* bar = new QWidget(window);
    bar->setObjectName("settings-title-bar");
    bar->setFixedHeight(40);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, ui::theme_color("title_bar.background"));
    bar->setPalette(pal);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(16, 0, 16, 0);
    auto* label = new QLabel(q(l10n::shell().settings), bar);
    label->setObjectName("settings-title");
    QFont f = label->font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    h->addWidget(label);
    h->addStretch(1);
    return bar;
}

void open_settings_window() {
    static bool preferences_followed = false;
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
    auto* w = new SettingsWindow;
    QSize size(760, 540);
    QRect place(QPoint(0, 0), size);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        size = size.boundedTo(avail.size());
        place = QRect(QPoint(0, 0), size);
        place.moveCenter(avail.center());
    }
    w->setGeometry(place);
    window_slot() = w;
    w->show();
    w->raise();
    w->activateWindow();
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
