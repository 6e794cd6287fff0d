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
#include "l10n/shell_texts.h"
#include "shell/app_record.h"
#include "shell/home/guides.h"
#include "shell/home/home.h"
#include "shell/keymap/keymap.h"
#include "shell/log.h"
#include "shell/qt/commands.h"
#include "shell/qt/hosts.h"
#include "ui/components/appearance.h"
#include "ui/components/assets.h"
#include "ui/components/button.h"
#include "ui/components/section.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/toast_view.h"
#include "ui/components/tooltip.h"
#include "ui/core/text_format.h"

namespace shell::home::qt {
namespace {

constexpr std::string_view start_context = "StartScreen";
constexpr std::string_view focus_search_command = "home::FocusSearch";
constexpr std::string_view open_files_command = "home::OpenFiles";
constexpr std::string_view escape_command = "home::Escape";
constexpr const char* version_text = "1.2.1";

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QColor pal(int role) {
    return ui::to_qcolor(ui::current_ui_palette()[role]);
}

shell::qt::DocumentHost* host() {
    return shell::qt::shell_host()->document_host();
}

// The checks and the preview loads run on small pools of their own, so a hung network mount
// ties up two threads here and never the program's worker pool.
QThreadPool& check_pool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

QThreadPool& preview_pool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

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

QImage to_qimage(const SharedPreview& p) {
    if (!p || p->width == 0 || p->height == 0) return {};
    QImage img(p->rgba.data(), int(p->width), int(p->height), int(p->width) * 4,
               QImage::Format_RGBA8888);
    return img.copy();  // owns its pixels from here on
}

// Reveals a file in the desktop's file manager, selected; else opens its folder.
void show_in_folder(const std::string& path) {
    if (path.empty()) return;
    const QUrl url = QUrl::fromLocalFile(qs(path));
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                    QStringLiteral("/org/freedesktop/FileManager1"),
                                                    QStringLiteral("org.freedesktop.FileManager1"),
                                                    QStringLiteral("ShowItems"));
    m << QStringList{url.toString()} << QString();
    if (QDBusConnection::sessionBus().isConnected() && QDBusConnection::sessionBus().send(m)) {
        return;
    }
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(qs(std::filesystem::path(path).parent_path().string())));
}

