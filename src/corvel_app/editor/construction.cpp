// The editor's making and what it keeps up for its whole life: the tile pool sized from the
// preferences, the recorded actions, the two timers, the recent files, the plain commit.
#include <array>
#include <mutex>

#include "common/log.h"
#include "corvel_app/actions/image_operations.h"
#include "corvel_app/editor/construction.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/editor/guides_snapping.h"
#include "corvel_app/editor/layer_edit_ops.h"
#include "corvel_app/editor/paint_stroke.h"
#include "corvel_app/editor/picture_geometry.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/ops_live/curves.h"
#include "l10n/editor_core_texts.h"
#include "l10n/live_texts.h"
#include "l10n/start_task_texts.h"
#include "raster/svg_path.h"
#include "raster/transform.h"
#include "records/layer_extra.h"
#include "shell/learn/lesson_events.h"
#include "shell/recent_files.h"

namespace corvel_app::editor {
namespace {

using namespace std::chrono_literals;

constexpr auto autosave_period = 1000ms;

// The application-wide slot `current_editor` reads. Only the UI thread sets and reads it; the
// lock keeps a background reader honest all the same.
std::mutex& slot_lock() {
    static std::mutex m;
    return m;
}
std::weak_ptr<Editor>& slot() {
    static std::weak_ptr<Editor> editor;
    return editor;
}

// The path as a new shape layer above the active layer, drawn with the Shapes tool's options
// over the path's bounds.
void shape_layer_of_path(Editor& editor, const std::vector<PathElement>& path) {
    const Editor::Tab* tab = editor.current_tab();
    const auto b = ops::path_bounds(path);
    if (!tab || !b) return;
    records::ShapeSpec spec = editor.canvas_tools().shape_from_options(b->x0, b->y0, b->x1, b->y1);
    spec.path = raster::path_to_svg(path);
    editor.canvas_tools().commit_shape_drag(std::string(l10n::live().shape_layer), std::move(spec),
                                            tab->active_layer);
}

// A job's step went into tab `tab_id`: the shown tab drops its previews and redraws; a tab
// behind it only changes the tab strip and the status (its "Edited" mark).
void step_job_committed(Editor& editor, std::uint32_t tab_id) {
    const Editor::Tab* tab = editor.tab_by_id(tab_id);
    if (tab && tab == editor.current_tab())
        editor.canvas_tools().drop_tool_previews();  // announced there, after the commit
    else
        editor.announce(ChangeKind::tabs);
}

// The step jobs' road: the tabs by id, the one shown, and a finished job's two ends.
class HubStepJobs final : public StepJobsEditing {
  public:
    explicit HubStepJobs(Editor& editor) : editor_(editor) {}
    DocumentTab* tab_by_id(std::uint32_t tab_id) override { return editor_.tab_by_id(tab_id); }
    DocumentTab* current_tab() override { return editor_.current_tab(); }
    void finish_released_stroke() override { tab_after_released_stroke(editor_); }
    void step_job_refused(std::string why) override {
        const FileServices& files = editor_.files_part().file_services();
        if (files.notice) files.notice(FileNotice{std::move(why), true, {}, {}});
        editor_.announce(Change::everything());
    }
    void step_job_committed(std::uint32_t tab_id) override {
        editor::step_job_committed(editor_, tab_id);
    }

  private:
    Editor& editor_;
};

std::shared_ptr<StepJobsEditing> make_step_jobs_road(Editor& editor) {
    return std::make_shared<HubStepJobs>(editor);
}

// The History tab's road to the shown tab's history.
class HubHistoryBrowsing final : public HistoryBrowsing {
  public:
    explicit HubHistoryBrowsing(Editor& editor) : editor_(editor) {}
    DocumentTab* current_tab() override { return editor_.current_tab(); }
    bool gesture_running() const override { return editor_.canvas_tools().gesture_running(); }
    void drop_tool_previews() override { editor_.canvas_tools().drop_tool_previews(); }
    void history_changed() override { editor_.changes().announce(Change::everything()); }
    void take_history_source() override {
        if (const Editor::Tab* tab = editor_.current_tab())
            editor_.canvas_tools().take_history_source(tab->id, tab->document());
        editor_.changes().announce(ChangeKind::history);
    }
    Instant now() const override { return editor_.now(); }

