#include "corvel_app/editor/panels/qt/inspector.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "common/log.h"
#include "corvel_app/editor/panels/inspector_rules.h"
#include "corvel_app/editor/panels/qt/adjust_page.h"
#include "corvel_app/editor/panels/qt/box_layouts.h"
#include "corvel_app/editor/panels/qt/channels_paths_view.h"
#include "corvel_app/editor/panels/qt/histogram_view.h"
#include "corvel_app/editor/panels/qt/history_page.h"
#include "corvel_app/editor/panels/qt/layers_panel.h"
#include "corvel_app/editor/panels/qt/view_helpers.h"
#include "l10n/inspector_texts.h"
#include "ui/components/program_style.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"
#include "ui/core/tab_fitting.h"

namespace corvel_app::editor::panels::qt {
namespace {

std::vector<InspectorTab>& registered_tabs() {
    static std::vector<InspectorTab> tabs;
    return tabs;
}
std::vector<std::pair<std::string, InspectorMount>>& registered_sections() {
    static std::vector<std::pair<std::string, InspectorMount>> sections;
    return sections;
}

// A tab of the row: its label, the active one in the text colour over a 2 px accent line.
class TabButton : public QAbstractButton {
  public:
    TabButton(const QString& id, QWidget* parent) : QAbstractButton(parent) {
        setObjectName(id);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        setFont(ui::ui_font(ui::type_styles::body_medium));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void set_active(bool on) {
        if (on == active_) return;
        active_ = on;
        update();
    }
    bool active() const { return active_; }
    QSize sizeHint() const override {
        return {int(std::ceil(ui::panel_tab_width(float(fontMetrics().horizontalAdvance(text()))))),
                32};
    }
    QSize minimumSizeHint() const override { return {24, 32}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() && !active_) {
            p.setPen(Qt::NoPen);
            p.setBrush(role(ui::pal::hover_overlay));
            p.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -4), 6, 6);
        }
        p.setPen(role(active_ ? ui::pal::primary_text : ui::pal::secondary_text));
        const QString shown =
            fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, width() - 20));
        p.drawText(rect().adjusted(10, 0, -10, -2), Qt::AlignCenter, shown);
        if (active_) p.fillRect(QRect(8, height() - 2, width() - 16, 2), role(ui::pal::accent));
        if (hasFocus()) {
            p.setPen(QPen(role(ui::pal::focus_ring), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }

  private:
    bool active_ = false;
};

// The left edge: a press starts the width drag, Qt's implicit grab brings every move and the
// release wherever the pointer goes, so a release outside the panel ends the drag too.
class PanelEdge : public QWidget {
  public:
    // `alive` expires with the editor that lends `panels`.
    PanelEdge(PanelsViewPart& panels, std::weak_ptr<const void> alive, QWidget* parent)
        : QWidget(parent), panels_(panels), alive_(std::move(alive)) {
        setObjectName(QStringLiteral("panel-edge"));
        setCursor(Qt::SizeHorCursor);
        setAttribute(Qt::WA_Hover);
        ui::components::set_tip(this, [] {
            return ui::Tip{std::string(l10n::inspector().edge_tip), {}, {}, {}};
        });
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!alive_.expired() && panels_.panel_resize())
            p.fillRect(rect(), role(ui::pal::accent_tint));
        else if (underMouse())
            p.fillRect(rect(), role(ui::pal::hover_overlay));
    }
    void mousePressEvent(QMouseEvent* ev) override {
        if (ev->button() != Qt::LeftButton) return;
        ev->accept();
        if (auto keep = alive_.lock()) panels_.panel_resize_start(float(ev->scenePosition().x()));
        update();
    }
    void mouseMoveEvent(QMouseEvent* ev) override {
        if (auto keep = alive_.lock()) panels_.panel_resize_move(float(ev->scenePosition().x()));
    }
    void mouseReleaseEvent(QMouseEvent* ev) override {
        // The window system may fold the last moves into the release: the width follows the
        // release's place as it follows a move's, then the drag ends.
        if (auto keep = alive_.lock()) {
            panels_.panel_resize_move(float(ev->scenePosition().x()));
            panels_.panel_resize_end();
        }
        update();
    }

  private:
    PanelsViewPart& panels_;
    std::weak_ptr<const void> alive_;
};