bool activation_key(const QKeyEvent* e) {
    const bool key =
        e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
    return key && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// One focusable card, row or navigation item, painted by hand from the palette.
class Card : public QAbstractButton {
  public:
    enum class Kind { task, preset, recent, sample, hit, nav, row };

    Card(Kind kind, const QString& id, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
        setObjectName(id);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }

    QString title, description, third;
    QString icon;
    QColor tile;
    QImage picture;
    QString placeholder_icon;
    int badge = -1;
    bool selected = false;
    int fixed_height = 0;

    QSize sizeHint() const override { return {160, fixed_height ? fixed_height : 44}; }
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (activation_key(e)) {
            e->accept();
            click();
            return;
        }
        e->ignore();
    }
    void keyReleaseEvent(QKeyEvent* e) override { e->ignore(); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        const bool hover = underMouse();
        const qreal dpr = devicePixelRatioF();
        auto rounded = [&](const QRectF& box, qreal radius, const QColor& fill,
                           const QColor& border = QColor()) {
            QPainterPath path;
            path.addRoundedRect(box, radius, radius);
            if (fill.isValid()) p.fillPath(path, fill);
            if (border.isValid()) {
                p.setPen(QPen(border, 1));
                p.drawPath(path);
                p.setPen(Qt::NoPen);
            }
        };
        auto text = [&](const QRectF& box, const QString& s, const ui::TypeStyle& style, int role,
                        int flags) {
            p.setFont(ui::ui_font(style));
            p.setPen(pal(role));
            QString shown = s;
            if (!(flags & Qt::TextWordWrap)) {
                shown = p.fontMetrics().elidedText(s, Qt::ElideRight, int(box.width()));
            }
            p.drawText(box, flags, shown);
        };
        auto draw_icon = [&](const QString& path, const QColor& c, int size, QPointF centre) {
            QPixmap px = ui::icon_pixmap(path, c, size, dpr);
            if (!px.isNull())
                p.drawPixmap(QPointF(centre.x() - size / 2.0, centre.y() - size / 2.0), px);
        };
        const int radius = kind_ == Kind::task     ? 16
                           : kind_ == Kind::preset ? 12
                           : kind_ == Kind::sample ? 12
                                                   : 6;
        switch (kind_) {
            case Kind::task: {
                if (!ui::theme_is_dark()) {
                    rounded(r.translated(0, hover ? 2 : 1), radius,
                            QColor(0, 0, 0, hover ? 24 : 14));
                }
                rounded(r, radius, pal(ui::pal::raised_surface),
                        ui::theme_is_dark() ? QColor(255, 255, 255, hover ? 20 : 15)
                                            : QColor(0, 0, 0, hover ? 15 : 13));
                const QRectF t(r.left() + 14, r.top() + 14, 48, 48);
                rounded(t, 12, tile);
                draw_icon(icon, pal(ui::pal::white), 24, t.center());
                const QRectF tr(r.left() + 14, t.bottom() + 12, r.width() - 28, 40);
                text(tr, title, ui::type_styles::section, ui::pal::primary_text,
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop);
                p.setFont(ui::ui_font(ui::type_styles::section));
                const int title_h =
                    p.fontMetrics().boundingRect(tr.toRect(), Qt::TextWordWrap, title).height();
                text(QRectF(tr.left(), tr.top() + title_h + 2, tr.width(),
                            r.bottom() - tr.top() - title_h),
                     description, ui::type_styles::small, ui::pal::secondary_text,
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop);
                break;
            }
            case Kind::preset: {
                rounded(r, radius,
                        isDown() ? pal(ui::pal::pressed_overlay)
                        : hover  ? pal(ui::pal::hover_overlay)
                                 : QColor(),
                        pal(ui::pal::divider));
                const QRectF t(r.left() + 12, r.center().y() - 16, 32, 32);
                rounded(t, 8, pal(ui::pal::sunken_fill));
                draw_icon(icon, pal(ui::pal::secondary_text), 16, t.center());
                const qreal x = t.right() + 10;
                text(QRectF(x, r.center().y() - 18, r.right() - 12 - x, 18), title,
                     ui::type_styles::title, ui::pal::primary_text,
                     Qt::AlignLeft | Qt::AlignVCenter);
                text(QRectF(x, r.center().y(), r.right() - 12 - x, 16), description,
                     ui::type_styles::small, ui::pal::secondary_text,
                     Qt::AlignLeft | Qt::AlignVCenter);
                break;
            }
            case Kind::recent:
            case Kind::sample: {
                const qreal ph = kind_ == Kind::recent ? r.height() - 8 - 18 - 18
                                                       : r.height() - 8 - 19 - 16 - 16 - 8;
                const QRectF pr(r.left(), r.top(), r.width(), ph);
                if (!ui::theme_is_dark())
                    rounded(pr.translated(0, hover ? 2 : 1), 8, QColor(0, 0, 0, 14));
                QPainterPath clip;
                clip.addRoundedRect(pr, kind_ == Kind::recent ? 8 : 12,
                                    kind_ == Kind::recent ? 8 : 12);
                p.fillPath(clip, pal(ui::pal::sunken_fill));
                if (!picture.isNull()) {
                    p.save();
                    p.setClipPath(clip);
                    const QSizeF s =
                        QSizeF(picture.size()).scaled(pr.size(), Qt::KeepAspectRatioByExpanding);
                    p.drawImage(QRectF(pr.center().x() - s.width() / 2,
                                       pr.center().y() - s.height() / 2, s.width(), s.height()),
                                picture);
                    p.restore();
                } else if (kind_ == Kind::sample) {
                    const QRectF t(pr.center().x() - 24, pr.center().y() - 24, 48, 48);
                    rounded(t, 12, tile);
                    draw_icon(QStringLiteral("icons/package.svg"), pal(ui::pal::white), 24,
                              t.center());
                } else {
                    draw_icon(placeholder_icon, pal(ui::pal::tertiary_text), 28, pr.center());
                }
                qreal y = pr.bottom() + 8;
                const bool recent = kind_ == Kind::recent;
                text(QRectF(r.left() + 2, y, r.width() - 4, recent ? 18 : 19), title,
                     recent ? ui::type_styles::body_medium : ui::type_styles::section,
                     ui::pal::primary_text, Qt::AlignLeft | Qt::AlignVCenter);
                y += recent ? 18 : 19;
                text(QRectF(r.left() + 2, y, r.width() - 4, 16), description,
                     ui::type_styles::small, ui::pal::secondary_text,
                     Qt::AlignLeft | Qt::AlignVCenter);
                if (!recent) {
                    text(QRectF(r.left() + 2, y + 16, r.width() - 4, 16), third,
                         ui::type_styles::small, ui::pal::secondary_text,
                         Qt::AlignLeft | Qt::AlignVCenter);
                }
                break;
            }
            case Kind::hit: {
                if (hover) rounded(r, radius, pal(ui::pal::hover_overlay));
                draw_icon(icon, pal(ui::pal::secondary_text), 16,
                          QPointF(r.left() + 16, r.center().y()));
                const qreal x = r.left() + 34;
                text(QRectF(x, r.center().y() - 18, r.right() - 8 - x, 18), title,
                     ui::type_styles::title, ui::pal::primary_text,
                     Qt::AlignLeft | Qt::AlignVCenter);
                text(QRectF(x, r.center().y(), r.right() - 8 - x, 16), description,
                     ui::type_styles::small, ui::pal::secondary_text,
                     Qt::AlignLeft | Qt::AlignVCenter);
                break;
            }
            case Kind::nav:
            case Kind::row: {
                if (selected) {
                    rounded(r, radius, pal(ui::pal::raised_surface),
                            ui::theme_is_dark() ? QColor(255, 255, 255, 15) : QColor(0, 0, 0, 13));
                } else if (hover) {
                    rounded(r, radius, pal(ui::pal::hover_overlay));
                }
                draw_icon(icon, selected ? pal(ui::pal::accent_text) : pal(ui::pal::secondary_text),
                          16, QPointF(r.left() + 16, r.center().y()));
                qreal right = r.right() - 8;
                if (badge >= 0) {
                    p.setFont(ui::ui_font(ui::type_styles::small_heading));
                    const QString n = QString::number(badge);
                    const qreal bw = p.fontMetrics().horizontalAdvance(n) + 14;
                    const QRectF b(right - bw, r.center().y() - 10, bw, 20);
                    rounded(b, 10, pal(ui::pal::sunken_fill));
                    text(b, n, ui::type_styles::small_heading, ui::pal::secondary_text,
                         Qt::AlignCenter);
                    right = b.left() - 6;
                }
                text(QRectF(r.left() + 34, r.top(), right - r.left() - 34, r.height()), title,
                     selected ? ui::type_styles::title : ui::type_styles::body_medium,
                     ui::pal::primary_text, Qt::AlignLeft | Qt::AlignVCenter);
                break;
            }
        }
        if (hasFocus()) {
            QPainterPath ring;
            ring.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 2,
                                radius + 2);
            p.setPen(QPen(pal(ui::pal::focus_ring), 2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(ring);
        }
    }

  private:
    Kind kind_;
};

QLabel* label(QWidget* parent, const QString& text, const ui::TypeStyle& style, int role,
              const char* id = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setFont(ui::ui_font(style));
    QPalette pl = l->palette();
    pl.setColor(QPalette::WindowText, pal(role));
    l->setPalette(pl);
    if (id) l->setObjectName(QString::fromLatin1(id));
    return l;
}

// A heading with an optional element at its right.
QWidget* heading_row(QWidget* parent, const QString& text, QWidget* trailing = nullptr) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 28, 0, 12);
    h->addWidget(label(row, text, ui::type_styles::heading, ui::pal::primary_text));
    h->addStretch(1);
    if (trailing) {
        trailing->setParent(row);
        h->addWidget(trailing);
    }
    return row;
}

