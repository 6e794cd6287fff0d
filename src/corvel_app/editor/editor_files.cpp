// The hub's side of the files part: the tabs it opens into, saves from and asks about, reached
// through the narrow `FileTabs` so the part never holds the editor.
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/construction.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/paint_stroke.h"

namespace corvel_app::editor {
namespace {

// Answers the files part's questions about tabs by passing them to the editor. Tabs are named by
// id, because a strip index shifts when an earlier tab closes. The tab and record pointers handed
// out lead into the editor's `tabs` vector, so fetch them again by id after a tab is added or
// removed. The plain reference back keeps nothing alive, so the object may be used only while the
// editor lives.
class HubFileTabs final : public FileTabs {
  public:
    explicit HubFileTabs(Editor& editor) : editor_(editor) {}

    // Returns a copy in strip order, so a caller may close or open tabs while walking through it.
    std::vector<std::uint32_t> tab_ids() const override {
        std::vector<std::uint32_t> ids;
        for (const Editor::Tab& t : editor_.tabs) ids.push_back(t.id);
        return ids;
    }
    DocumentTab* tab_by_id(std::uint32_t id) override { return editor_.tab_by_id(id); }
    TabRecord* record_of(std::uint32_t id) override {
        Editor::Tab* tab = editor_.tab_by_id(id);
        return tab ? &tab->record : nullptr;
    }
    DocumentTab* current_tab() override { return editor_.current_tab(); }
    void show_tab(std::uint32_t id) override {
        for (std::size_t i = 0; i < editor_.tabs.size(); ++i)
            if (editor_.tabs[i].id == id) editor_.activate_document_tab(i);
    }
    std::uint32_t push_document_tab(DocumentTab tab, TabRecord record) override {
        Editor::Tab made(std::move(tab));
        const std::optional<std::uint8_t> guide_task = record.guide_task;
        made.record = std::move(record);
        editor_.push_document_tab(std::move(made), guide_task);
        // `made` has been moved from, so the id is read from the stored tab, which was appended
        // and is therefore last.
        return editor_.tabs.back().id;
    }
    void add_document_tab(raster::Document document, std::optional<std::string> name,
                          std::optional<std::uint8_t> guide_task) override {
        editor_.add_document_tab(std::move(document), std::move(name), guide_task);
    }
    std::shared_ptr<raster::TilePool> tile_pool() const override { return editor_.tile_pool; }
    void start_tab_over(std::uint32_t id) override {
        Editor::Tab* tab = editor_.tab_by_id(id);
        if (!tab) return;
        // A leftover "Don’t Save" mark would hide later work: with 5 kept here, the tab would
        // count as unchanged if its edit count came to 5 again.
        tab->saved_change_count.reset();
        forget_tab_records(editor_, id, true);
        // The canvas tools are one set for the whole editor, so restarting a tab in the background
        // must leave them alone.
        if (editor_.current_tab() == tab) editor_.canvas_tools().reset_tool_states();
    }
    bool has_unsaved_changes(std::uint32_t id) const override {
        for (const Editor::Tab& t : editor_.tabs)
            if (t.id == id) return t.has_unsaved_changes();
        return false;
    }
    // Writes no file, only remembers the count: marked at 7, the tab has no unsaved changes until
    // an edit moves the count on.
    void keep_unsaved_changes(std::uint32_t id) override {
        if (Editor::Tab* tab = editor_.tab_by_id(id)) tab->saved_change_count = tab->edit_count;
    }
    void finish_released_stroke() override { editor_.canvas_tools().finish_released_stroke(); }
    void clear_tool_previews() override { editor_.canvas_tools().drop_tool_previews(); }
    void guide_step_done(std::string_view step) override { editor_.guide_step_done(step); }

  private:
    Editor& editor_;
};

}  // namespace

std::shared_ptr<FilesPart> make_files_part(Editor& editor,
                                           std::vector<std::filesystem::path> recent_files) {
    return std::make_shared<FilesPart>(std::make_unique<HubFileTabs>(editor), editor.changes(),
                                       editor.journal_part(), editor.services(),
                                       std::move(recent_files));
}

}  // namespace corvel_app::editor
