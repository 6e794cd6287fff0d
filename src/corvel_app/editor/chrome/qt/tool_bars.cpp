// The workspace's tool rail and tool options bar: built into the frame's "rail" and "context"
// places and brought up to date with the editor at every refresh of the frame.
#include <QBoxLayout>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include "common/log.h"

#include "corvel_app/editor/chrome/frame_model.h"
#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "corvel_app/editor/chrome/qt/options_bar_view.h"
#include "corvel_app/editor/handlers/tool_bar_operations.h"
#include "corvel_app/editor/tasks/tool_options.h"
#include "l10n/l10n.h"
#include "ui/components/appearance.h"
#include "ui/components/tool_rail.h"

namespace corvel_app::editor::chrome::qt {

namespace {

void trace_placed(const QWidget* b) {
    if (!b->isVisible()) return;
    const QPoint at = b->mapTo(b->window(), QPoint(0, 0));
    common::log_trace("corvel_app::editor::chrome",
                      "control " + b->objectName().toStdString() + " " + std::to_string(at.x()) +
                          " " + std::to_string(at.y()) + " " + std::to_string(b->width()) + " " +
                          std::to_string(b->height()));
}

class ChipTracer final : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show)
            if (auto* w = qobject_cast<QWidget*>(o))
                for (const char* id : {"fg-chip", "bg-chip"})
                    if (auto* c = w->findChild<QWidget*>(QLatin1String(id))) trace_placed(c);
        return false;
    }
};

// Where each of the rail's buttons (and its scroller) and the colour chips at its foot stand,
// for the scripts that click them and read their pixels.
void trace_rail(QWidget* rail, QWidget* chips) {
    QList<QWidget*> placed = rail->findChildren<QWidget*>();
    if (chips)
        for (const char* id : {"fg-chip", "bg-chip"})
            if (auto* c = chips->findChild<QWidget*>(QLatin1String(id))) placed.push_back(c);
    for (QWidget* b : placed) {
        if (!b->objectName().startsWith(QStringLiteral("rail-")) &&
            !b->objectName().endsWith(QStringLiteral("-chip")))
            continue;
        trace_placed(b);
    }
}

class RailScrollTracer final : public QObject {
  public:
    RailScrollTracer(QWidget* rail, QWidget* chips) : QObject(rail), rail_(rail), chips_(chips) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Move && rail_) trace_rail(rail_, chips_);
        return false;
    }

  private:
    QPointer<QWidget> rail_, chips_;
};

ui::components::ToolRailEntry rail_view_entry(const RailEntry& e) {
    ui::components::ToolRailEntry out;
    out.id = e.key;
    out.label = [t = QString::fromStdString(e.label)] { return t; };
    out.tooltip = [t = QString::fromStdString(e.description)] { return t; };
    out.shortcut = e.shortcut;
    out.alias = [a = e.alias] { return a; };
    out.icon = QStringLiteral("icons/") + QString::fromStdString(e.icon) + QStringLiteral(".svg");
    for (const auto& alt : e.alternates) out.alternates.push_back(rail_view_entry(alt));
    return out;
}

}  // namespace

QWidget* EditorFrame::build_tool_rail(QWidget* parent) {
    tool_rail_ = new ui::components::ToolRail(QStringLiteral("rail"), parent);
    std::weak_ptr<CanvasTools> weak = parts_.tools;
    tool_rail_->set_on_select([weak](const std::string& key) {
        const auto e = weak.lock();
        if (!e) return;
        if (const auto tool = tool_by_key(key)) tasks::choose_tool(*e, *tool);
    });
    return tool_rail_;
}

QWidget* EditorFrame::build_options_bar(QWidget* parent) {
    // The bar's buttons and tips reach liquify, the paths and the subject model from here on.
    tasks::install_tool_operations(handlers::program_tool_operations());
    install_tool_bar_buttons(handlers::run_tool_bar_action);
    options_bar_ = new OptionsBarView(parts_.tools, parent);
    return options_bar_;
}

void EditorFrame::refresh_tool_bars() {
    if (!tool_rail_ || !options_bar_) return;
    // The rail's entries follow the mode, the language and the theme alone: given again on
    // every change of the editor, they would repaint every button with each edit of the picture.
    const bool advanced = ui::Appearance::instance().advanced().value();
    const int rail_key = (advanced ? 1 : 0) + (ui::Appearance::instance().dark() ? 2 : 0) +
                         4 * int(l10n::ui_language());
    const int builds = tool_rail_->builds();
    if (rail_key != rail_key_) {
        rail_key_ = rail_key;
        std::vector<ui::components::ToolRailItem> items;
        for (const auto& e : rail_entries(advanced))
            items.push_back(e ? std::optional(rail_view_entry(*e)) : std::nullopt);
        tool_rail_->set_items(std::move(items));
    }
    tool_rail_->set_active(std::string(tool_key(parts_.tools->tool_state().tool())));
    if (tool_rail_->builds() != builds) {
        // Where each button landed, for the scripts that click them.
        QPointer<ui::components::ToolRail> rail(tool_rail_);
        QPointer<ColourBlock> chips(colours_);
        QTimer::singleShot(0, rail, [rail, chips] {
            if (rail) trace_rail(rail, chips);
        });
        // The buttons scroll in a short window: where they stand after each scroll.
        if (auto* scroll = tool_rail_->findChild<QScrollArea*>(QStringLiteral("rail-scroll"));
            scroll && scroll->widget() && !scroll->widget()->property("traced").toBool()) {
            scroll->widget()->setProperty("traced", true);
            scroll->widget()->installEventFilter(new RailScrollTracer(tool_rail_, colours_));
        }
    }
    options_bar_->refresh();
}

void trace_chips_when_moved(QWidget* chips) {
    chips->installEventFilter(new ChipTracer(chips));
}

}  // namespace corvel_app::editor::chrome::qt