QGridLayout* grid(QWidget* box, int columns, int gap) {
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(gap);
    g->setVerticalSpacing(gap);
    for (int c = 0; c < columns; ++c) g->setColumnStretch(c, 1);
    return g;
}

}  // namespace

StartScreen::StartScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("start-screen"));
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    shell::qt::set_key_context(this, start_context.data());
    install_start_keys();
    auto& d = shell::qt::CommandDispatcher::instance();
    d.on_widget(this, focus_search_command, [this](const keymap::Command&) { focus_search(); });
    d.on_widget(this, open_files_command, [this](const keymap::Command&) { open_files_prompt(); });
    d.on_widget(this, escape_command, [this](const keymap::Command&) { escape(); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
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
    main_->setWidgetResizable(true);
    main_->setFrameShape(QFrame::NoFrame);
    main_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    search_->setFixedWidth(340);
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
    refresh();
}

StartScreen::~StartScreen() = default;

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
        label(head, qs(ui::fill_placeholders(l10n::home().version, {{"version", version_text}})),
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
}

void StartScreen::set_tab(std::uint8_t tab) {
    {
        QSignalBlocker block(search_);
        search_->clear();
    }
    if (tab != tab_) main_->verticalScrollBar()->setValue(0);
    tab_ = tab;
    refresh();
}

void StartScreen::rebuild_body() {
    // The focused control is found again by its id after the rebuild.
    QString focused;
    if (QWidget* f = QApplication::focusWidget(); f && body_ && body_->isAncestorOf(f)) {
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
    for (const std::string& p : checks_.sweep(RecentFileChecks::Clock::now())) start_check(p);

    const std::string query = trimmed_query(search_->text().toStdString());
    const float w = content_width(measured_width_);
    QWidget* content = header_->parentWidget();

    // The page header: the Home title and the search on Home and while searching.
    delete header_->layout();
    for (QWidget* child : header_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != search_) child->deleteLater();
    }
    auto* hl = new QHBoxLayout(header_);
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
                             : ui::fill_placeholders(l10n::home().home_subtitle, {{"app", app}}));
    } else if (tab_ == 1) {
        title = qs(l10n::home().templates_title);
        subtitle = qs(l10n::home().templates_subtitle);
    } else if (tab_ == 2) {
        title = qs(l10n::home().samples_title);
        subtitle = qs(l10n::home().samples_subtitle);
    } else {
        title = qs(ui::fill_placeholders(l10n::home().learn_title, {{"app", app}}));
        subtitle = qs(l10n::home().learn_subtitle);
    }
    titles->addWidget(
        label(header_, title,
              tab_ == 0 || !query.empty() ? ui::type_styles::largest : ui::type_styles::larger,
              ui::pal::primary_text, "start-title"));
    auto* sub = label(header_, subtitle, ui::type_styles::reading, ui::pal::secondary_text,
                      "start-subtitle");
    sub->setWordWrap(true);
    titles->addWidget(sub);
    hl->addLayout(titles, 1);
    const bool any_sizes = !h || !h->new_picture_presets().empty() || !h->templates().empty();
    search_->setPlaceholderText(
        qs(any_sizes ? l10n::home().search_everything : l10n::home().search_tasks_and_files));
    search_->setVisible(home_header);
    search_->setFont(ui::ui_font(ui::type_styles::body));
    search_->setFixedHeight(32);
    search_->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 6px; background: %2; "
                       "color: %3; padding: 0 10px 0 4px; }")
            .arg(ui::theme_color(QStringLiteral("input.border")).name(),
                 ui::theme_color(QStringLiteral("background")).name(),
                 pal(ui::pal::primary_text).name()));
    if (search_->actions().isEmpty()) {
        search_->addAction(
            QIcon(ui::icon_pixmap(QStringLiteral("icons/search.svg"), pal(ui::pal::secondary_text),
                                  16, devicePixelRatioF())),
            QLineEdit::LeadingPosition);
    }
    search_->setToolTip(qs(ui::format_keystroke("ctrl-k")));
    hl->addWidget(search_, 0, Qt::AlignBottom);

    if (!query.empty()) {
        body_ = build_search(content, query);
    } else if (tab_ == 1) {
        body_ = build_templates(content, w);
    } else if (tab_ == 2) {
        body_ = build_samples(content, w);
    } else {
        body_ = build_home(content);
    }
    content_layout_->insertWidget(1, body_);
    body_->show();
    // Tab goes from the search field into the page, first card first.
    for (Card* c : body_->findChildren<Card*>()) {
        QWidget::setTabOrder(search_, c);
        break;
    }
    if (!focused.isEmpty()) {
        if (auto* again = body_->findChild<QWidget*>(focused))
            again->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* StartScreen::build_home(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("start-home"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    shell::qt::DocumentHost* h = host();
    if (!h) return box;
    const float w = content_width(measured_width_);

    // Tasks.
    std::vector<shell::qt::StartEntry> tasks = h->task_cards();
    if (!tasks.empty()) {
        ui::components::Button* see_all = nullptr;
        if (tasks.size() > 8) {
            see_all = new ui::components::Button(QStringLiteral("see-all"),
                                                 ui::components::ButtonVariant::Ghost,
                                                 ui::components::ButtonSize::Small);
            const bool expanded = tasks_expanded_;
            see_all->set_label([expanded] {
                return qs(expanded ? l10n::home().show_fewer : l10n::home().see_all);
            });
            see_all->set_on_click([this] {
                tasks_expanded_ = !tasks_expanded_;
                schedule_refresh();
            });
        }
        v->addWidget(heading_row(box, qs(l10n::home().start_with_task), see_all));
        auto* cards = new QWidget(box);
        cards->setObjectName(QStringLiteral("start-tasks"));
        cards->setProperty("tour_anchor", QStringLiteral("start-tasks"));
        const int cols = recent_columns(w);
        QGridLayout* g = grid(cards, cols, 12);
        const std::size_t n =
            tasks_expanded_ ? tasks.size() : std::min<std::size_t>(tasks.size(), 8);
        const QColor tile{QRgb(h->accent_color())};
        for (std::size_t i = 0; i < n; ++i) {
            const shell::qt::StartEntry& t = tasks[i];
            if (t.entry.icon.empty()) break;
            auto* c = new Card(Card::Kind::task, qs("task-" + t.entry.key), cards);
            c->title = qs(t.entry.title);
            c->description = qs(t.entry.description);
            c->icon = qs(t.entry.icon);
            c->tile = tile;
            c->fixed_height = 150;
            const std::string composed =
                t.entry.description + " " + std::string(l10n::home().opens_guide);
            c->setAccessibleName(c->title);
            c->setAccessibleDescription(qs(composed));
            ui::components::set_tip(c, [title = t.entry.title, composed] {
                return ui::Tip{title, composed, std::nullopt, std::nullopt};
            });
            shell::qt::HostAction action = t.action;
            connect(c, &QAbstractButton::clicked, this, [this, action] {
                if (action) action(window());
            });
            g->addWidget(c, int(i) / cols, int(i) % cols);
        }
        v->addWidget(cards);
    }

    // New pictures.
    std::vector<shell::qt::StartEntry> presets = h->new_picture_presets();
    std::optional<shell::qt::HostAction> custom = h->new_picture_action();
    if (!presets.empty() || custom) {
        if (custom) {
            shell::qt::StartEntry e;
            e.entry = {"custom", std::string(l10n::home().custom),
                       h->custom_size_detail().value_or(std::string(l10n::home().any_size)), "",
                       "icons/plus.svg"};
            e.action = *custom;
            presets.push_back(std::move(e));
        }
        v->addWidget(heading_row(box, qs(l10n::home().new_heading)));
        auto* cards = new QWidget(box);
        cards->setObjectName(QStringLiteral("start-new"));
        cards->setProperty("tour_anchor", QStringLiteral("start-new"));
        const int cols = new_row_columns(w);
        QGridLayout* g = grid(cards, cols, 12);
        for (std::size_t i = 0; i < presets.size(); ++i) {
            const shell::qt::StartEntry& p = presets[i];
            auto* c = new Card(Card::Kind::preset, qs("preset-" + p.entry.key), cards);
            c->title = qs(p.entry.title);
            c->description = qs(p.entry.description);
            c->icon = qs(p.entry.icon);
            c->fixed_height = 60;
            c->setAccessibleName(c->title);
            c->setAccessibleDescription(c->description);
            shell::qt::HostAction action = p.action;
            connect(c, &QAbstractButton::clicked, this, [this, action] {
                if (action) action(window());
            });
            g->addWidget(c, int(i) / cols, int(i) % cols);
        }
        v->addWidget(cards);
    }

    v->addWidget(build_recent(box, w));

    // Tools, when the host hands some over.
    std::vector<shell::qt::ToolGroup> groups = h->tool_groups();
    if (!groups.empty()) {
        v->addWidget(heading_row(box, qs(l10n::shell().tools)));
        for (const shell::qt::ToolGroup& group : groups) {
            v->addWidget(label(box, qs(group.heading), ui::type_styles::small_heading,
                               ui::pal::secondary_text));
            auto* cards = new QWidget(box);
            const int cols = tool_columns(w);
            QGridLayout* g = grid(cards, cols, 12);
            for (std::size_t i = 0; i < group.tools.size(); ++i) {
                const shell::qt::StartEntry& t = group.tools[i];
                if (t.entry.icon.empty()) break;
                auto* c = new Card(Card::Kind::preset, qs("tool-" + t.entry.key), cards);
                c->title = qs(t.entry.title);
                c->description = qs(t.entry.description);
                c->icon = qs(t.entry.icon);
                c->fixed_height = 60;
                shell::qt::HostAction action = t.action;
                connect(c, &QAbstractButton::clicked, this, [this, action] {
                    if (action) action(window());
                });
                g->addWidget(c, int(i) / cols, int(i) % cols);
            }
            v->addWidget(cards);
        }
    }
    return box;
}

QWidget* StartScreen::build_recent(QWidget* parent, float w) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("start-recent"));
    box->setProperty("tour_anchor", QStringLiteral("start-recent"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    shell::qt::DocumentHost* h = host();
    std::vector<std::string> shown;
    std::vector<RecentFileState> states;
    for (const auto& e : h->recent_files()) {
        bool start = false;
        RecentFileState s = checks_.state_of(e.path, start);
        if (start) start_check(e.path);
        if (s.kind == RecentFileState::Kind::missing) continue;
        shown.push_back(e.path);
        states.push_back(s);
    }
    const int cols = recent_columns(w);

    auto* buttons = new QWidget;
    auto* bh = new QHBoxLayout(buttons);
    bh->setContentsMargins(0, 0, 0, 0);
    bh->setSpacing(4);
    if (recent_offers_see_all(shown.size(), cols)) {
        auto* all = new ui::components::Button(QStringLiteral("recent-all"),
                                               ui::components::ButtonVariant::Ghost,
                                               ui::components::ButtonSize::Small, buttons);
        const bool expanded = recent_expanded_;
        all->set_label(
            [expanded] { return qs(expanded ? l10n::home().show_fewer : l10n::home().see_all); });
        all->set_on_click([this] {
            recent_expanded_ = !recent_expanded_;
            schedule_refresh();
        });
        bh->addWidget(all);
    }
    if (!shown.empty() && shell::qt::shell_host()->has_recent_files()) {
        auto* clear = new ui::components::Button(QStringLiteral("clear-recent"),
                                                 ui::components::ButtonVariant::Ghost,
                                                 ui::components::ButtonSize::Small, buttons);
        clear->set_label([] { return qs(l10n::shell().clear); });
        clear->set_on_click([this] {
            shell::qt::shell_host()->clear_recent_files();
            schedule_refresh();
        });
        bh->addWidget(clear);
    }
    auto* open = new ui::components::Button(QStringLiteral("open-file"),
                                            ui::components::ButtonVariant::Ghost,
                                            ui::components::ButtonSize::Small, buttons);
    open->set_label([] { return qs(l10n::home().open_files); });
    open->set_shortcut("ctrl-o");
    open->set_on_click([this] { open_files_prompt(); });
    bh->addWidget(open);
    v->addWidget(heading_row(box, qs(l10n::home().recent), buttons));

    if (shown.empty()) {
        auto* empty = new ui::components::EmptyState(QStringLiteral("recent-empty"),
                                                     QStringLiteral("icons/folder-open.svg"), box);
        empty->set_texts(
            [] { return qs(l10n::home().recent_empty_title); },
            [] {
                return qs(ui::fill_placeholders(l10n::home().recent_empty_text,
                                                {{"keys", ui::format_keystroke("ctrl-o")}}));
            });
        empty->refresh();
        // The empty state sits in a framed box where the grid would be.
        auto* frame = new QFrame(box);
        frame->setObjectName(QStringLiteral("recent-empty-box"));
        frame->setStyleSheet(QStringLiteral("#recent-empty-box { border: 1px solid %1; "
                                            "border-radius: 12px; }")
                                 .arg(pal(ui::pal::divider).name(QColor::HexArgb)));
        auto* fl = new QVBoxLayout(frame);
        fl->setContentsMargins(16, 24, 16, 24);
        empty->setParent(frame);
        fl->addWidget(empty);
        v->addWidget(frame);
        return box;
    }
    auto* cards = new QWidget(box);
    QGridLayout* g = grid(cards, cols, 16);
    const float card_w = (w - 16.0f * float(cols - 1)) / float(cols);
    const int preview_h = int(std::max(60.0f, card_w * 10.0f / 16.0f));
    const std::size_t n = recent_shown_count(shown.size(), cols, recent_expanded_);
    const std::time_t now = std::time(nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& path = shown[i];
        const RecentFileState& s = states[i];
        auto* c = new Card(Card::Kind::recent, QStringLiteral("recent%1").arg(i), cards);
        c->title = qs(file_name_of(path));
        std::optional<std::string> date;
        if (s.kind == RecentFileState::Kind::known) {
            date = recent_date_label(std::time_t(s.written.seconds), now);
        }
        c->description = qs(recent_second_line(path, date));
        c->placeholder_icon = s.kind == RecentFileState::Kind::known_no_time
                                  ? QStringLiteral("icons/lock.svg")
                                  : QStringLiteral("icons/file-image.svg");
        RecentPreviewCache::Lookup l = previews_.lookup(path, s);
        if (l.start_load) start_preview(path, l.stamp);
        c->picture = to_qimage(l.image);
        c->fixed_height = preview_h + 8 + 18 + 18 + 4;
        c->setAccessibleName(c->title);
        ui::components::set_tip(c, [name = file_name_of(path)] {
            return ui::Tip{
                name, std::string(l10n::home().open) + " (" + ui::format_keystroke("enter") + ")",
                std::nullopt, std::nullopt};
        });
        connect(c, &QAbstractButton::clicked, this, [this, path] {
            if (auto* dh = host()) dh->open_paths({path}, window());
        });
        c->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(
            c, &QWidget::customContextMenuRequested, this, [this, c, path, i](const QPoint& at) {
                auto* menu = new QMenu(c);
                menu->setObjectName(QStringLiteral("context-menu-%1").arg(i));
                menu->setAttribute(Qt::WA_DeleteOnClose);
                QPointer<StartScreen> weak(this);
                menu->addAction(qs(l10n::home().open), [weak, path] {
                    if (auto* dh = host(); dh && weak) dh->open_paths({path}, weak->window());
                });
                menu->addAction(qs(l10n::home().show_in_folder), [path] { show_in_folder(path); });
                menu->addAction(qs(l10n::home().remove_from_list), [weak, path] {
                    if (auto* dh = host()) dh->remove_recent_file(path);
                    if (weak) weak->schedule_refresh();
                });
                menu->popup(c->mapToGlobal(at));
            });
        g->addWidget(c, int(i) / cols, int(i) % cols);
    }
    v->addWidget(cards);
    return box;
}

QWidget* StartScreen::build_templates(QWidget* parent, float w) {
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 24, 0, 0);
    shell::qt::DocumentHost* h = host();
    std::vector<shell::qt::StartEntry> list =
        h ? h->templates() : std::vector<shell::qt::StartEntry>{};
    if (list.empty()) {
        auto* empty = new ui::components::EmptyState(
            QStringLiteral("templates-empty"), QStringLiteral("icons/layout-template.svg"), box);
        empty->set_texts([] { return qs(l10n::home().nav_templates); },
                         [] { return qs(l10n::home().templates_empty_text); });
        empty->refresh();
        v->addWidget(empty);
        return box;
    }
    auto* cards = new QWidget(box);
    const int cols = recent_columns(w);
    QGridLayout* g = grid(cards, cols, 12);
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto* c = new Card(Card::Kind::preset, qs("preset-" + list[i].entry.key), cards);
        c->title = qs(list[i].entry.title);
        c->description = qs(list[i].entry.description);
        c->icon = qs(list[i].entry.icon);
        c->fixed_height = 60;
        shell::qt::HostAction action = list[i].action;
        connect(c, &QAbstractButton::clicked, this, [this, action] {
            if (action) action(window());
        });
        g->addWidget(c, int(i) / cols, int(i) % cols);
    }
    v->addWidget(cards);
    return box;
}

