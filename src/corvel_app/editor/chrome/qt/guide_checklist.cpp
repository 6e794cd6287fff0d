#include "corvel_app/editor/chrome/qt/guide_checklist.h"

#include <algorithm>

#include "common/qt/qstring.h"
#include "corvel_app/editor/commands/palette.h"
#include "corvel_app/editor/handlers/start_screen.h"
#include "corvel_app/editor/tasks/tool_options.h"
#include "shell/qt/commands.h"
#include "ui/components/checklist.h"

namespace corvel_app::editor::chrome::qt {
namespace {

using common::qt::qs;

// The tool's name, or the command's as the menus label it.
std::string road_label(const handlers::GuideStepRoad& road) {
    if (road.tool) return std::string(tools::tool_info(*road.tool).name);
    if (road.command)
        for (const commands::PaletteEntry& e : commands::palette_entries())
            if (e.command == *road.command) return std::string(e.label);
    return {};
}

}  // namespace

void GuideChecklist::take_road(std::size_t index) {
    const shell::RunningGuide* guide = shell::learn::lesson_progress().running();
    const std::shared_ptr<CanvasTools> tools = tools_.lock();
    if (!guide || !tools || index >= guide->steps.size()) return;
    const std::optional<handlers::GuideStepRoad> road =
        handlers::guide_step_road(guide->steps[index].name);
    if (!road) return;
    // As the rail chooses a tool; in the simple mode the rail may have no button for it.
    if (road->tool) {
        tasks::choose_tool(*tools, *road->tool);
    } else if (road->command) {
        shell::qt::CommandDispatcher::instance().dispatch(*road->command, card_);
    }
}

GuideChecklist::GuideChecklist(std::weak_ptr<FilesPart> files, std::weak_ptr<CanvasTools> tools,
                               QWidget* canvas)
    : QObject(canvas), files_(std::move(files)), tools_(std::move(tools)) {
    card_ = new ui::components::Checklist(QStringLiteral("guide"));
    card_->setProperty("tour-anchor", QStringLiteral("guide"));
    card_->set_wanted(false);
    card_->follow(canvas);
    card_->set_on_close([] { shell::learn::lesson_progress().clear_active_guide(); });
    card_->set_on_step([this](std::size_t index) { take_road(index); });
    QPointer<GuideChecklist> self(this);
    watch_ = shell::learn::watch_lesson_progress([self] {
        if (self) self->refresh();
    });
    refresh();
}

GuideChecklist::~GuideChecklist() {
    // The card lives among the canvas's siblings; it goes with the canvas's owner, or here.
    delete card_.data();
}

void GuideChecklist::refresh() {
    if (!card_) return;
    const shell::RunningGuide* guide = shell::learn::lesson_progress().running();
    const std::shared_ptr<FilesPart> files = files_.lock();
    const DocumentTab* tab = files ? files->open_tabs().current_tab() : nullptr;
    const TabRecord* record = tab ? files->open_tabs().record_of(tab->id) : nullptr;
    // A picture opened for no guide task has nothing of the guide to do: no card over it.
    if (!guide || !record || !record->guide_task) {
        card_->set_wanted(false);
        return;
    }
    // The card stands over a picture opened for the guide: its "open" step is done. Told to the
    // guide after this call, as a change made inside the guide's own notice.
    const bool open_pending =
        std::any_of(guide->steps.begin(), guide->steps.end(), [&](const shell::GuideStep& s) {
            return s.name == "open" && !guide->done.contains(s.name);
        });
    if (open_pending)
        QMetaObject::invokeMethod(
            this, [] { shell::learn::report_lesson_event("open"); }, Qt::QueuedConnection);
    std::vector<ui::ChecklistItem> items;
    items.reserve(guide->steps.size());
    for (const shell::GuideStep& s : guide->steps) {
        ui::ChecklistItem item{s.label, guide->done.contains(s.name), s.name};
        if (auto road = handlers::guide_step_road(s.name)) {
            item.road = road_label(*road);
            item.road_icon = road->tool ? std::string(tools::tool_info(*road->tool).icon) : "";
            if (!item.road_icon.empty()) item.road_icon = "icons/" + item.road_icon + ".svg";
        }
        items.push_back(std::move(item));
    }
    card_->set_title(qs(guide->title));
    if (items.size() != card_->items().size() ||
        !std::equal(items.begin(), items.end(), card_->items().begin(),
                    [](const ui::ChecklistItem& a, const ui::ChecklistItem& b) {
                        return a.label == b.label && a.done == b.done && a.key == b.key &&
                               a.road == b.road;
                    }))
        card_->set_items(std::move(items));
    card_->set_wanted(true);
}

}  // namespace corvel_app::editor::chrome::qt