  private:
    Editor& editor_;
};

}  // namespace

std::shared_ptr<Editor> current_editor() {
    std::lock_guard lock(slot_lock());
    return slot().lock();
}

std::shared_ptr<Editor> Editor::create(EditorServices services, EditorStart start) {
    std::shared_ptr<Editor> e(new Editor(std::move(services)));
    std::weak_ptr<Editor> weak = e;
    e->command_roads_ = make_command_roads(*e);
    e->ai_editing_ = make_ai_editing(*e);
    // 0. The change signal: the window's redraw listens to it, and a redraw asked for by hand
    // goes out on it as a change of everything. The ants' steps only move the canvas's dashes.
    if (std::function<void()> host = std::move(e->services_.redraw))
        e->host_redraw_ = e->changes_.subscribe([host = std::move(host)](const Change& c) {
            if (!c.kinds.within(ChangeKind::ants)) host();
        });
    e->services_.redraw = [weak] {
        if (auto self = weak.lock()) self->redraw();
    };
    // 1. The preferences, and the pool every document of this editor draws its tiles from.
    e->preferences =
        e->services_.preferences ? e->services_.preferences->read() : shell::Preferences{};
    e->tile_pool =
        raster::TilePool::create(raster::TilePool::budget_from_memory_gb(e->preferences.memory_gb));
    // 2. The canvas is the canvas port's own; a new editor starts at generation 1.
    // 3. Following the preferences. The observer holds the editor weakly: the shell's list of
    // observers outlives any one editor.
    if (e->services_.preferences)
        e->preferences_subscription_ = e->services_.preferences->observe([weak] {
            if (auto self = weak.lock()) on_preferences_changed(*self);
        });
    // 4. The pen is the window's (the view installs its hook); the editor starts without one.
    // The steps the commands and sheets finish go to the running Learn guide, as the canvas
    // gestures' do; a test may listen in its place.
    e->hooks_.guide_step_done = [](std::string_view step) {
        shell::learn::report_lesson_event(step);
    };
    // 5. The recorded actions: any failure to find, read or parse the file gives none.
    e->data_folder = std::move(start.data_folder);
    e->files_part_ = make_files_part(*e, std::move(start.recent_files));
    e->actions_part_.emplace(ActionsServices{
        e->changes_, actions::ActionsStore(e->data_folder, actions::catalogue_filter_rule()),
        e->services_.toasts});
    // 6. The autosave check, on the UI thread until the editor goes. (The marching ants tick
    // on the canvas area's timer, which runs only while it shows an outline.)
    if (e->services_.timers)
        e->autosave_timer_ = e->services_.timers->start_repeating(autosave_period, [weak] {
            auto self = weak.lock();
            if (self && self->services_.autosave_check) self->services_.autosave_check();
        });
    // 7. The selection, the paths and the quick mask, over the hub's records and roads. The
    // part goes with the hub, so its calls hold the hub plainly.
    Editor* hub = e.get();
    e->selection_paths_ = std::make_shared<SelectionPathsPart>(SelectionPathsServices{
        .documents = *e,
        .ports = e->services_,
        .tools = *e->canvas_tools_part_,
        .view = *e->canvas_view_part_,
        .settings = e->canvas_tools_part_->tool_settings(),
        .tool_state = e->canvas_tools_part_->tool_state(),
        .shown_document = [hub] { return hub->canvas_refresh().shown_document(); },
        .tile_pool = [hub] { return hub->tile_pool; },
        .sample_source = [hub] { return hub->canvas_tools().sample_source(); },
        .zoom = [hub] { return hub->guide_snapping().canvas_zoom(); },
        .mode_colours = [hub] { return hub->canvas_tools().mode_colours(); },
        .refresh_canvas =
            [hub](ChangeKinds also) { hub->canvas_refresh().refresh_canvas(std::nullopt, also); },
        .drop_quick_mask_overlay = [hub] { hub->canvas_refresh().drop_quick_mask_overlay(); },
        .layers_view = [hub] { return hub->panels_view_part().layers_view(); },
        .roads = *e->command_roads_,
        .make_shape_layer =
            [hub](const std::vector<PathElement>& path) { shape_layer_of_path(*hub, path); }});
    e->layer_queue_ = std::make_shared<LayerQueuePart>(
        LayerQueueServices{*e, e->changes_, *e->canvas_tools_part_, *e->selection_paths_});
    e->step_jobs_ = make_step_jobs_road(*e);
    e->history_tab_roads_ = std::make_unique<HubHistoryBrowsing>(*e);
    e->layer_thumbnails_ = std::make_shared<LayerThumbnailsPart>(LayerThumbnailsServices{
        *e, [hub](std::uint32_t id) -> DocumentTab* { return hub->tab_by_id(id); }, e->changes_});
    e->subject_search_ = std::make_shared<SubjectSearchPart>(SubjectSearchServices{
        *e, *e->selection_paths_, e->services_, e->changes_,
        [hub](std::uint32_t id) -> DocumentTab* { return hub->tab_by_id(id); },
        *e->canvas_tools_part_});
    // 8. The other fields start at their member initialisers: no tab, the brush, black on white.
    {
        std::lock_guard lock(slot_lock());
        slot() = e;
    }
    return e;
}

Editor::~Editor() = default;

Instant Editor::now() const {
    return (services_.clock ? *services_.clock : system_clock()).now();
}

void on_preferences_changed(Editor& editor) {
    const EditorServices& services = editor.services();
    if (services.rebuild_menus) services.rebuild_menus();
    shell::Preferences before = editor.preferences;
    if (services.preferences) editor.preferences = services.preferences->read();
    // The edge drag stores the width on every move: only the inspector shows it.
    const bool width_moved = before.panel_width != editor.preferences.panel_width;
    before.panel_width = editor.preferences.panel_width;
    if (width_moved && before == editor.preferences)
        return editor.announce(ChangeKind::panel_width);
    // set_budget gives back what lies above the new budget at once.
    editor.tile_pool->set_budget(
        raster::TilePool::budget_from_memory_gb(editor.preferences.memory_gb));
    if (services.canvas) services.canvas->refresh(std::nullopt);
    // Any view switch, the language or the theme may have moved: everything is looked at again.
    editor.announce(Change::everything());
}

void on_window_appearance_changed(Editor& editor) {
    if (editor.services().canvas) editor.services().canvas->refresh(std::nullopt);
    // Every view draws in the theme's colours.
    editor.announce(Change::everything());
}

namespace {

// The canvas tools' road to what the hub keeps of the tabs and the canvas's show.
class HubCanvasToolsHost final : public CanvasToolsHost {
  public:
    explicit HubCanvasToolsHost(Editor& editor) : editor_(editor) {}
    bool mask_editing() const override { return editor_.mask_editing(); }
    void undo_redo(bool undo, Instant now) override { editor_.undo_redo(undo, now); }
    void show_working_document(const raster::Document& document,
                               std::optional<IntRect> changed) override {
        editor_.canvas_refresh().show_working_document(document, changed);
    }
    void show_shared_document(std::shared_ptr<const raster::Document> document,
                              std::optional<IntRect> changed) override {
        editor_.canvas_refresh().show_shared_document(std::move(document), changed);
    }
    void update_quick_mask_overlay() override {
        editor_.canvas_refresh().update_quick_mask_overlay();
    }
    void commit_painted_selection(BrushStroke stroke) override {
        editor_.selection_paths().commit_painted_selection(std::move(stroke));
    }
    const raster::Document* shown_document() const override {
        return editor_.canvas_refresh().shown_document();
    }
    void set_active_layer(std::uint32_t layer_id) override { editor_.set_active_layer(layer_id); }
    DocumentTab* tab_by_id(std::uint32_t id) override { return editor_.tab_by_id(id); }
    void fit_on_screen() override { editor_.canvas_refresh().fit_on_screen(std::nullopt); }
    void refresh_canvas(std::optional<IntRect> changed, ChangeKinds also) override {
        editor_.canvas_refresh().refresh_canvas(changed, also);
    }
    std::uint32_t first_look_level() const override {
        return editor_.canvas_refresh().first_look_level();
    }
    void show_first_look(raster::Document reduced, std::uint32_t level) override {
        editor_.canvas_refresh().show_first_look(std::move(reduced), level);
    }
    void drop_first_look() override { editor_.canvas_refresh().drop_first_look(); }
    void step_job_committed(std::uint32_t tab_id) override {
        editor::step_job_committed(editor_, tab_id);
    }
    SelectionPathsPart& selection_paths() override { return editor_.selection_paths(); }
    PicturePoint snap_point(PicturePoint at) const override {
        return editor_.guide_snapping().snap_point(at);
    }
    std::pair<double, double> snap_box(const IntRect& box) const override {
        return editor_.guide_snapping().snap_box(box);
    }
    std::shared_ptr<raster::TilePool> tile_pool() const override { return editor_.tile_pool; }
    void drop_text_input() override { editor_.panels_view_part().drop_text_input(); }
    void open_text_editing(bool select_all) override {
        editor_.panels_view_part().open_text_box(select_all
                                                     ? panels_view::TextBoxFocus::select_all
                                                     : panels_view::TextBoxFocus::caret_at_end);
    }

