// The workspace's tool rail and tool options bar: built into the frame's "rail" and "context"
// places and brought up to date with the editor at every refresh of the frame.
#include <QBoxLayout>

#include "corvel_app/editor/chrome/frame_model.h"
#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "corvel_app/editor/chrome/qt/options_bar_view.h"
#include "corvel_app/editor/tasks/tool_options.h"
#include "ui/components/appearance.h"
#include "ui/components/tool_rail.h"

namespace corvel_app::editor::chrome::qt {

namespace {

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
    std::weak_ptr<Editor> weak = editor_;
    tool_rail_->set_on_select([weak](const std::string& key) {
        const auto e = weak.lock();
        if (!e) return;
        if (const auto tool = tool_by_key(key)) tasks::choose_tool(*e, *tool);
    });
    return tool_rail_;
}

QWidget* EditorFrame::build_options_bar(QWidget* parent) {
    options_bar_ = new OptionsBarView(editor_, parent);
    return options_bar_;
}

void EditorFrame::refresh_tool_bars() {
    if (!tool_rail_ || !options_bar_) return;
    std::vector<ui::components::ToolRailItem> items;
    for (const auto& e : rail_entries(ui::Appearance::instance().advanced().value()))
        items.push_back(e ? std::optional(rail_view_entry(*e)) : std::nullopt);
    tool_rail_->set_items(std::move(items));
    tool_rail_->set_active(std::string(tool_key(editor_->tool)));
    options_bar_->refresh();
}

}  // namespace corvel_app::editor::chrome::qt
