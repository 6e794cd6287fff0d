/*
 * Keeps the most-recent-first list of documents and turns it into and out of JSON. Adding removes
 * equal entries first, and both steps rest on same_path, which compares the text of the paths
 * without asking the file system. Reading and writing are all or nothing: one bad entry fails the
 * whole call.
 */
#include "shell/recent_files.h"

#include <algorithm>

#include "common/json.h"
#include "common/utf8.h"
#include "shell/json_store.h"

namespace shell {
namespace fs = std::filesystem;

namespace {

struct Split {
    bool absolute = false;
    // Views into the string given to split, which must outlive this value.
    std::vector<std::string_view> parts;
};

Split split(const std::string& s) {
    Split out;
    out.absolute = !s.empty() && s[0] == '/';
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t j = s.find('/', i);
        if (j == std::string::npos) j = s.size();
        // Empty parts are dropped, so "/a//b/" gives a and b. Dots are kept as parts: "a/./b" is
        // not equal to "a/b".
        if (j > i) out.parts.push_back(std::string_view(s).substr(i, j - i));
        i = j + 1;
    }
    return out;
}

}  // namespace

bool same_path(const fs::path& a, const fs::path& b) {
    const std::string& sa = a.native();
    const std::string& sb = b.native();
    Split x = split(sa), y = split(sb);
    return x.absolute == y.absolute && x.parts == y.parts;
}

void recent_files_add(RecentList& list, const fs::path& path, std::size_t limit) {
    std::error_code ec;
    fs::path canonical = fs::canonical(path, ec);
    // The canonical name goes through utf8_lossy because write_recent_files_json refuses the whole
    // list over one path that is not valid UTF-8.
    fs::path entry = ec ? path : fs::path(common::utf8_lossy(canonical.native()));
    // Adding b to [a, b] gives [b, a]. The entry is a local copy, so `path` may refer to an
    // element of the list.
    recent_files_remove(list, entry);
    list.insert(list.begin(), entry);
    // The current size is part of the minimum, so this only ever shortens. A limit of 50 still
    // cuts 21 entries to 20, and a limit of 0 drops the new entry too.
    list.resize(std::min({list.size(), limit, recent_files_max}));
}

void recent_files_remove(RecentList& list, const fs::path& path) {
    std::erase_if(list, [&](const fs::path& p) { return same_path(p, path); });
}

common::Result<std::vector<std::string>> read_recent_files(std::string_view text) {
    common::Json root = LUMARA_TRY(common::parse_json_strict(text));
    if (!root.is_object()) return common::err("recent files: expected an object");
    auto it = root.find("paths");
    if (it == root.end()) return common::err("recent files: missing \"paths\"");
    if (!it->is_array()) return common::err("recent files: \"paths\" is not a list");
    std::vector<std::string> out;
    for (const auto& v : *it) {
        if (!v.is_string()) return common::err("recent files: a path is not a string");
        out.push_back(v.get<std::string>());
    }
    return out;
}

common::Result<std::string> write_recent_files_json(const RecentList& list) {
    common::JsonWriter w;
    w.begin_object().key("paths").begin_array();
    for (const auto& p : list) {
        if (!common::is_valid_utf8(p.native()))
            return common::err("recent files: a path is not valid text");
        w.string(p.native());
    }
    w.end_array().end_object();
    return w.take();
}

common::Status<> save_recent_files(const RecentList& list,
                                   const std::optional<fs::path>& data_folder) {
    std::string text = LUMARA_TRY(write_recent_files_json(list));
    return write_json_store(data_folder, "recent.json", text);
}

}  // namespace shell
