#pragma once
// The recorded actions of the user: "actions.json" in the data folder, loaded once when the
// editor starts and saved after every change, with the list's limits kept while recording.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "corvel_app/actions/steps.h"

namespace corvel_app::actions {

inline constexpr std::size_t max_actions = 200;
inline constexpr std::size_t max_steps = 500;
inline constexpr std::size_t max_name_chars = 100;
// A file larger than this is not an actions file the program wrote; it is set aside unread.
inline constexpr std::size_t max_file_bytes = 64u << 20;

// The first `max_chars` Unicode characters of UTF-8 text.
std::string cut_to_chars(std::string_view text, std::size_t max_chars);

// The loading limits, in order: the first 200 actions, the first 500 steps of each, names cut
// to 100 characters, filter values brought to their settings through `rule`.
void apply_load_limits(std::vector<Action>& actions, const FilterRule& rule);

// A deep copy of the steps (the lists of filters and adjustments included).
std::vector<Step> clone_steps(const std::vector<Step>& steps);

// Moves `from` to `to` unless `to` exists; never replaces a file.
common::Status<> rename_without_replacing(const std::filesystem::path& from,
                                          const std::filesystem::path& to);

class ActionsStore {
  public:
    // `folder` is the data folder (none: nothing is read or written); `rule` brings filter
    // values to their settings when loading and when a non-finite value is recorded.
    ActionsStore(std::optional<std::filesystem::path> folder, FilterRule rule);

    // Reads the file. A missing file is an empty list; a file that cannot be read or parsed is
    // an empty list too, and is moved aside before the first save writes over it.
    std::vector<Action> load();
    bool loaded_unreadable() const { return unreadable_; }

    // Writes the whole list through a temporary file that replaces "actions.json" only once
    // complete. A file set aside by this save is reported once by set_aside_notice.
    common::Status<> save(const std::vector<Action>& actions);
    // The name the unreadable file was kept under, once, after the save that moved it.
    std::optional<std::filesystem::path> take_set_aside_notice();
    // The message telling the user where the unreadable file went, once; empty otherwise.
    std::string take_set_aside_message();

    std::optional<std::filesystem::path> file() const;
    const FilterRule& rule() const { return rule_; }

  private:
    std::optional<std::filesystem::path> folder_;
    FilterRule rule_;
    bool unreadable_ = false;
    std::optional<std::filesystem::path> notice_;
};

// ---- the changes of the recorded actions panel, with the limits kept while recording ----

enum class RecordStep { recorded, limit_reached };
// Appends a step to the recording, with non-finite values brought to what loading makes of
// them; the 501st step is refused.
RecordStep record_step(std::vector<Step>& recording, Step s, const FilterRule& rule);

struct FinishedRecording {
    enum class Kind { added, nothing_recorded, limit_reached } kind = Kind::nothing_recorded;
    std::string name;  // the new action's name when added
};
// Appends the recording as "Action {n}" (n = the count before it plus 1); refuses a 201st.
FinishedRecording finish_recording(std::vector<Action>& actions, std::vector<Step> recording);
// The message for the panel after finishing and saving.
std::string finish_message(const FinishedRecording& f, const common::Status<>& saved);

// Removes one step; an action left without steps goes too. False when out of range.
bool delete_step(std::vector<Action>& actions, std::size_t action, std::size_t step);
bool delete_action(std::vector<Action>& actions, std::size_t action);
// White space trimmed from both ends, cut to 100 characters; an empty result changes nothing.
bool rename_action(std::vector<Action>& actions, std::size_t action, std::string_view text);

}  // namespace corvel_app::actions
