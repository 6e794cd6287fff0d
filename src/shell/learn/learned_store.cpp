#include "shell/learn/learned_store.h"

#include <cerrno>

#include "common/json.h"
#include "shell/file_helpers.h"

namespace shell::learn {
namespace fs = std::filesystem;

namespace {
// A mark is a short id: a file of a megabyte is not the panel's.
constexpr std::uint64_t learned_read_limit = 1 << 20;
}  // namespace

std::optional<std::set<std::string>> parse_learned(std::string_view text) {
    // The strict reader also refuses a byte-order mark and over-deep nesting.
    common::Result<common::Json> parsed = common::parse_json_strict(text, {.max_depth = 2});
    if (!parsed || !parsed->is_array()) return std::nullopt;
    std::set<std::string> ids;
    for (const common::Json& v : *parsed) {
        if (!v.is_string()) return std::nullopt;
        ids.insert(v.get<std::string>());
    }
    return ids;
}

std::string write_learned(const std::set<std::string>& ids) {
    if (ids.empty()) return "[]";
    std::string out = "[\n";
    bool first = true;
    for (const std::string& id : ids) {  // std::set orders by byte value
        if (!first) out += ",\n";
        first = false;
        out += "  ";
        common::append_json_string(out, id);
    }
    out += "\n]";
    return out;
}

LearnedLoad load_learned(const std::optional<fs::path>& data_folder) {
    LearnedLoad out;
    if (!data_folder) return out;
    auto text = read_text_limited(*data_folder / learned_file_name, learned_read_limit);
    if (!text) {
        // Missing, or its folder is: nothing to keep. Anything else is kept from being saved over.
        const int e = text.error().errnum;
        out.unreadable = e != ENOENT && e != ENOTDIR;
        return out;
    }
    if (std::optional<std::set<std::string>> ids = parse_learned(*text)) out.ids = std::move(*ids);
    return out;
}

}  // namespace shell::learn
