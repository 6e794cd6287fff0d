#pragma once
// The read marks of the Learn guides, kept in "learned.json" in the data folder: a sorted JSON
// array of guide ids. Saves go through the store queue, never inside a click.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace shell {
class StoreQueue;
}

namespace shell::learn {

inline constexpr std::string_view learned_file_name = "learned.json";

// The strict reader: white space, "[", JSON strings separated by commas, "]", white space.
// Anything else is none.
std::optional<std::set<std::string>> parse_learned(std::string_view text);

// The file's text: the ids in ascending byte order, one to a line indented by two spaces, with
// no line break after the closing bracket.
std::string write_learned(const std::set<std::string>& ids);

struct LearnedLoad {
    std::set<std::string> ids;
    // The file is there but could not be read (no permission, a folder, a read error): saving
    // over it would lose marks the user has, so it is left alone for the run.
    bool unreadable = false;
};
// Missing or malformed: an empty set, and the next save replaces the file.
LearnedLoad load_learned(const std::optional<std::filesystem::path>& data_folder);

// Where the panel's marks go: a data folder (none: nothing is read or written) and the
// queue that writes the file.
struct LearnedStore {
    std::optional<std::filesystem::path> data_folder;
    shell::StoreQueue* queue = nullptr;
};

}  // namespace shell::learn
