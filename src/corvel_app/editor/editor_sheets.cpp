// The hub's side of the sheets: the road `SheetHosting` the sheets host reaches it through, with
// the previews a sheet shows in place of the tab's picture and selection and the roads its Apply
// takes. Every setter here announces what it changed.
#include "corvel_app/editor/construction.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/selection_paths_part.h"

namespace corvel_app::editor {
namespace {

// The value leaves `slot` now; whatever only it held is freed where the background work runs,
// since freeing a large picture's tiles holds the UI thread for tens of milliseconds.
template <class T>
void release_in_background(ExecutorPort* executor, std::optional<T>& slot) {
    if (!slot) return;
    if (!executor) {
        slot.reset();
        return;
    }
    auto leaving = std::make_shared<std::optional<T>>(std::move(slot));
    slot.reset();
    executor->background([leaving] { leaving->reset(); });
}

// A preview came (`now`), or went without being kept (`had` and not `now`).
ChangeKinds preview_turn(bool had, bool now) {
    if (now) return ChangeKind::preview_start;
    return had ? ChangeKinds(ChangeKind::preview_stop) : ChangeKinds{};
}

// What a sheet's close announces beside the sheet going: how its preview ended.
ChangeKinds preview_end(bool kept, bool document, bool selection) {
    ChangeKinds k = ChangeKind::sheets;
    if (kept) k |= ChangeKind::preview_commit;
    if (document) k |= ChangeKind::picture;
    if (selection) k |= ChangeKind::selection;
    if (!kept && (document || selection)) k |= ChangeKind::preview_stop;
    return k;
}

class HubSheetHosting final : public SheetHosting {
  public:
    explicit HubSheetHosting(Editor& editor) : editor_(editor) {}

    DocumentTab* tab_by_id(std::uint32_t id) override { return editor_.tab_by_id(id); }
    const raster::Document* shown_picture() const override {
        return editor_.canvas_refresh().shown_document();
    }
    ExecutorPort* executor() const override { return editor_.services().executor; }

    bool preview_picture_shown() const override {
        return editor_.preview_part().shown() ||
               editor_.canvas_refresh().show().sheet_look.has_value();
    }
    bool preview_selection_shown() const override {
        return editor_.canvas_tools_part().preview_selection.has_value();
    }
    void show_preview_picture(std::optional<raster::Document> document) override {
        const bool had = preview_picture_shown();
        editor_.canvas_refresh().drop_first_look();
        release_preview_picture();
        PreviewPart& preview = editor_.preview_part();
        preview.show(std::move(document));
        editor_.canvas_refresh().refresh_canvas(std::nullopt, preview_turn(had, preview.shown()));
    }
    void show_preview_selection(std::optional<Selection> selection) override {
        std::optional<Selection> leaving =
            editor_.canvas_tools().show_preview_selection(std::move(selection));
        release_in_background(executor(), leaving);
    }
    void release_preview_picture() override {
        std::optional<raster::Document> leaving = editor_.preview_part().take();
        release_in_background(executor(), leaving);
    }
    void release_preview_selection() override {
        std::optional<Selection> leaving = editor_.canvas_tools().take_preview_selection();
        release_in_background(executor(), leaving);
    }
    void end_sheet_previews(bool kept) override {
        const bool had_document = preview_picture_shown();
        const bool had_selection = preview_selection_shown();
        editor_.canvas_refresh().drop_first_look();
        release_preview_picture();
        release_preview_selection();
        if (had_document || had_selection)
            editor_.canvas_refresh().hand_canvas_picture(std::nullopt);
        // One change for the close: the sheet, and the preview it took off the canvas or kept.
        editor_.changes().announce(preview_end(kept, had_document, had_selection));
    }

    void finish_released_stroke() override { tab_after_released_stroke(editor_); }

    const tools::RgbColour& working_colour(bool main) const override {
        const tools::ToolState& state = editor_.tool_state();
        return main ? state.main_colour() : state.second_colour();
    }
    void set_working_colour(bool main, tools::RgbColour colour) override {
        editor_.canvas_tools().set_working_colour(main, colour);
    }
    void choose_text_font(std::string family) override {
        tools::ToolSettings settings = editor_.tool_settings();
        settings.text_font = std::move(family);
        // The layers panel's next render restyles the active text layer with it.
        editor_.canvas_tools().set_tool_settings(settings, true);
    }
    const tools::ToolState& active_tool_state() const override { return editor_.tool_state(); }
    std::pair<std::vector<float>, std::vector<float>> shown_mode_colours() const override {
        return editor_.canvas_tools().mode_colours();
    }
    bool mask_editing() const override { return editor_.mask_editing(); }

    std::shared_ptr<raster::TilePool> picture_tiles() const override { return editor_.tile_pool; }
    void add_new_picture(raster::Document document, std::string name) override {
        editor_.add_document_tab(std::move(document), std::move(name), std::nullopt);
    }
    void export_picture(const ExportOptions& options) override {
        editor_.files_part().export_document(options);
    }
    void fill_selected_area(FillSource content, float opacity) override {
        editor_.command_roads().fill_selected_area(content, opacity);
    }
    void change_selection(std::string label, std::optional<Selection> selection) override {
        editor_.selection_paths().change_selection(std::move(label), std::move(selection));
    }
    SelectionPathsPart& selection_paths() override { return editor_.selection_paths(); }
    commands::CommandsState& commands_keeping() override { return editor_.commands_keeping(); }
    void fit_picture_from(std::optional<Instant> start) override {
        editor_.canvas_refresh().fit_on_screen(start);
    }
    std::weak_ptr<StepJobsEditing> step_jobs_handle() override {
        return editor_.step_jobs_handle();
    }

  private:
    Editor& editor_;
};

}  // namespace

std::unique_ptr<SheetHosting> make_sheet_hosting(Editor& editor) {
    return std::make_unique<HubSheetHosting>(editor);
}

}  // namespace corvel_app::editor