QWidget* StartScreen::build_samples(QWidget* parent, float w) {
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 24, 0, 0);
    shell::qt::DocumentHost* h = host();
    if (!h) return box;
    auto* cards = new QWidget(box);
    const int cols = sample_columns(w);
    QGridLayout* g = grid(cards, cols, 20);
    const float card_w = (w - 20.0f * float(cols - 1)) / float(cols);
    std::vector<SamplePicture> samples = h->sample_pictures();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const SamplePicture& s = samples[i];
        auto it = sample_thumbnails_.find(s.key);
        if (it == sample_thumbnails_.end()) {
            // Decoded once per screen, within the preview limits; a failure is kept as none.
            it = sample_thumbnails_
                     .emplace(s.key,
                              decode_preview_bytes(s.thumbnail.empty() ? s.contents : s.thumbnail))
                     .first;
        }
        auto* c = new Card(Card::Kind::sample, qs("sample-" + s.key), cards);
        c->title = qs(s.title);
        c->description = qs(s.description);
        c->third = qs(s.size_text);
        c->picture = to_qimage(it->second);
        c->tile = QColor(QRgb(h->accent_color()));
        c->fixed_height = int(card_w / 1.6f) + 8 + 19 + 16 + 16 + 8;
        c->setAccessibleName(c->title);
        SamplePicture copy = s;
        connect(c, &QAbstractButton::clicked, this, [this, copy] {
            std::optional<std::filesystem::path> folder = samples_folder_path();
            if (!folder) return;
            auto made = copy_sample_to_samples_dir(copy, *folder);
            if (!made.ok()) {
                shell::log_warn("shell::home::view", "sample " + copy.key + ": " + made.error());
                ui::components::show_toast({ui::fill_placeholders(l10n::home().sample_copy_failed,
                                                                  {{"error", made.error()}}),
                                            std::nullopt, false});
                return;
            }
            if (auto* dh = host()) dh->open_paths({made->string()}, window());
        });
        g->addWidget(c, int(i) / cols, int(i) % cols);
    }
    v->addWidget(cards);
    return box;
}