QScrollArea* scroller(QWidget* content, QWidget* parent) {
    auto* s = new QScrollArea(parent);
    // A click on a page's button must leave the keyboard on the canvas, where it was.
    s->setFocusPolicy(Qt::NoFocus);
    s->setFrameShape(QFrame::NoFrame);
    s->setWidgetResizable(true);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::components::set_see_through_content(s, content);
    return s;
}

}  // namespace

void register_inspector_tab(InspectorTab tab) {
    registered_tabs().push_back(std::move(tab));
}

void register_inspector_section(std::string tab_key, InspectorMount section) {
    registered_sections().emplace_back(std::move(tab_key), std::move(section));
}

Inspector::Inspector(InspectorParts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)) {
    setObjectName(QStringLiteral("inspector-view"));
    auto* col = column_layout(this, {1, 0, 0, 0}, 0);  // the left border
    tabs_ = new QWidget(this);
    tabs_->setObjectName(QStringLiteral("inspector-tabs"));
    tabs_->setAttribute(Qt::WA_StyledBackground, false);
    tabs_row_ = new QHBoxLayout(tabs_);
    tabs_row_->setContentsMargins(12, 8, 12, 0);
    tabs_row_->setSpacing(int(ui::tab_gap));
    tabs_row_->addStretch(1);
    col->addWidget(tabs_);
    body_ = new QStackedWidget(this);
    body_->setObjectName(QStringLiteral("inspector-body"));
    body_->setMinimumHeight(0);
    col->addWidget(body_, 1);

    const auto t = []() -> const l10n::InspectorTexts& { return l10n::inspector(); };
    // A view that fills its page and scrolls as a whole, refreshed while the page is shown.
    const auto mount_scrolled = [](Page& page, auto* view, ChangeKinds kinds) {
        using View = std::remove_pointer_t<decltype(view)>;
        page.column->addWidget(scroller(view, page.page), 1);
        page.mounted.push_back({view, [](QWidget* w) { static_cast<View*>(w)->refresh(); }, kinds});
    };
    // Adjust and History scroll as a whole; the layers panel scrolls its list itself.
    Page& adjust = add_page(
        "adjust", [t] { return qs(t().tab_adjust); }, [t] { return qs(t().hint_adjust); });
    auto* adjust_page = new AdjustPage(parts_.panels);
    // The pixel count comes with the histogram, after the page's own refresh was traced.
    adjust_page->histogram()->on_landed([this] { queue_trace(); });
    mount_scrolled(adjust, adjust_page, adjust_page_kinds);

    Page& layers = add_page("layers", [t] { return qs(t().tab_layers); }, {});
    layers_ = new LayersPanel(parts_.panels, layers.page);
    layers.column->addWidget(layers_, 1);
    layers.mounted.push_back(
        {layers_, [](QWidget* w) { static_cast<LayersPanel*>(w)->refresh(); }, layers_page_kinds});
    // The Channels and Paths views stand under the layers panel's header while it shows them.
    auto* channels = new ChannelsPathsView(parts_.selection_paths, layers.page);
    layers.column->addWidget(channels, 1);
    const auto refresh_channels = [column = layers.column, panel = layers_](QWidget* w) {
        static_cast<ChannelsPathsView*>(w)->refresh();
        const bool shown = !w->isHidden();
        if (column->stretch(column->indexOf(w)) == (shown ? 1 : 0)) return;
        column->setStretchFactor(panel, shown ? 0 : 1);
        column->setStretchFactor(w, shown ? 1 : 0);
        // Laid out at once, so that the controls' places traced after this refresh are final.
        column->activate();
    };
    layers.mounted.push_back({channels, refresh_channels, layers_page_kinds});

    Page& history = add_page(
        "history", [t] { return qs(t().tab_history); }, [t] { return qs(t().hint_history); });
    mount_scrolled(history, new HistoryPage(parts_.history), history_page_kinds);

    for (const InspectorTab& tab : registered_tabs()) add_tab(tab);
    for (const auto& [key, section] : registered_sections()) add_section(key, section);

    edge_ = new PanelEdge(parts_.panels.panels, parts_.panels.alive, this);
    edge_->raise();
    rebuild_tab_buttons();
    refresh();
}

