#include "corvel_app/editor/editor.h"

#include <malloc.h>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/construction.h"
#include "corvel_app/editor/liquify.h"
#include "corvel_app/editor/paint_stroke.h"

#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/transform_preview.h"

#include "l10n/base_texts.h"
#include "l10n/editor_texts.h"
#include "l10n/recovery_texts.h"

namespace corvel_app::editor {

bool Editor::Tab::has_unsaved_changes() const {
    if (saved_step && *saved_step == current_step) return false;
    if (saved_change_count && *saved_change_count == edit_count) return false;
    return true;
}

EditorParts::EditorParts(EditorServices services)
    : canvas_show_(make_canvas_show_state()),
      services_(std::move(services)),
      status_part_(changes_, services_.clock ? *services_.clock : system_clock()) {}

EditorParts::~EditorParts() = default;

// The parts made with the hub are made once it stands, in the order they are declared.
Editor::Editor(EditorServices services) : EditorParts(std::move(services)) {
    preferences_part_.emplace(preferences, hooks_, changes_);
    panels_view_part_.emplace(changes_, *preferences_part_);
    canvas_view_part_.emplace(*this, *canvas_show_, *panels_view_part_, hooks_, changes_);
    canvas_tools_part_.emplace(canvas_tools_services(*this, *canvas_show_));
    sheet_hosting_ = make_sheet_hosting(*this);
    sheets_host_ = std::make_shared<SheetsHost>(*this, *sheet_hosting_, changes_, *canvas_show_,
                                                canvas_view_part_->tab_views());
    guide_snapping_.emplace(preferences, *canvas_show_,
                            [this] { return canvas_refresh_->shown_document(); });
    shown_tab_ = make_shown_tab_reading(*this);
    canvas_refresh_ = std::make_shared<CanvasRefresh>(
        *canvas_show_, changes_, *shown_tab_, canvas_view_part_->tab_views(), services_,
        CanvasRefresh::Reads{tabs, preview_part_, canvas_tools_part_->held(),
                             canvas_tools_part_->tool_state()});
}

void Editor::notice(ToastRequest toast) {
    if (services_.toasts) services_.toasts->show(std::move(toast));
}

std::function<void()> Editor::progress_notice(std::string text) {
    ToastPort* port = services_.toasts;
    if (!port) return {};
    const std::uint64_t id = port->show(timed_toast(std::move(text)));
    // The port outlives the editor it serves.
    return [port, id] { port->close(id); };
}

Editor::Tab* Editor::tab_by_id(std::uint32_t id) {
    for (Tab& t : tabs)
        if (t.id == id) return &t;
    return nullptr;
}

void Editor::refresh_canvas(std::optional<IntRect> changed) {
    canvas_refresh_->refresh_canvas(changed);
}

void Editor::keep_view_of_active_tab() {
    if (const Tab* tab = current_tab(); tab && services_.canvas)
        canvas_view_part_->keep_view(tab->id, *services_.canvas);
}

void Editor::add_document_tab(raster::Document document, std::optional<std::string> name,
                              std::optional<std::uint8_t> guide_task) {
    std::optional<std::uint32_t> top;
    if (!document.layers.empty()) top = document.layers.back().id;
    Tab tab(std::move(document), std::string(l10n::recovery().opened));
    tab.record.name = name ? std::move(*name) : std::string(l10n::editor().untitled);
    tab.steps[0].before.active_layer = top;
    tab.steps[0].after.active_layer = top;
    tab.active_layer = top;
    tab.dirty_rect.reset();
    push_document_tab(std::move(tab), guide_task);
}

void Editor::push_document_tab(Tab tab, std::optional<std::uint8_t> guide_task) {
    tab_after_released_stroke(*this);
    keep_view_of_active_tab();
    tab.id = next_tab_id++;
    canvas_tools_part_->take_history_source(tab.id, tab.document());
    tab.saved_change_count.reset();
    tab.record.guide_task = guide_task;
    const bool journal = !tab.saved_step || *tab.saved_step != tab.current_step;
    const std::uint32_t id = tab.id;
    tabs.push_back(std::move(tab));
    active_tab = tabs.size() - 1;
    canvas_tools_part_->reset_tool_states();
    if (journal && services_.journal_now) services_.journal_now(id);
}

void Editor::activate_document_tab(std::size_t index) {
    if (index >= tabs.size() || active_tab == index) return;
    tab_after_released_stroke(*this);
    keep_view_of_active_tab();
    active_tab = index;
    canvas_tools_part_->reset_tool_states();
}

void Editor::show_start_screen() {
    tab_after_released_stroke(*this);
    keep_view_of_active_tab();
    active_tab.reset();
    preview_part_.drop();
    if (services_.show_start_screen) services_.show_start_screen();
    redraw();
}

void Editor::set_active_layer(std::uint32_t layer_id) {
    if (Tab* t = current_tab()) {
        if (raster::find_layer_by_id(t->document(), layer_id) && t->active_layer != layer_id) {
            t->active_layer = layer_id;
            ++t->change_count;
        }
        layer_queue_->leave_mask_editing(t->id);
    }
    redraw();
}

void Editor::undo_redo(bool undo, Instant now) {
    if (undo && !canvas_tools_part_->held().gesture_active &&
        canvas_tools_part_->take_back_released_stroke())
        return;
    Tab* tab = tab_after_released_stroke(*this);
    if (!tab || canvas_tools_part_->held().gesture_active) return;
    canvas_tools_part_->cancel_liquify();
    // An Apply still waiting for its warp is the newest change: an undo takes it back, a redo
    // waits for the step it will make.
    if (canvas_tools_part_->transform_apply_pending()) {
        if (undo) canvas_tools_part_->take_back_transform_apply();
        return;
    }
    if (undo ? tab->current_step == 0 : tab->current_step + 1 >= tab->steps.size()) return;
    std::optional<LayerAndSelection> state = undo ? tab->undo_step() : tab->redo_step();
    if (!state) return;
    // The live tiles of the stroke laid last would show it until the step's own tiles come;
    // under them the canvas holds the picture as it was before the stroke.
    if (canvas_show_->canvas) canvas_show_->canvas->drop_live_tiles();
    canvas_show_->back_in_history = true;
    tab->active_layer = state->active_layer;
    tab->selection = std::move(state->selection);
    tab->dirty_rect.reset();
    tab->note_change(std::nullopt, now);
    canvas_tools_part_->drop_tool_previews();
}

void Editor::commit_layer_control(std::uint64_t key, std::string label, raster::Document document) {
    if (!services_.canvas) return commit_coalesced(key, std::move(label), std::move(document));
    Tab* tab = tab_after_released_stroke(*this);
    if (!tab) return;
    tab->commit_coalesced_step(key, std::move(label), std::move(document), std::nullopt, now());
    preview_part_.drop();
    // The canvas area's refresh hands itself the picture; the change of everything below covers
    // the picture's own announcement.
    services_.canvas->refresh(std::nullopt);
    redraw();
}

void Editor::add_to_recording(actions::Step step) {
    actions_part_->record_step(std::move(step));
}

void Editor::guide_step_done(std::string_view step) {
    if (hooks_.guide_step_done) hooks_.guide_step_done(step);
}

namespace {

// What the pool must have given back for the allocator's free blocks to be worth handing on.
constexpr std::uint64_t trim_after_freeing = std::uint64_t(64) << 20;

// Thousands of tiles freed cost more than the rest of the close, so the executor's background
// lets go of them. The allocator keeps the blocks they free for its own reuse, and the process
// stayed gigabytes above what it held before the open until another picture took them again:
// once much went, it hands back to the system what it keeps free.
void let_go_of_closed_tab(ExecutorPort* executor, Editor::Tab gone,
                          std::vector<std::shared_ptr<const void>> kept) {
    struct Closed {
        Editor::Tab tab;
        std::vector<std::shared_ptr<const void>> kept;
    };
    auto closed = std::make_shared<Closed>(Closed{std::move(gone), std::move(kept)});
    const std::shared_ptr<raster::TilePool> pool =
        closed->tab.steps.empty() ? nullptr : closed->tab.document().pool;
    auto let_go = [closed = std::move(closed), pool]() mutable {
        const std::uint64_t before = pool ? pool->resident_bytes() : 0;
        closed.reset();
        const std::uint64_t after = pool ? pool->resident_bytes() : 0;
        if (before > after && before - after >= trim_after_freeing) ::malloc_trim(0);
    };
    if (executor)
        executor->background_low(std::move(let_go));
    else
        let_go();
}

}  // namespace

void Editor::close_document_tab(std::size_t index) {
    if (index >= tabs.size()) return;
    // The stroke's step is among the changes asked about.
    tab_after_released_stroke(*this);
    if (!tabs[index].has_unsaved_changes()) {
        remove_document_tab(index);
        return;
    }
    const std::uint32_t id = tabs[index].id;
    std::weak_ptr<Editor> weak = weak_from_this();
    files_part_->prompt_save_changes(id, [weak, id] {
        auto self = weak.lock();
        if (!self) return;
        for (std::size_t i = 0; i < self->tabs.size(); ++i)
            if (self->tabs[i].id == id && !self->tabs[i].has_unsaved_changes()) {
                self->remove_document_tab(i);
                return;
            }
    });
}

void Editor::remove_document_tab(std::size_t index) {
    if (index >= tabs.size()) return;
    tab_after_released_stroke(*this);
    const std::uint32_t id = tabs[index].id;
    Tab gone = std::move(tabs[index]);
    tabs.erase(tabs.begin() + std::ptrdiff_t(index));
    std::vector<std::shared_ptr<const void>> kept = take_closed_tab_keeping(*canvas_show_, id);
    forget_tab_records(*this, id, false);
    if (services_.remove_journal_entry) services_.remove_journal_entry(id);
    if (tabs.empty()) {
        active_tab.reset();
        show_start_screen();
    } else if (active_tab) {
        if (index < *active_tab)
            --*active_tab;
        else if (index == *active_tab && *active_tab >= tabs.size())
            active_tab = tabs.size() - 1;
        canvas_tools_part_->reset_tool_states();
    } else {
        show_start_screen();
    }
    let_go_of_closed_tab(services_.executor, std::move(gone), std::move(kept));
    redraw();
}

}  // namespace corvel_app::editor
