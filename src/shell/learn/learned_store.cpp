#include "shell/learn/learned_store.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "common/json.h"

namespace shell::learn {
namespace fs = std::filesystem;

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
    const fs::path file = *data_folder / learned_file_name;
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    if (!fs::exists(st)) return out;  // missing, or its folder is: nothing to keep
    if (!fs::is_regular_file(st)) {
        out.unreadable = true;
        return out;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text;
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        out.unreadable = true;
        return out;
    }
    if (std::optional<std::set<std::string>> ids = parse_learned(text)) out.ids = std::move(*ids);
    return out;
}

}  // namespace shell::learn
