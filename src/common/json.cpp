/*
 * Reads JSON text strictly into a value tree, fetches typed members from it and writes JSON text.
 * The nlohmann parser reports each token to StrictSax, which assembles the tree on a stack of open
 * containers; a false return stops the parse and leaves the reason for parse_json_strict to
 * report. The typed getters answer a missing member and one of the wrong type with the same error.
 * JsonWriter appends to one string, and its stack of levels together with after_key_ decides where
 * commas and line breaks go, so begin and end calls must pair up and a value must follow each key.
 */
#include "common/json.h"

#include <charconv>
#include <cmath>
#include <set>
#include <vector>

#include "common/quote.h"

namespace common {
namespace {

// Builds an ordered_json while refusing duplicate keys and excessive depth.
class StrictSax {
  public:
    StrictSax(std::size_t max_depth, std::string_view duplicate_message)
        : max_depth_(max_depth), duplicate_message_(duplicate_message) {}

    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) { return put(Json(v)); }
    // The number's source text is ignored, so its spelling is not kept: 1.50 is written back as
    // 1.5.
    bool number_float(number_float_t v, const string_t&) { return put(Json(v)); }
    bool string(string_t& v) { return put(Json(std::move(v))); }
    bool binary(binary_t&) { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }

    bool key(string_t& k) {
        Frame& f = stack_.back();
        // The set belongs to one open object, so {"a":{"a":1}} passes while {"a":1,"a":2} fails at
        // the second a.
        if (!f.keys.insert(k).second) {
            std::string m(duplicate_message_);
            auto p = m.find("{}");
            // Only the first pair of braces is replaced by the key; a message without one is used
            // as it stands.
            if (p != std::string::npos) m.replace(p, 2, k);
            return fail(std::move(m));
        }
        // Moved only now, after the set has taken its own copy and the message no longer needs the
        // key.
        f.pending_key = std::move(k);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) {
        if (error_.empty()) {
            std::string what = e.what();
            // nlohmann's texts start with "[json.exception.parse_error.101] "; keep the phrase.
            auto p = what.find("] ");
            // Range errors such as the one for 1e999 come this way too, and their bracketed tag is
            // cut off by the same search.
            if (p != std::string::npos) what = what.substr(p + 2);
            error_ = "invalid JSON at byte " + std::to_string(position) + ": " + what;
        }
        return false;
    }

    Json take() { return std::move(root_); }
    const std::string& error() const { return error_; }

  private:
    // A container whose end has not been read yet. pending_key holds a member's name until its
    // value is complete, which for a nested container is when that closes. Arrays leave keys and
    // pending_key empty.
    struct Frame {
        Json value;
        std::set<std::string> keys;
        std::string pending_key;
    };

    bool fail(std::string e) {
        error_ = std::move(e);
        return false;
    }
    // Takes a finished value, scalar or closed container: it becomes the root when nothing is
    // open, otherwise a member or element of the innermost container.
    bool put(Json v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return true;
        }
        Frame& f = stack_.back();
        if (f.value.is_object())
            f.value[f.pending_key] = std::move(v);
        else
            f.value.push_back(std::move(v));
        return true;
    }
    bool open(Json v) {
        // The container being opened counts too: with a limit of 2, [[1]] passes and [[[1]]] fails
        // at the third bracket. Scalars add no depth.
        if (stack_.size() + 1 > max_depth_) return fail("JSON nested too deeply");
        stack_.push_back(Frame{std::move(v), {}, {}});
        return true;
    }
    // The frame must be popped before put, so that the value goes to its parent. For {"a":[1]} the
    // array's frame goes, and put then finds the object waiting with pending_key a.
    bool close() {
        Json v = std::move(stack_.back().value);
        stack_.pop_back();
        return put(std::move(v));
    }

    std::size_t max_depth_;
    // A view, so the text it refers to must stay alive until the parse ends.
    std::string_view duplicate_message_;
    std::vector<Frame> stack_;
    Json root_;
    std::string error_;
};

}  // namespace