QWidget* StartScreen::build_search(QWidget* parent, const std::string& query) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("search-results"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 24, 0, 0);
    v->setSpacing(2);
    shell::qt::DocumentHost* h = host();
    std::vector<shell::qt::StartEntry> tasks =
        h ? h->task_cards() : std::vector<shell::qt::StartEntry>{};
    std::vector<shell::qt::StartEntry> sizes =
        h ? h->new_picture_presets() : std::vector<shell::qt::StartEntry>{};
    if (h) {
        for (auto& t : h->templates()) sizes.push_back(std::move(t));
    }
    std::vector<HomeEntry> task_entries, size_entries;
    for (auto& t : tasks) task_entries.push_back(t.entry);
    for (auto& s : sizes) size_entries.push_back(s.entry);
    std::vector<std::string> recent;
    if (h) {
        for (auto& e : h->recent_files()) recent.push_back(e.path);
    }
    const std::vector<SearchHit> hits =
        collect_search_hits(query, task_entries, size_entries, recent);
    if (hits.empty()) {
        auto* empty = new ui::components::EmptyState(QStringLiteral("search-none"),
                                                     QStringLiteral("icons/search.svg"), box);
        empty->set_texts([] { return qs(l10n::home().nothing_found); },
                         [] { return qs(l10n::home().nothing_found_text); });
        empty->refresh();
        v->addWidget(empty);
        v->addStretch(1);
        return box;
    }
    std::optional<SearchHit::Kind> last;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const SearchHit& hit = hits[i];
        if (hit.kind != last) {
            last = hit.kind;
            const l10n::Text heading =
                hit.kind == SearchHit::Kind::task               ? l10n::home().start_with_task
                : hit.kind == SearchHit::Kind::size_or_template ? l10n::home().nav_templates
                                                                : l10n::home().your_files;
            auto* l =
                label(box, qs(heading), ui::type_styles::small_heading, ui::pal::secondary_text);
            l->setContentsMargins(8, 14, 8, 6);
            v->addWidget(l);
        }
        auto* c = new Card(Card::Kind::hit, QStringLiteral("hit%1").arg(i), box);
        c->title = qs(hit.title);
        c->description = qs(hit.second_line);
        c->fixed_height = 48;
        if (hit.kind == SearchHit::Kind::recent_file) {
            c->icon = QStringLiteral("icons/file-image.svg");
            const std::string path = recent[hit.index];
            connect(c, &QAbstractButton::clicked, this, [this, path] {
                if (auto* dh = host()) dh->open_paths({path}, window());
            });
        } else {
            const shell::qt::StartEntry& e =
                hit.kind == SearchHit::Kind::task ? tasks[hit.index] : sizes[hit.index];
            c->icon = qs(e.entry.icon);
            shell::qt::HostAction action = e.action;
            connect(c, &QAbstractButton::clicked, this, [this, action] {
                if (action) action(window());
            });
        }
        v->addWidget(c);
    }
    v->addStretch(1);
    return box;
}

