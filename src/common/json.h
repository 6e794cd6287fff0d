#pragma once
// Strict JSON reading and the program's own JSON writer.
//
// Reading refuses what a lenient parser would let through: a UTF-8 byte-order mark,
// duplicate keys, trailing data after the value, and nesting deeper than the caller allows.
// Objects keep their key order, so records can carry unknown keys through unchanged.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.h"

namespace common {

using Json = nlohmann::ordered_json;

struct JsonReadOptions {
    // Arrays and objects may nest this deep (the top-level value is depth 1).
    std::size_t max_depth = 128;
    // Text of a duplicate-key refusal; "{}" stands for the key.
    std::string_view duplicate_message = "duplicate key \"{}\"";
};

// Parses one JSON value from `text`; white space may surround it, nothing else.
// The error is a short lower-case phrase such as "duplicate key \"a\"".
Result<Json> parse_json_strict(std::string_view text, JsonReadOptions options = {});

// Field readers for strict records: each fails with "<key>: expected <type>".
Result<bool> json_bool(const Json& v, std::string_view key);
Result<std::uint64_t> json_u64(const Json& v, std::string_view key);
Result<std::int64_t> json_i64(const Json& v, std::string_view key);
Result<double> json_f64(const Json& v, std::string_view key);
Result<std::string> json_string(const Json& v, std::string_view key);

// Shortest decimal text that reads back to the same value; integral values keep ".0"
// ("304.0"), non-finite values are the caller's business and are written as "null".
std::string format_f32(float v);
std::string format_f64(double v);

// Streaming writer with the program's two layouts:
//  pretty: one member or element per line, two spaces per level, "key": value,
//          empty containers as {} and [], no line break after the last brace;
//  compact: no white space at all.
class JsonWriter {
  public:
    enum class Layout { pretty, compact };
    explicit JsonWriter(Layout layout = Layout::pretty) : layout_(layout) { out_.reserve(128); }

    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    JsonWriter& end_array();
    JsonWriter& key(std::string_view k);

    JsonWriter& null();
    JsonWriter& boolean(bool b);
    JsonWriter& u64(std::uint64_t n);
    JsonWriter& i64(std::int64_t n);
    JsonWriter& f32(float f);
    JsonWriter& f64(double f);
    JsonWriter& string(std::string_view s);
    // A number already in its JSON text form (records with their own number notation).
    JsonWriter& raw_number(std::string_view text);
    // A value already in JSON form (a nested record), re-indented to fit.
    JsonWriter& value(const Json& v);

    const std::string& str() const { return out_; }
    std::string take() { return std::move(out_); }

  private:
    void before_value();
    void newline_indent();

    Layout layout_;
    std::string out_;
    struct Level {
        bool object;
        std::size_t count;
    };
    std::vector<Level> stack_;
    bool after_key_ = false;
};

// Standard JSON string escaping: \" \\ \b \t \n \f \r, other controls as \u00xx,
// everything else (also non-ASCII UTF-8) unchanged.
void append_json_string(std::string& out, std::string_view s);

// Writes `v` in one of the two layouts.
std::string write_json(const Json& v, JsonWriter::Layout layout = JsonWriter::Layout::pretty);

}  // namespace common