Result<Json> parse_json_strict(std::string_view text, JsonReadOptions options) {
    // The library skips a byte-order mark without a word, so it has to be refused before parsing.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        return err("byte-order mark before JSON");
    // No JSON text holds a raw zero byte; the parser would take one for the end of its input.
    if (auto z = text.find('\0'); z != std::string_view::npos)
        return err("invalid JSON at byte " + std::to_string(z) + ": a zero byte");
    StrictSax sax(options.max_depth, options.duplicate_message);
    // Strict parsing refuses anything but white space after the first value, so "1 2" is an error.
    bool ok =
        Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json,
                        /*strict=*/true, /*ignore_comments=*/false);
    if (!ok) return err(sax.error().empty() ? std::string("invalid JSON") : sax.error());
    return sax.take();
}

namespace {
// Gives null both for a value that is not an object and for a missing key, so callers need one
// test. The pointer leads into v and must not outlive it.
const Json* member(const Json& v, std::string_view key) {
    if (!v.is_object()) return nullptr;
    auto it = v.find(std::string(key));
    return it == v.end() ? nullptr : &*it;
}
std::string expected(std::string_view key, const char* type) {
    return std::string(key) + ": expected " + type;
}
}  // namespace

Result<bool> json_bool(const Json& v, std::string_view key) {
    const Json* m = member(v, key);
    if (!m || !m->is_boolean()) return err(expected(key, "a boolean"));
    return m->get<bool>();
}
Result<std::uint64_t> json_u64(const Json& v, std::string_view key) {
    const Json* m = member(v, key);
    // The parser stores non-negative integers as unsigned, so -1 and 1.0 are refused. A value
    // built in code from a signed integer is refused as well, even when positive.
    if (!m || !m->is_number_unsigned()) return err(expected(key, "an unsigned integer"));
    return m->get<std::uint64_t>();
}
Result<std::int64_t> json_i64(const Json& v, std::string_view key) {
    const Json* m = member(v, key);
    if (!m || !m->is_number_integer()) return err(expected(key, "an integer"));
    // is_number_integer also holds for unsigned values. Without this check 9223372036854775808
    // would come out as -9223372036854775808.
    if (m->is_number_unsigned() && m->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        return err(expected(key, "an integer"));
    return m->get<std::int64_t>();
}
Result<double> json_f64(const Json& v, std::string_view key) {
    const Json* m = member(v, key);
    // Integers are accepted as well; beyond 2^53 the conversion may round them.
    if (!m || !m->is_number()) return err(expected(key, "a number"));
    return m->get<double>();
}
Result<std::string> json_string(const Json& v, std::string_view key) {
    const Json* m = member(v, key);
    if (!m || !m->is_string()) return err(expected(key, "a string"));
    return m->get<std::string>();
}

namespace {
template <class F>
std::string format_float(F v) {
    // JSON has no spelling for infinity or NaN.
    if (!std::isfinite(v)) return "null";
    char buf[64];
    // Writes the shortest text that reads back as the same F, whatever the locale. A double needs
    // at most 24 characters, so the buffer suffices.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    // Integral values keep a fraction so they read back as floats; exponent forms stay.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}
}  // namespace

std::string format_f32(float v) {
    return format_float(v);
}
std::string format_f64(double v) {
    return format_float(v);
}

void append_json_string(std::string& out, std::string_view s) {
    append_quoted_string(out, s, QuoteStyle::json);
}

// Indents by the current depth, two spaces a level. The end calls pop their level first, so the
// closing bracket lines up with the line that opened it.
void JsonWriter::newline_indent() {
    out_.push_back('\n');
    out_.append(stack_.size() * 2, ' ');
}

// Runs before each key, element and bracket that opens. In {"a":1,"b":2} key a finds a count of 0
// and key b a count of 1, so only b writes a comma. The values skip this because after_key_ is
// set.
void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (stack_.empty()) return;
    Level& l = stack_.back();
    if (l.count++ > 0) out_.push_back(',');
    if (layout_ == Layout::pretty) newline_indent();
}

JsonWriter& JsonWriter::begin_object() {
    before_value();
    out_.push_back('{');
    // Pushed only after before_value, which has to count this object in its parent's level.
    stack_.push_back({true, 0});
    return *this;
}
JsonWriter& JsonWriter::end_object() {
    // Read before the pop, which discards the count. An empty object stays {} on one line even in
    // the pretty layout. A level must be open here.
    bool any = stack_.back().count > 0;
    stack_.pop_back();
    if (any && layout_ == Layout::pretty) newline_indent();
    out_.push_back('}');
    return *this;
}
JsonWriter& JsonWriter::begin_array() {
    before_value();
    out_.push_back('[');
    stack_.push_back({false, 0});
    return *this;
}
// Must pair with begin_array: the bracket is written without looking at the level's kind.
JsonWriter& JsonWriter::end_array() {
    bool any = stack_.back().count > 0;
    stack_.pop_back();
    if (any && layout_ == Layout::pretty) newline_indent();
    out_.push_back(']');
    return *this;
}
// Writes the comma and line break for the whole member, then sets after_key_ so that the value
// stays on the same line.
JsonWriter& JsonWriter::key(std::string_view k) {
    before_value();
    append_json_string(out_, k);
    out_ += layout_ == Layout::pretty ? ": " : ":";
    after_key_ = true;
    return *this;
}
JsonWriter& JsonWriter::null() {
    before_value();
    out_ += "null";
    return *this;
}
JsonWriter& JsonWriter::boolean(bool b) {
    before_value();
    out_ += b ? "true" : "false";
    return *this;
}
JsonWriter& JsonWriter::u64(std::uint64_t n) {
    before_value();
    out_ += std::to_string(n);
    return *this;
}
JsonWriter& JsonWriter::i64(std::int64_t n) {
    before_value();
    out_ += std::to_string(n);
    return *this;
}
// Formats at float precision: 0.1f gives 0.1 here, but 0.10000000149011612 through f64.
JsonWriter& JsonWriter::f32(float f) {
    before_value();
    out_ += format_f32(f);
    return *this;
}
JsonWriter& JsonWriter::f64(double f) {
    before_value();
    out_ += format_f64(f);
    return *this;
}
JsonWriter& JsonWriter::string(std::string_view s) {
    before_value();
    append_json_string(out_, s);
    return *this;
}
// The text goes out unchecked, so it must already be a valid JSON number.
JsonWriter& JsonWriter::raw_number(std::string_view text) {
    before_value();
    out_ += text;
    return *this;
}

// Walks the tree by recursion through the writer's own calls, so it also works in the middle of a
// document, such as right after a key.
JsonWriter& JsonWriter::value(const Json& v) {
    switch (v.type()) {
        case Json::value_t::object:
            begin_object();
            for (auto it = v.begin(); it != v.end(); ++it) {
                key(it.key());
                value(it.value());
            }
            return end_object();
        case Json::value_t::array:
            begin_array();
            for (const auto& e : v) value(e);
            return end_array();
        case Json::value_t::string:
            return string(v.get_ref<const std::string&>());
        case Json::value_t::boolean:
            return boolean(v.get<bool>());
        case Json::value_t::number_unsigned:
            return u64(v.get<std::uint64_t>());
        case Json::value_t::number_integer:
            return i64(v.get<std::int64_t>());
        case Json::value_t::number_float:
            return f64(v.get<double>());
        // Takes null itself and the kinds JSON cannot express, such as binary.
        default:
            return null();
    }
}

std::string write_json(const Json& v, JsonWriter::Layout layout) {
    JsonWriter w(layout);
    w.value(v);
    return w.take();
}

}  // namespace common