void StartScreen::start_check(const std::string& path) {
    QPointer<StartScreen> weak(this);
    check_pool().start([weak, path] {
        RecentFileState state = run_recent_file_check(path);
        QMetaObject::invokeMethod(
            qApp,
            [weak, path, state] {
                if (!weak) return;
                RecentFileChecks::Applied a = weak->checks_.apply(path, state);
                if (a.check_again) weak->start_check(path);
                if (a.redraw) weak->schedule_refresh();
            },
            Qt::QueuedConnection);
    });
}

void StartScreen::start_preview(const std::string& path, const std::optional<FileStamp>& stamp) {
    shell::qt::DocumentHost* h = host();
    shell::qt::PreviewLoader loader = h ? h->preview_loader() : shell::qt::PreviewLoader{};
    QPointer<StartScreen> weak(this);
    preview_pool().start([weak, path, stamp, loader] {
        SharedPreview image;
        if (loader) {
            if (std::optional<std::vector<std::uint8_t>> bytes = loader(path)) {
                image = decode_preview_bytes(*bytes);
            }
        }
        QMetaObject::invokeMethod(
            qApp,
            [weak, path, stamp, image] {
                if (!weak) return;
                if (weak->previews_.apply(path, stamp, image)) weak->schedule_refresh();
            },
            Qt::QueuedConnection);
    });
}

