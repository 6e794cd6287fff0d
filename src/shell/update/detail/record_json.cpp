/*
 * Parses JSON into a tree while noting keys that occur twice in one object, which the finished
 * tree can no longer show. parse_record_json drives the library's event parser with a Builder,
 * whose handlers grow the tree on a stack of open containers, and returns tree and repeats
 * together. The caller then asks repeat_at about a place in the tree and checks values with
 * record_unsigned. Errors carry their own wording and, for syntax errors, a line and column.
 */
#include "shell/update/detail/record_json.h"

namespace shell::update::detail {
namespace {

// Receives the parser's events; a handler that returns false ends the parse. `stack_` holds the
// containers still open, outermost first, and each moves into its parent only when it closes.
class Builder {
  public:
    Builder(std::string_view text, std::size_t max_depth) : text_(text), max_depth_(max_depth) {}

    using Json = common::Json;
    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return put(Json(v)); }
    bool string(Json::string_t& v) { return put(Json(std::move(v))); }
    bool binary(Json::binary_t&) { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& k) {
        Frame& f = stack_.back();
        // A repeat does not stop the parse: it is noted and the later value replaces the earlier.
        // In {"a":[{"x":1,"x":2}]} the path is "a", "0" and the key "x". The outermost frame has
        // no name, so its entry is dropped from the path.
        if (f.value.contains(k)) {
            std::vector<std::string> path;
            for (const Frame& g : stack_) path.push_back(g.name);
            path.erase(path.begin());
            out_.repeats.push_back({std::move(path), k});
        }
        f.pending = std::move(k);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) {
        if (error_.empty()) error_ = message(e.what()) + where(position);
        return false;
    }

    RecordJson take() {
        out_.value = std::move(root_);
        return std::move(out_);
    }
    const std::string& error() const { return error_; }

  private:
    // `name` is the container's own key or index in its parent; `pending` is the key whose value
    // comes next, and it stays set while a nested container is open.
    struct Frame {
        common::Json value;
        std::string name;
        std::string pending;
    };

    // nlohmann writes "[json.exception.parse_error.101] parse error at line 1, column 2: msg";
    // its own position counts a line end as the start of the next line, so ours replaces it.
    static std::string message(std::string what) {
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        // Other errors, such as a number out of range, lack this position text and keep their
        // wording after the bracketed prefix.
        if (what.starts_with("parse error")) {
            if (auto p = what.find(": "); p != std::string::npos) what = what.substr(p + 2);
        }
        return what;
    }
    // `position` counts the bytes read, the offending one included.
    std::string where(std::size_t position) const {
        if (position == 0) return {};
        const std::size_t at = std::min(position - 1, text_.size());
        std::size_t line = 1, line_start = 0;
        for (std::size_t i = 0; i < at; ++i)
            if (text_[i] == '\n') {
                ++line;
                line_start = i + 1;
            }
        return " at line " + std::to_string(line) + " column " +
               std::to_string(at - line_start + 1);
    }

    bool fail(std::string e) {
        error_ = std::move(e);
        return false;
    }
    std::string child_name() const {
        if (stack_.empty()) return {};
        const Frame& f = stack_.back();
        // An array's size before the child is added is the index the child will get.
        return f.value.is_object() ? f.pending : std::to_string(f.value.size());
    }
    bool put(common::Json v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return true;
        }
        Frame& f = stack_.back();
        if (f.value.is_object())
            f.value[f.pending] = std::move(v);
        else
            f.value.push_back(std::move(v));
        return true;
    }
    bool open(common::Json v) {
        // Only containers count: a limit of 2 admits [[1]] and refuses [[[1]]].
        if (stack_.size() + 1 > max_depth_) return fail("nested too deeply");
        std::string name = child_name();
        stack_.push_back(Frame{std::move(v), std::move(name), {}});
        return true;
    }
    bool close() {
        // Taken off the stack first, so that `put` sees the parent on top, or an empty stack when
        // this was the root.
        common::Json v = std::move(stack_.back().value);
        stack_.pop_back();
        return put(std::move(v));
    }

    std::string_view text_;
    std::size_t max_depth_;
    std::vector<Frame> stack_;
    common::Json root_;
    RecordJson out_;
    std::string error_;
};

}  // namespace

std::string record_kind(const common::Json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "boolean";
    // Must come before the general number test, which floats also pass.
    if (v.is_number_float()) return "floating point";
    if (v.is_number()) return "integer";
    if (v.is_string()) return "string";
    if (v.is_array()) return "sequence";
    return "map";
}

common::Result<std::uint64_t> record_unsigned(const common::Json& v, std::uint64_t max,
                                              std::string_view name) {
    std::uint64_t n = 0;
    if (v.is_number_unsigned()) {
        n = v.get<std::uint64_t>();
    } else if (v.is_number_integer()) {
        // The parser gives a signed integer only for a number with a minus sign, so "-0" is
        // accepted as 0 and "-5" is refused.
        const std::int64_t s = v.get<std::int64_t>();
        if (s != 0)
            return common::err("invalid value: integer `" + std::to_string(s) + "`, expected " +
                               std::string(name));
    } else {
        return common::err("invalid type: " + record_kind(v) + ", expected " + std::string(name));
    }
    if (n > max)
        return common::err("invalid value: integer `" + std::to_string(n) + "`, expected " +
                           std::string(name));
    return n;
}

const std::string* RecordJson::repeat_at(const std::vector<std::string>& path) const {
    // An empty path means the outermost object. When several keys repeat at one place, the first
    // noted is returned, and the pointer lives as long as `repeats` is unchanged.
    for (const Repeat& r : repeats)
        if (r.path == path) return &r.key;
    return nullptr;
}

common::Result<RecordJson> parse_record_json(std::string_view text, std::size_t max_depth) {
    // The parser would skip a byte-order mark; these documents allow only blank, tab, CR, LF.
    if (text.starts_with("\xEF\xBB\xBF")) return common::err("expected value at line 1 column 1");
    Builder b(text, max_depth);
    // In strict mode anything but blanks after the value is an error.
    const bool ok = common::Json::sax_parse(text.begin(), text.end(), &b,
                                            nlohmann::detail::input_format_t::json,
                                            /*strict=*/true, /*ignore_comments=*/false);
    if (!ok) return common::err(b.error().empty() ? std::string("invalid JSON") : b.error());
    return b.take();
}

}  // namespace shell::update::detail