  private:
    Editor& editor_;
};

}  // namespace

namespace {

class HubShownTab final : public ShownTabReading {
  public:
    explicit HubShownTab(const Editor& editor) : editor_(editor) {}
    // None as well for an index past the tabs, as while a closed tab is taken out.
    const DocumentTab* shown_tab() const override {
        const std::optional<std::size_t>& active = editor_.active_tab;
        return active && *active < editor_.tabs.size() ? &editor_.tabs[*active] : nullptr;
    }

  private:
    const Editor& editor_;
};

}  // namespace

std::unique_ptr<ShownTabReading> make_shown_tab_reading(const Editor& editor) {
    return std::make_unique<HubShownTab>(editor);
}

CanvasToolsServices canvas_tools_services(Editor& e, CanvasShowState& show) {
    return CanvasToolsServices{e,
                               e.changes(),
                               std::make_unique<HubCanvasToolsHost>(e),
                               e.services(),
                               e.hooks(),
                               e.preferences,
                               show,
                               e.preview_part(),
                               e.canvas_view().tab_views()};
}

void forget_tab_records(Editor& editor, std::uint32_t id, bool starts_over) {
    if (starts_over)
        editor.canvas_view().start_tab_over(id);
    else
        editor.canvas_view().forget_tab(id);
    editor.layer_queue().forget_tab(id);
    editor.layer_thumbnails().forget_tab(id);
    editor.selection_paths().forget_tab(id);
    editor.subject_editing().forget_tab(id);
    editor.canvas_tools().forget_tab(id);
    if (starts_over)
        if (const Editor::Tab* tab = editor.tab_by_id(id))
            editor.canvas_tools().take_history_source(id, tab->document());
}

Editor::Tab* tab_after_released_stroke(Editor& editor) {
    editor.canvas_tools().finish_released_stroke();
    return editor.current_tab();
}

void Editor::commit_document(std::string label, raster::Document document, LayerAndSelection after,
                             std::optional<IntRect> changed) {
    // A stroke still finishing behind goes in first, so this step is laid over it.
    Tab* tab = tab_after_released_stroke(*this);
    if (!tab) return;
    LayerAndSelection before{tab->active_layer, tab->selection};
    const bool outlined = before.selection || after.selection;
    tab->active_layer = after.active_layer;
    tab->selection = after.selection;
    tab->coalesce_time.reset();
    tab->push_step(std::move(label), std::move(document), std::move(before), std::move(after));
    tab->note_change(changed, now());
    preview_part_.drop();
    if (services_.canvas) services_.canvas->refresh(changed);
    // One change: the pixels, the history and status with them, and the outline when either
    // side of the step had a selection.
    ChangeKinds kinds = ChangeKind::picture | step_change_kinds;
    if (outlined) kinds |= ChangeKind::selection;
    changes_.announce(kinds, changed);
}

void Editor::commit_coalesced(std::uint64_t key, std::string label, raster::Document document) {
    Tab* tab = tab_after_released_stroke(*this);
    if (!tab) return;
    tab->commit_coalesced_step(key, std::move(label), std::move(document), std::nullopt, now());
    preview_part().drop();
    // One change: the pixels, and the history and the panels with them.
    canvas_refresh_->refresh_canvas(std::nullopt, step_change_kinds);
}

std::string craft_word() {
    return std::string(l10n::start_tasks().photo_editing);
}

std::vector<TaskCard> start_task_cards() {
    const auto& t = l10n::start_tasks();
    struct Row {
        std::string_view key;
        l10n::Text title, description, words;
        std::string_view icon;
    };
    const std::array<Row, 8> rows{{
        {"cut-out", t.task_cut_out_title, t.task_cut_out_description, t.task_cut_out_words,
         "wand-sparkles"},
        {"retouch", t.task_retouch_title, t.task_retouch_description, t.task_retouch_words,
         "bandage"},
        {"social-post", t.task_social_post_title, t.task_social_post_description,
         t.task_social_post_words, "smartphone"},
        {"resize-web", t.task_resize_web_title, t.task_resize_web_description,
         t.task_resize_web_words, "scaling"},
        {"combine", t.task_combine_title, t.task_combine_description, t.task_combine_words,
         "blend"},
        {"add-text", t.task_add_text_title, t.task_add_text_description, t.task_add_text_words,
         "type"},
        {"fix-old", t.task_fix_old_title, t.task_fix_old_description, t.task_fix_old_words,
         "image"},
        {"collage", t.task_collage_title, t.task_collage_description, t.task_collage_words,
         "layout-grid"},
    }};
    std::vector<TaskCard> cards;
    for (std::size_t i = 0; i < rows.size(); ++i)
        cards.push_back(TaskCard{std::uint8_t(i), rows[i].key, std::string(rows[i].title),
                                 std::string(rows[i].description), std::string(rows[i].words),
                                 rows[i].icon});
    return cards;
}

}  // namespace corvel_app::editor
