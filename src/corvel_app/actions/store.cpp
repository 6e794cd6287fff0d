/*
 * Loads, saves and edits the list of recorded actions. ActionsStore::load parses the file and
 * trims it to the limits. The free functions then change the list the caller holds, and save
 * writes all of it back. The unreadable_ flag links the two: load sets it when existing content
 * could not be used, and the next save moves that file aside before writing. The new name waits in
 * notice_ until it is taken once.
 */
#include "corvel_app/actions/store.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/files.h"
#include "l10n/actions_texts.h"
#include "shell/file_helpers.h"

namespace corvel_app::actions {
namespace fs = std::filesystem;
using common::err;

namespace {

constexpr const char* file_name = "actions.json";

// Unicode White_Space as UTF-8 sequences.
constexpr std::string_view white_space[] = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80"};

// Passes repeat until one removes nothing, because stripping one kind of space can expose another.
// With " \tA" the first pass takes the space, the second the tab, and the third ends the loop.
std::string_view trim(std::string_view s) {
    for (bool again = true; again;) {
        again = false;
        for (auto w : white_space) {
            if (s.starts_with(w)) s.remove_prefix(w.size()), again = true;
            if (s.ends_with(w)) s.remove_suffix(w.size()), again = true;
        }
    }
    return s;
}

}  // namespace

std::string cut_to_chars(std::string_view text, std::size_t max_chars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls
        // only before a character's first byte. "aéb" cut to 2 stops at byte 3 and keeps "aé"
        // whole.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == max_chars) return std::string(text.substr(0, i));
        ++chars;
    }
    return std::string(text);
}

void apply_load_limits(std::vector<Action>& actions, const FilterRule& rule) {
    if (actions.size() > max_actions) actions.resize(max_actions);
    for (Action& a : actions) {
        if (a.steps.size() > max_steps) a.steps.resize(max_steps);
        a.name = cut_to_chars(a.name, max_name_chars);
        // Calling an empty std::function throws, so without a rule the filter values stay as they
        // were read.
        if (!rule) continue;
        for (Step& s : a.steps)
            if (auto* f = std::get_if<step::Filter>(&s)) rule(f->filter);
    }
}

std::vector<Step> clone_steps(const std::vector<Step>& steps) {
    return steps;
}

common::Status<> rename_without_replacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return common::ok();
    // EINVAL and ENOSYS mean the flag or the call is not supported; other errors, such as EEXIST
    // for a taken name, are returned at once. In the fallback the link is made before the old name
    // is removed, so the file has a name at every moment.
    int e = errno;
    if (e != EINVAL && e != ENOSYS)
        return err(common::system_error_text("moving " + from.filename().string(), e));
    // A file system without the flag: a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0)
        return err(common::system_error_text("moving " + from.filename().string(), errno));
    ::unlink(from.c_str());
    return common::ok();
}

ActionsStore::ActionsStore(std::optional<fs::path> folder, FilterRule rule)
    : folder_(std::move(folder)), rule_(std::move(rule)) {}

std::optional<fs::path> ActionsStore::file() const {
    if (!folder_) return std::nullopt;
    return *folder_ / file_name;
}

std::vector<Action> ActionsStore::load() {
    // Cleared first so that a repeated load does not keep the verdict of an earlier one.
    unreadable_ = false;
    if (!folder_) return {};
    auto text = shell::read_text_limited(*file(), max_file_bytes);
    if (!text) {
        // A missing file is the normal first start and leaves nothing to keep. Other read failures
        // mean something may be there, so save must not overwrite it.
        unreadable_ = text.error().errnum != ENOENT;
        return {};
    }
    auto actions = read_actions_text(*text);
    if (!actions.ok()) {
        unreadable_ = true;
        return {};
    }
    apply_load_limits(*actions, rule_);
    return std::move(*actions);
}