Inspector::Page& Inspector::add_page(std::string key, std::function<QString()> label,
                                     std::function<QString()> hint) {
    Page p{std::move(key), std::move(label), std::move(hint), new QWidget(body_), nullptr, {}, 0};
    p.page->setObjectName(QStringLiteral("inspector-page-") + qs(p.key));
    p.column = column_layout(p.page, 0, 0);
    body_->addWidget(p.page);
    pages_.push_back(std::move(p));
    return pages_.back();
}

void Inspector::mount(Page& page, const InspectorMount& m) {
    if (!m.make) return;
    QWidget* w = m.make(parts_.panels, page.page);
    if (!w) return;
    page.column->addWidget(w);
    page.mounted.push_back({w, m.refresh, m.kinds});
}

std::size_t Inspector::add_tab(InspectorTab tab) {
    Page& page = add_page(std::move(tab.key), std::move(tab.label), std::move(tab.hint));
    mount(page, tab.body);
    if (alive())
        parts_.panels.panels.set_inspector_tab_count(
            std::uint8_t(std::min<std::size_t>(pages_.size(), 255)));
    if (edge_) {
        rebuild_tab_buttons();
        edge_->raise();
    }
    return pages_.size() - 1;
}

bool Inspector::add_section(const std::string& tab_key, InspectorMount section) {
    for (Page& p : pages_)
        if (p.key == tab_key) {
            mount(p, section);
            return true;
        }
    return false;
}

void Inspector::rebuild_tab_buttons() {
    for (QWidget* b : tab_buttons_) b->deleteLater();
    tab_buttons_.clear();
    PanelsViewPart& panels = parts_.panels.panels;
    const std::weak_ptr<const void> alive = parts_.panels.alive;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        auto* b = new TabButton(QStringLiteral("inspector-tabs-%1").arg(i), tabs_);
        b->setProperty("tab-key", qs(pages_[i].key));
        // Labelled at once: the next refresh to relabel the row may be a while away.
        b->setText(pages_[i].label ? pages_[i].label() : QString());
        if (pages_[i].hint)
            ui::components::set_tip(b, [hint = pages_[i].hint, label = pages_[i].label] {
                return ui::Tip{label().toStdString(), hint().toStdString(), {}, {}};
            });
        QObject::connect(b, &QAbstractButton::clicked, b, [&panels, alive, i] {
            if (auto keep = alive.lock()) panels.select_inspector_tab(unsigned(i));
        });
        tabs_row_->insertWidget(int(i), b);
        tab_buttons_.push_back(b);
    }
}

void Inspector::refresh_width() {
    if (!alive()) return;
    setFixedWidth(int(std::lround(
        clamp_panel_width(parts_.panels.preferences.current_preferences().panel_width))));
    edge_->update();
    queue_trace();
}

void Inspector::refresh(ChangeKinds kinds) {
    if (!alive()) return;
    refresh_width();
    // The tab row follows the tab chosen and the language, which every view hears as a change
    // of everything.
    if (kinds.any_of(inspector_page_kinds)) {
        const std::size_t shown =
            std::min<std::size_t>(parts_.panels.panels.side_panel_tab(), pages_.size() - 1);
        for (std::size_t i = 0; i < tab_buttons_.size(); ++i) {
            auto* b = static_cast<TabButton*>(tab_buttons_[i]);
            b->setText(pages_[i].label ? pages_[i].label() : QString());
            b->set_active(i == shown);
            b->updateGeometry();
        }
        if (body_->currentIndex() != int(shown)) body_->setCurrentIndex(int(shown));
    }
    for (Page& p : pages_) {
        bool refreshed = false;
        for (const Page::Mounted& m : p.mounted)
            if (m.refresh && kinds.any_of(m.kinds)) {
                m.refresh(m.widget);
                refreshed = true;
            }
        if (refreshed) ++p.refreshes;
    }
    queue_trace();
}