void StartScreen::sweep() {
    for (const std::string& p : checks_.sweep(RecentFileChecks::Clock::now())) start_check(p);
}

void StartScreen::focus_search() {
    if (tab_ != 0) {
        tab_ = 0;
        refresh();
    }
    search_->setFocus(Qt::ShortcutFocusReason);
}

void StartScreen::open_files_prompt() {
    auto* dialog = new QFileDialog(window());
    dialog->setObjectName(QStringLiteral("open-files-dialog"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, qs(l10n::home().open));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<StartScreen> weak(this);
    connect(dialog, &QFileDialog::filesSelected, this, [weak](const QStringList& files) {
        if (!weak || files.isEmpty()) return;
        std::vector<std::string> paths;
        for (const QString& f : files) paths.push_back(f.toStdString());
        if (auto* dh = host()) dh->open_paths(paths, weak->window());
    });
    // The screen takes the keys again once the dialog is gone.
    connect(dialog, &QDialog::finished, this, [weak] {
        if (weak && weak->isVisible()) weak->setFocus(Qt::OtherFocusReason);
    });
    dialog->open();
}

bool StartScreen::escape() {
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

void StartScreen::dragEnterEvent(QDragEnterEvent* e) {
    if (dropped_files(e)) e->acceptProposedAction();
}

void StartScreen::dragMoveEvent(QDragMoveEvent* e) {
    if (dropped_files(e)) e->acceptProposedAction();
}

void StartScreen::dropEvent(QDropEvent* e) {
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
    // The screen's keys work from the moment it shows: while it is up, focus given to the body
    // that holds it comes here.
    if (parentWidget()) parentWidget()->setFocusProxy(this);
    if (QWidget* f = QApplication::focusWidget(); !f || !isAncestorOf(f)) {
        setFocus(Qt::OtherFocusReason);
    }
    sweep_timer_.start();
    schedule_refresh();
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