common::Status<> ActionsStore::save(const std::vector<Action>& actions) {
    if (!folder_) return err("no data folder");
    const fs::path target = *file();
    if (unreadable_) {
        // Keep what could not be read before anything is written over it.
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link still counts as an existing
        // entry and is moved aside too.
        if (fs::exists(fs::symlink_status(target, ec))) {
            fs::path kept;
            // Tries "actions.unreadable.json", then "actions.unreadable (2).json" and so on,
            // giving up when the 1000th name is taken as well. Giving up returns before anything
            // is written and leaves unreadable_ set.
            for (int n = 1;; ++n) {
                kept = *folder_ / (n == 1 ? std::string("actions.unreadable.json")
                                          : "actions.unreadable (" + std::to_string(n) + ").json");
                if (!fs::exists(fs::symlink_status(kept, ec))) break;
                if (n >= 1000) return err("no free name to keep the unreadable actions file");
            }
            // The free name found above could be taken in the meantime, so the move itself must
            // also refuse to replace.
            LUMARA_TRY(rename_without_replacing(target, kept));
            notice_ = kept;
        }
        // Cleared only after the move, so later saves replace the program's own file instead of
        // setting it aside.
        unreadable_ = false;
    }
    // The folder may not exist yet, as load treats a missing file as an empty list. Mode 0600 lets
    // only the owner read and write the file.
    LUMARA_TRY(common::create_folders(*folder_));
    LUMARA_TRY(common::write_file_atomically(target, write_actions_text(actions, rule_), 0600));
    return common::ok();
}

std::optional<fs::path> ActionsStore::take_set_aside_notice() {
    auto n = std::move(notice_);
    // A moved-from optional still holds a value, so without the reset a second call would return a
    // notice again.
    notice_.reset();
    return n;
}

std::string ActionsStore::take_set_aside_message() {
    auto kept = take_set_aside_notice();
    if (!kept) return {};
    return l10n::fill_placeholders(l10n::actions().set_aside,
                                   {{"name", kept->filename().string()}});
}

RecordStep record_step(std::vector<Step>& recording, Step s, const FilterRule& rule) {
    if (recording.size() >= max_steps) return RecordStep::limit_reached;
    // Normalising here keeps the list in memory equal to what a later load would give back.
    recording.push_back(normalised_step(std::move(s), rule));
    return RecordStep::recorded;
}

FinishedRecording finish_recording(std::vector<Action>& actions, std::vector<Step> recording) {
    FinishedRecording f;
    // Tested before the limit, so an empty recording with 200 actions present still reports
    // nothing recorded.
    if (recording.empty()) return f;
    if (actions.size() >= max_actions) {
        f.kind = FinishedRecording::Kind::limit_reached;
        return f;
    }
    if (recording.size() > max_steps) recording.resize(max_steps);
    f.kind = FinishedRecording::Kind::added;
    f.name = l10n::fill_placeholders(l10n::actions().action_n,
                                     {{"n", std::to_string(actions.size() + 1)}});
    // The name is copied, not moved, because finish_message still needs it from f.
    actions.push_back(Action{f.name, std::move(recording)});
    return f;
}

// The outcome of saving matters only for an added action; the other two kinds changed nothing in
// the list.
std::string finish_message(const FinishedRecording& f, const common::Status<>& saved) {
    const auto& t = l10n::actions();
    switch (f.kind) {
        case FinishedRecording::Kind::nothing_recorded:
            return std::string(t.nothing_recorded);
        case FinishedRecording::Kind::limit_reached:
            return std::string(t.action_limit);
        case FinishedRecording::Kind::added:
            break;
    }
    return l10n::fill_placeholders(saved.ok() ? t.saved_action : t.save_failed, {{"name", f.name}});
}

bool delete_step(std::vector<Action>& actions, std::size_t action, std::size_t step) {
    if (action >= actions.size() || step >= actions[action].steps.size()) return false;
    auto& steps = actions[action].steps;
    steps.erase(steps.begin() + std::ptrdiff_t(step));
    // Once the action is erased, the reference `steps` no longer means this action, and later
    // actions move down by one index.
    if (steps.empty()) actions.erase(actions.begin() + std::ptrdiff_t(action));
    return true;
}

bool delete_action(std::vector<Action>& actions, std::size_t action) {
    if (action >= actions.size()) return false;
    actions.erase(actions.begin() + std::ptrdiff_t(action));
    return true;
}

bool rename_action(std::vector<Action>& actions, std::size_t action, std::string_view text) {
    if (action >= actions.size()) return false;
    // Trimming comes before cutting, so leading spaces do not use up the 100 characters.
    std::string name = cut_to_chars(trim(text), max_name_chars);
    if (name.empty()) return false;
    actions[action].name = std::move(name);
    return true;
}

}  // namespace corvel_app::actions
