/*
 * Puts a save question before a tab's closing or the program's quitting and runs the caller's
 * continuation once the answers allow it. Both entry points share one question, whose answer
 * arrives later in a callback; callbacks hold the editor weakly and find tabs again by id, since
 * either may be gone by then. For one tab, "Don’t Save" takes effect at once; the quit walk
 * collects such answers and applies them at its end.
 */
#include "corvel_app/editor/unsaved_prompts.h"

#include <set>
#include <string>
#include <vector>

#include "corvel_app/editor/paint_stroke.h"
#include "l10n/base_texts.h"
#include "l10n/editor_texts.h"

namespace corvel_app::editor {

using Tab = Editor::Tab;

namespace {

void apply_dont_save(Editor& editor, Tab& tab) {
    tab.saved_change_count = tab.edit_count;
    if (editor.services().remove_journal_entry) editor.services().remove_journal_entry(tab.id);
}

// Asks the one question; `answered(false)` after the tab was saved, `answered(true)` for
// "Don’t Save"; Cancel, a closed prompt and a failed save call nothing.
void ask_save(Editor& editor, std::uint32_t tab_id, std::function<void(bool dont_save)> answered) {
    Tab* tab = editor.tab_by_id(tab_id);
    if (!tab || !editor.services().prompt) return;
    const auto& t = l10n::editor();
    PromptRequest request{
        l10n::fill_placeholders(t.save_changes_to, {{"name", tab->record.name}}),
        std::string(t.unsaved_lost),
        {std::string(t.save), std::string(t.dont_save), std::string(l10n::base().cancel)},
        0,
        2};
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    editor.services().prompt->ask(
        std::move(request),
        [weak, tab_id, answered = std::move(answered)](std::optional<std::size_t> answer) {
            auto self = weak.lock();
            // Cancel is answer 2 and matches neither branch below, so it ends here like a closed
            // prompt.
            if (!self || !answer || !self->tab_by_id(tab_id)) return;
            if (*answer == 0) {
                if (!self->services().save_document) return;
                self->services().save_document(tab_id, [answered](bool saved) {
                    if (saved) answered(false);
                });
            } else if (*answer == 1) {
                answered(true);
            }
        });
}

// Asks about one tab per call: the callback calls this again, and the scan restarts at index 0
// because tabs may have changed meanwhile. `asked` keeps a "Don’t Save" tab, still unsaved until
// the end, from being asked about again. With tabs 3 and 5 unsaved, "Don’t Save" for 3 and Cancel
// for 5 drops the collected {3}, so tab 3 stays unsaved.
void quit_walk(Editor& editor, std::set<std::uint32_t> asked,
               std::vector<std::uint32_t> dont_save_ids, std::function<void()> then) {
    for (std::size_t i = 0; i < editor.tabs.size(); ++i) {
        Tab& tab = editor.tabs[i];
        if (!tab.has_unsaved_changes() || asked.count(tab.id)) continue;
        const std::uint32_t id = tab.id;
        editor.activate_document_tab(i);
        std::weak_ptr<Editor> weak = editor.weak_from_this();
        ask_save(editor, id, [weak, id, asked, dont_save_ids, then](bool dont_save) mutable {
            auto self = weak.lock();
            if (!self) return;
            asked.insert(id);
            if (dont_save) dont_save_ids.push_back(id);
            quit_walk(*self, std::move(asked), std::move(dont_save_ids), std::move(then));
        });
        // The walk goes on only from the callback, so one prompt is open at a time.
        return;
    }
    // Every tab was answered: only now do the "Don’t Save" answers take effect.
    for (std::uint32_t id : dont_save_ids)
        if (Tab* tab = editor.tab_by_id(id)) apply_dont_save(editor, *tab);
    then();
}

}  // namespace

void prompt_save_changes(Editor& editor, std::uint32_t tab_id, std::function<void()> then) {
    std::weak_ptr<Editor> weak = editor.weak_from_this();
    ask_save(editor, tab_id, [weak, tab_id, then = std::move(then)](bool dont_save) {
        auto self = weak.lock();
        if (!self) return;
        if (dont_save) {
            Tab* tab = self->tab_by_id(tab_id);
            if (!tab) return;
            apply_dont_save(*self, *tab);
        }
        then();
    });
}

void prompt_unsaved_on_quit(Editor& editor, std::function<void()> then) {
    // Must precede the walk, so that an edit this call leaves is seen by the unsaved check.
    editor.canvas_tools().finish_released_stroke();
    quit_walk(editor, {}, {}, std::move(then));
}

}  // namespace corvel_app::editor
