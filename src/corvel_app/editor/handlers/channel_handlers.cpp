// The Channels list's handlers: choosing a channel row (a colour channel or a saved selection),
// saving the selection, loading a saved selection or a channel back, renaming and deleting; and the
// tool rail's keys.
#include "corvel_app/editor/handlers/channel_handlers.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "corvel_app/actions/store.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/commands/handlers.h"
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

// Edits the saved selections of a copy of the shown picture and commits it as one step, after
// `before_commit` (so the step's announcement shows what it changed too); an index past the
// list says so and changes nothing.
template <class Edit, class BeforeCommit>
bool edit_saved_channels(DocumentEditing& e, std::size_t index, std::string label, Edit edit,
                         BeforeCommit before_commit) {
    DocumentTab* tab = e.current_tab();
    if (!tab) return false;
    raster::Document doc = tab->document().shallow_clone();
    std::vector<records::SavedChannel> channels = records::read_saved_channels(doc.kept_resources);
    // This check comes before the edit runs, so the edit callbacks can use the index without
    // testing it themselves.
    if (index >= channels.size()) {
        sticky_refusal(e, ops::edit_refusal_text(ops::EditRefusal::nothing_to_change));
        return false;
    }
    edit(channels);
    // The list is written into the clone only. When it doesn't fit, the clone is dropped and the
    // shown picture keeps its old list.
    if (!records::write_saved_channels(doc, channels)) {
        sticky_refusal(e, ops::edit_refusal_text(ops::EditRefusal::too_large));
        return false;
    }
    // Runs only once both refusals are behind, so its side effect never happens without the commit
    // that follows.
    before_commit();
    // The edit reaches only the saved list and no layer pixels, so the smallest area, a single
    // pixel, is named as changed.
    e.commit_document(std::move(label), std::move(doc), {tab->active_layer, tab->selection},
                      IntRect{0, 0, 1, 1});
    return true;
}

}  // namespace

void choose_channel_row(SelectionPathsPart& paths, std::string_view row_id) {
    const panels::ChannelRow row = panels::parse_channel_row(row_id);
    switch (row.kind) {
        case panels::ChannelRow::Kind::colour:
            // The index comes from the row's text and can be any 64-bit number, so it is capped at
            // 64 before it is passed on.
            paths.view_channel(std::min<std::uint64_t>(row.index, 64));
            return;
        case panels::ChannelRow::Kind::saved:
            paths.choose_saved_channel(std::size_t(row.index));
            return;
        case panels::ChannelRow::Kind::composite:
            paths.view_channel(std::nullopt);
            return;
    }
}

void select_tool_by_key(CommandRoads& roads, std::string_view key) {
    // A key that belongs to no tool does nothing.
    if (const auto t = tool_by_key(key)) roads.activate_tool(*t);
}

void save_selection(SelectionPathsPart& paths) {
    commands::save_selection(paths.command_roads(), commands::SaveSelectionNotice::applying);
}

void load_saved_selection(SelectionPathsPart& paths, bool saved, std::size_t index,
                          std::uint8_t combine) {
    const DocumentTab* tab = paths.current_tab();
    if (!tab) return;
    // The reading works on its own clone, held by a shared pointer, so the user can go on editing
    // while it runs and the clone lasts as long as the closure does.
    auto doc = std::make_shared<raster::Document>(tab->document().shallow_clone());
    const std::uint32_t tab_id = tab->id;
    // Held weakly so that a waiting job doesn't keep the part alive.
    std::weak_ptr<SelectionPathsPart> weak = paths.weak_from_this();
    const auto read = [doc, saved, index]() -> std::optional<Selection> {
        if (saved) return corvel_app::file_tasks::load_saved_selection_task(*doc, index);
        return corvel_app::file_tasks::colour_channel_mask(*doc, index);
    };
    ExecutorPort* executor = paths.executor();
    // Without an executor the same reading and finishing run in this call, so the result is there
    // when it returns.
    if (!executor) {
        tasks::finish_load_saved_selection(paths, tab_id, combine, read());
        return;
    }
    executor->background([read, weak, tab_id, combine, executor] {
        // The mask sits behind a shared pointer so that copying the closure doesn't copy the mask.
        auto mask = std::make_shared<std::optional<Selection>>(read());
        executor->foreground([weak, tab_id, combine, mask] {
            // If the part has gone in the meantime, the mask is dropped. The tab id is the one
            // from the start of the load, since another tab may be showing by now.
            if (auto part = weak.lock())
                tasks::finish_load_saved_selection(*part, tab_id, combine, std::move(*mask));
        });
    });
}

void rename_saved_selection(DocumentEditing& editor, std::string_view row_id,
                            std::string_view name) {
    const panels::ChannelRow row = panels::parse_channel_row(row_id);
    if (row.kind != panels::ChannelRow::Kind::saved) return;
    // The limit is checked on the 64-bit index, before the cast to std::size_t could cut it short.
    if (row.index >= tasks::max_saved_selections) {
        sticky_refusal(editor, ops::edit_refusal_text(ops::EditRefusal::nothing_to_change));
        return;
    }
    edit_saved_channels(
        editor, std::size_t(row.index), std::string(l10n::inspector().rename_saved_selection_step),
        [&](std::vector<records::SavedChannel>& channels) {
            // A name that is too long is shortened, not refused.
            channels[row.index].name = actions::cut_to_chars(name, tasks::max_saved_selection_name);
        },
        [] {});
}

void delete_saved_selection(SelectionPathsPart& paths) {
    const DocumentTab* tab = paths.current_tab();
    const std::optional<std::size_t> chosen =
        tab ? paths.chosen_saved_channel(tab->id) : std::nullopt;
    // With no tab or no chosen row there is nothing to delete, and nothing is said about it.
    if (!chosen) return;
    // The Channels list shows no row chosen with the step that removed it.
    edit_saved_channels(
        paths.document_editing(), *chosen,
        std::string(l10n::inspector().delete_saved_selection_step),
        [&](std::vector<records::SavedChannel>& channels) {
            // Later entries move up by one: after entry 1 of three is erased, the old entry 2
            // answers to index 1. The choice is therefore forgotten before the commit, or it would
            // point at a different selection.
            channels.erase(channels.begin() + std::ptrdiff_t(*chosen));
        },
        [&] { paths.forget_saved_channel_choice(); });
}

}  // namespace corvel_app::editor::handlers
