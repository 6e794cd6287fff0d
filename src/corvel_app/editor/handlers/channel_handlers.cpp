// The Channels list's handlers: viewing one colour channel, choosing a saved selection, saving
// the selection, loading a saved selection or a channel back, renaming and deleting; and the
// tool rail's keys.
#include "corvel_app/editor/handlers/channel_handlers.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "corvel_app/actions/store.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/handlers/handlers_state.h"
#include "corvel_app/editor/panels/channel_rows.h"
#include "corvel_app/editor/tasks/canvas_tool_tasks.h"
#include "corvel_app/editor/tasks/editor_step_host.h"
#include "corvel_app/editor/tasks/saved_selection_step.h"
#include "corvel_app/editor/tasks/step_jobs.h"
#include "corvel_app/file_tasks/selection_task.h"
#include "corvel_app/ops/refusal.h"
#include "l10n/inspector_texts.h"
#include "records/saved_channels.h"

namespace corvel_app::editor::handlers {
namespace {

// A sticky toast says why nothing changed.
void refuse(DocumentEditing& e, std::string_view text) {
    e.notice(ToastRequest{std::string(text), true, {}, {}});
    e.announce(Change::everything());
}

// Edits the saved selections of a copy of the shown picture and commits it as one step; an
// index past the list says so and changes nothing.
template <class Edit>
bool edit_saved_channels(DocumentEditing& e, std::size_t index, std::string label, Edit edit) {
    DocumentTab* tab = e.current_tab();
    if (!tab) return false;
    raster::Document doc = tab->document().shallow_clone();
    std::vector<records::SavedChannel> channels = records::read_saved_channels(doc.kept_resources);
    if (index >= channels.size()) {
        refuse(e, ops::edit_refusal_text(ops::EditRefusal::nothing_to_change));
        return false;
    }
    edit(channels);
    if (!records::write_saved_channels(doc, channels)) {
        refuse(e, ops::edit_refusal_text(ops::EditRefusal::too_large));
        return false;
    }
    e.commit_document(std::move(label), std::move(doc), {tab->active_layer, tab->selection},
                      IntRect{0, 0, 1, 1});
    return true;
}

}  // namespace

void view_channel(Editor& editor, std::optional<unsigned> channel) {
    commands::view_channel(editor, channel);
}

void choose_channel_row(Editor& editor, std::string_view row_id) {
    const panels::ChannelRow row = panels::parse_channel_row(row_id);
    switch (row.kind) {
        case panels::ChannelRow::Kind::colour:
            view_channel(editor,
                         row.index > 64 ? std::optional<unsigned>(64) : unsigned(row.index));
            return;
        case panels::ChannelRow::Kind::saved:
            if (Editor::Tab* tab = editor.current_tab()) {
                editor.tab_panels().of(tab->id).selected_saved_channel = std::size_t(row.index);
                editor.announce(Change{ChangeKind::window, std::nullopt});
            }
            return;
        case panels::ChannelRow::Kind::composite:
            view_channel(editor, std::nullopt);
            return;
    }
}

void select_tool_by_key(Editor& editor, std::string_view key) {
    if (const auto t = tool_by_key(key)) editor.canvas_tools().select_tool(*t);
}

void save_selection(Editor& editor) {
    commands::save_selection(editor, commands::SaveSelectionNotice::applying);
}

void load_saved_selection(Editor& editor, bool saved, std::size_t index, std::uint8_t combine) {
    Editor::Tab* tab = editor.current_tab();
    if (!tab) return;
    auto doc = std::make_shared<raster::Document>(tab->document().shallow_clone());
    const std::uint32_t tab_id = tab->id;
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    const auto read = [doc, saved, index]() -> std::optional<Selection> {
        if (saved) return corvel_app::file_tasks::load_saved_selection_task(*doc, index);
        return corvel_app::file_tasks::colour_channel_mask(*doc, index);
    };
    ExecutorPort* executor = editor.services().executor;
    if (!executor) {
        tasks::finish_load_saved_selection(editor, tab_id, combine, read());
        return;
    }
    executor->background([read, weak, tab_id, combine, executor] {
        auto mask = std::make_shared<std::optional<Selection>>(read());
        executor->foreground([weak, tab_id, combine, mask] {
            if (auto e = weak.lock())
                tasks::finish_load_saved_selection(*e, tab_id, combine, std::move(*mask));
        });
    });
}

void rename_saved_selection(DocumentEditing& editor, std::string_view row_id,
                            std::string_view name) {
    const panels::ChannelRow row = panels::parse_channel_row(row_id);
    if (row.kind != panels::ChannelRow::Kind::saved) return;
    if (row.index >= tasks::max_saved_selections) {
        refuse(editor, ops::edit_refusal_text(ops::EditRefusal::nothing_to_change));
        return;
    }
    edit_saved_channels(
        editor, std::size_t(row.index), std::string(l10n::inspector().rename_saved_selection_step),
        [&](std::vector<records::SavedChannel>& channels) {
            channels[row.index].name = actions::cut_to_chars(name, tasks::max_saved_selection_name);
        });
}

void delete_saved_selection(DocumentEditing& editor, std::optional<std::size_t>& chosen) {
    if (!chosen) return;
    if (!edit_saved_channels(editor, *chosen,
                             std::string(l10n::inspector().delete_saved_selection_step),
                             [&](std::vector<records::SavedChannel>& channels) {
                                 channels.erase(channels.begin() + std::ptrdiff_t(*chosen));
                             }))
        return;
    chosen.reset();
    // The Channels list's chosen row.
    editor.announce(Change{ChangeKind::window, std::nullopt});
}

}  // namespace corvel_app::editor::handlers
