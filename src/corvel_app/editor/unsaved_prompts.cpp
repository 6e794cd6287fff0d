// The prompts that stand between a tab with unsaved changes and its closing, or the program's
// quitting.
#include <set>
#include <string>
#include <vector>

#include "corvel_app/editor/files.h"
#include "l10n/base_texts.h"
#include "l10n/editor_texts.h"

namespace corvel_app::editor {

void FilesPart::apply_dont_save(std::uint32_t tab_id) {
    tabs_->keep_unsaved_changes(tab_id);
    if (services_.remove_journal_entry) services_.remove_journal_entry(tab_id);
}

// Asks the one question; `answered(false)` after the tab was saved, `answered(true)` for
// "Don’t Save"; Cancel, a closed prompt and a failed save call nothing.
void FilesPart::ask_save(std::uint32_t tab_id, std::function<void(bool dont_save)> answered) {
    const TabRecord* record = tabs_->record_of(tab_id);
    if (!record || !services_.prompt) return;
    const auto& t = l10n::editor();
    PromptRequest request{
        l10n::fill_placeholders(t.save_changes_to, {{"name", record->name}}),
        std::string(t.unsaved_lost),
        {std::string(t.save), std::string(t.dont_save), std::string(l10n::base().cancel)},
        0,
        2};
    std::weak_ptr<FilesPart> weak = weak_from_this();
    services_.prompt->ask(std::move(request), [weak, tab_id, answered = std::move(answered)](
                                                  std::optional<std::size_t> answer) {
        auto self = weak.lock();
        if (!self || !answer || !self->tabs_->tab_by_id(tab_id)) return;
        if (*answer == 0) {
            if (!self->services_.save_document) return;
            self->services_.save_document(tab_id, [answered](bool saved) {
                if (saved) answered(false);
            });
        } else if (*answer == 1) {
            answered(true);
        }
    });
}

void FilesPart::quit_walk(std::set<std::uint32_t> asked, std::vector<std::uint32_t> dont_save_ids,
                          std::function<void()> then) {
    for (std::uint32_t id : tabs_->tab_ids()) {
        if (!tabs_->has_unsaved_changes(id) || asked.count(id)) continue;
        tabs_->show_tab(id);
        std::weak_ptr<FilesPart> weak = weak_from_this();
        ask_save(id, [weak, id, asked, dont_save_ids, then](bool dont_save) mutable {
            auto self = weak.lock();
            if (!self) return;
            asked.insert(id);
            if (dont_save) dont_save_ids.push_back(id);
            self->quit_walk(std::move(asked), std::move(dont_save_ids), std::move(then));
        });
        return;
    }
    // Every tab was answered: only now do the "Don’t Save" answers take effect.
    for (std::uint32_t id : dont_save_ids)
        if (tabs_->tab_by_id(id)) apply_dont_save(id);
    then();
}

void FilesPart::prompt_save_changes(std::uint32_t tab_id, std::function<void()> then) {
    std::weak_ptr<FilesPart> weak = weak_from_this();
    ask_save(tab_id, [weak, tab_id, then = std::move(then)](bool dont_save) {
        auto self = weak.lock();
        if (!self) return;
        if (dont_save) {
            if (!self->tabs_->tab_by_id(tab_id)) return;
            self->apply_dont_save(tab_id);
        }
        then();
    });
}

void FilesPart::prompt_unsaved_on_quit(std::function<void()> then) {
    tabs_->finish_released_stroke();
    quit_walk({}, {}, std::move(then));
}

}  // namespace corvel_app::editor