int Inspector::page_refreshes(const std::string& key) const {
    for (const Page& p : pages_)
        if (p.key == key) return p.refreshes;
    return 0;
}

void Inspector::queue_trace() {
    // Where the controls landed, for the scripts that click them: once laid out, and only
    // when something moved.
    if (!trace_queued_) {
        trace_queued_ = true;
        QPointer<Inspector> self(this);
        // A moment after the refresh: a view shown by it lays out its children in turns of
        // the event loop of their own.
        QTimer::singleShot(100, this, [self] {
            if (self) self->trace_controls();
        });
    }
}

void Inspector::trace_controls() {
    trace_queued_ = false;
    // A change that came while this trace was queued (the release of a width drag) asked for no
    // trace of its own: its layout is done first, so the places are the last change's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    static const QString prefixes[] = {QStringLiteral("inspector-tabs-"),
                                       QStringLiteral("panel-edge"),
                                       QStringLiteral("action-"),
                                       QStringLiteral("history-"),
                                       QStringLiteral("adj-"),
                                       QStringLiteral("auto-"),
                                       QStringLiteral("batch-format"),
                                       QStringLiteral("histogram-"),
                                       QStringLiteral("path-"),
                                       QStringLiteral("paths-"),
                                       QStringLiteral("channel"),
                                       QStringLiteral("no-paths"),
                                       QStringLiteral("layers-view"),
                                       QStringLiteral("layer-opacity")};
    const QWidget* top = window();
    std::string lines;
    for (const QWidget* w : findChildren<QWidget*>()) {
        QString id = w->objectName();
        if (!w->isVisible() || id.isEmpty()) continue;
        // A segment is named by its control: "layers-view/segment-2".
        if (id.startsWith(QStringLiteral("segment-")) && w->parentWidget())
            id = w->parentWidget()->objectName() + QLatin1Char('/') + id;
        if (std::none_of(std::begin(prefixes), std::end(prefixes),
                         [&id](const QString& p) { return id.startsWith(p); }))
            continue;
        const QPoint at = w->mapTo(top, QPoint(0, 0));
        lines += "control " + id.toStdString() + " " + std::to_string(at.x()) + " " +
                 std::to_string(at.y()) + " " + std::to_string(w->width()) + " " +
                 std::to_string(w->height()) + "\n";
        // List rows also say what they read, so a script can follow a rename.
        if (const QVariant label = w->property("label"); label.isValid())
            lines += "label " + id.toStdString() + " " + label.toString().toStdString() + "\n";
    }
    if (lines == traced_) return;
    traced_ = lines;
    std::size_t start = 0;
    while (start < lines.size()) {
        const std::size_t end = lines.find('\n', start);
        common::log_trace("corvel_app::editor::panels", lines.substr(start, end - start));
        start = end + 1;
    }
}

void Inspector::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), role(ui::pal::panel_background));
    p.fillRect(QRect(0, 0, 1, height()), role(ui::pal::divider));
    p.fillRect(QRect(0, tabs_->geometry().bottom(), width(), 1), role(ui::pal::divider));
}

void Inspector::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    edge_->setGeometry(0, 0, 6, height());
    edge_->raise();
    // The window lays out a new width in a turn of its own, which on a busy machine can come
    // after the trace a refresh queued: the controls are traced again where they now stand.
    queue_trace();
}

void Inspector::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(e);
}

}  // namespace corvel_app::editor::panels::qt
