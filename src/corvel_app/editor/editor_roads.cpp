// The roads the menus' commands and the assistants take into the hub: each a small class here,
// made with the editor and living as long as it, so neither caller needs the whole editor.
#include <memory>

#include "corvel_app/editor/construction.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/editor/layer_edit_ops.h"
#include "corvel_app/editor/refresh.h"

namespace corvel_app::editor {
namespace {

// The menus' commands' road: each passes the command to the editor core's own code, which
// commits and announces its steps.
class HubCommandRoads final : public CommandRoads {
  public:
    // Keeps a reference rather than a shared pointer: the editor owns this road, and an owning
    // pointer back would keep both alive for good.
    explicit HubCommandRoads(Editor& editor) : editor_(editor) {}

    DocumentTab* current_tab() override { return editor_.current_tab(); }
    void notice(ToastRequest toast) override { editor_.notice(std::move(toast)); }
    std::function<void()> progress_notice(std::string text) override {
        return editor_.progress_notice(std::move(text));
    }
    Instant now() const override { return editor_.now(); }
    // The preview goes first, then the whole picture is redrawn (no rectangle given); in the other
    // order the redraw would still find the preview in place.
    void dismiss_preview() override {
        editor_.preview_part().drop();
        editor_.canvas_refresh().refresh_canvas(std::nullopt);
    }
    commands::CommandsState& commands_keeping() override { return editor_.commands_keeping(); }
    ExecutorPort* executor() const override { return editor_.services().executor; }
    std::shared_ptr<raster::TilePool> picture_tiles() const override { return editor_.tile_pool; }
    // The new tab belongs to no guided task, hence the empty last argument. A name is passed every
    // time, so the "Untitled" fallback is not used on this road.
    void add_new_picture(raster::Document document, std::string name) override {
        editor_.add_document_tab(std::move(document), std::move(name), std::nullopt);
    }
    FilesPart& files_part() override { return editor_.files_part(); }
    void fill_selected_area(FillSource content, float opacity) override {
        fill_selection(editor_, editor_.tool_state(), editor_.mask_editing(), content, opacity);
    }
    bool mask_editing() const override { return editor_.mask_editing(); }
    Tool active_tool() const override { return editor_.tool_state().tool(); }
    void activate_tool(Tool tool) override { editor_.canvas_tools().select_tool(tool); }
    // The service may be unset, and calling an empty `std::function` throws, so it is tested
    // first. Unset means animations are on here, while `fit_picture_in_view` below takes unset as
    // off.
    bool animations_off() const override {
        const auto& off = editor_.services().animations_off;
        return off && off();
    }

    ClipboardPort* clipboard() const override { return editor_.services().clipboard; }
    void copy_to_clipboard(bool cut, bool merged) override {
        copy_selection(editor_, editor_.hooks(), editor_.services().clipboard, cut, merged);
    }
    const tools::ToolState& active_tool_state() const override { return editor_.tool_state(); }
    bool begin_layer_transform() override { return editor_.canvas_tools().begin_free_transform(); }
    void add_fill_layer(std::uint8_t kind) override {
        new_fill_layer(editor_, editor_.canvas_tools(), kind);
    }
    // The callback is an undo that may run long after this call, so it holds the editor weakly and
    // does nothing once the editor is gone. It acts on the tab shown when it runs, with the time
    // read then, and `undo_redo` stays silent during a pointer gesture.
    void auto_correct(AutoCorrection correction) override {
        auto_adjust(editor_, correction, [weak = editor_.weak_from_this()] {
            if (auto e = weak.lock()) e->undo_redo(true, e->now());
        });
    }
    void fit_picture_from(std::optional<Instant> start) override {
        editor_.canvas_refresh().fit_on_screen(start);
    }
    void return_to_start() override { editor_.show_start_screen(); }
    std::weak_ptr<StepJobsEditing> step_jobs_handle() override {
        return editor_.step_jobs_handle();
    }
    // The shared pointer made here is temporary, so the caller gets only a weak handle and must
    // lock it before each use. `shared_from_this` throws unless a shared pointer already owns the
    // editor, so this cannot be called during its construction or destruction.
    std::weak_ptr<DocumentEditing> document_editing_handle() override {
        return std::shared_ptr<DocumentEditing>(editor_.shared_from_this());
    }

  private:
    Editor& editor_;
};

// The assistants' road: the picture in view, its commit and the fit after a change of size.
class HubAiEditing final : public AiEditing {
  public:
    explicit HubAiEditing(Editor& editor) : editor_(editor) {}

    DocumentTab* current_tab() override { return editor_.current_tab(); }
    // Gives an empty string when the start screen shows, as there is no current tab then.
    std::string shown_document_name() override {
        const Editor::Tab* tab = editor_.current_tab();
        return tab ? tab->record.name : std::string();
    }
    bool shown_mask_edited() override { return editor_.mask_editing(); }
    std::pair<std::vector<float>, std::vector<float>> shown_mode_colours() const override {
        return editor_.canvas_tools().mode_colours();
    }
    void commit_document(std::string label, raster::Document document, LayerAndSelection after,
                         std::optional<IntRect> changed) override {
        editor_.commit_document(std::move(label), std::move(document), std::move(after), changed);
    }
    void notice(ToastRequest toast) override { editor_.notice(std::move(toast)); }
    void fit_picture_in_view() override {
        const auto& off = editor_.services().animations_off;
        // Without the service the fit is made at once. With it, a true answer also passes no start
        // time, and a false one passes the present instant, from which the fit is animated.
        const bool at_once = !off || off();
        editor_.canvas_refresh().fit_on_screen(at_once ? std::nullopt
                                                       : std::optional<Instant>(editor_.now()));
    }
    void export_shown_picture(ExportOptions options, std::shared_ptr<ExportReply> reply) override {
        editor_.files_part().export_document(std::move(options), std::move(reply));
    }
    commands::CommandsState& commands_keeping() override { return editor_.commands_keeping(); }
    FilesPart& files_part() override { return editor_.files_part(); }
    void set_active_layer(std::uint32_t layer_id) override { editor_.set_active_layer(layer_id); }
    // The road shares the editor's life: a handle to it holds the editor, as the editor's own did.
    std::weak_ptr<AiEditing> ai_editing_handle() override { return ai_editing(editor_); }
    SubjectSearchPart& subject_editing() override { return editor_.subject_editing(); }
    ExecutorPort* executor() const override { return editor_.services().executor; }

  private:
    Editor& editor_;
};

}  // namespace

// Building the road only stores the reference, so it does not depend on which other parts exist
// yet; those are looked up at each call. The caller gets the interface, as the class itself is
// local to this file.
std::unique_ptr<CommandRoads> make_command_roads(Editor& editor) {
    return std::make_unique<HubCommandRoads>(editor);
}

std::unique_ptr<AiEditing> make_ai_editing(Editor& editor) {
    return std::make_unique<HubAiEditing>(editor);
}

// Uses the shared pointer's aliasing form: the result points at the road but counts as an owner of
// the editor. If the window and an assistant each hold one, the count is 2; when the window lets
// go it is 1, and editor and road both stay. The road itself is still deleted by the editor's
// `ai_editing_`, never by a holder. Call it only on an editor already owned by a shared pointer
// and after the road was made, or the result points at nothing while still holding the editor.
std::shared_ptr<AiEditing> ai_editing(Editor& editor) {
    // Shares the editor's ownership: the road cannot outlive what it reaches.
    return std::shared_ptr<AiEditing>(editor.shared_from_this(), editor.ai_editing_.get());
}

}  // namespace corvel_app::editor
