/*
 * Edits a JSON settings text by splitting it into decoded keys and untouched value text, changing
 * one server entry and joining the pieces again. The edit runs in a fixed order: the outer object
 * is split, the raw text of its server list is split by a second scan, the list is changed and
 * rewritten, and that text then goes back into the outer object as a single raw value. A failure
 * in either split ends the edit before any output is built. Looking up a registered command shares
 * the two splits and then parses just the one entry it needs.
 */
#include "ai_connect/config_json.h"

#include <cstdint>
#include <string>

#include "ai_connect/assistant_config.h"
#include "common/hex.h"
#include "common/json.h"
#include "common/quote.h"
#include "common/utf8.h"

namespace ai_connect {
namespace {

// A validating scanner that records where each member of the outermost object begins and
// ends. Only structure is checked here; string contents need escapes and no raw control
// characters, as JSON requires.
class Scanner {
  public:
    // Keeps a view, so the text must outlive the scanner; the entries it returns are copies and
    // may outlive both.
    explicit Scanner(std::string_view text) : text_(text) {}

    // Expects the whole text to be one object. For `{"a" : 1.50 }` the result is the key `a` with
    // the raw text `1.50`, because the span starts after the blanks that follow the colon and ends
    // before those that follow the value.
    common::Result<JsonEntries> object_members() {
        skip_space();
        if (pos_ >= text_.size() || text_[pos_] != '{') return fail("expected a JSON object");
        ++pos_;
        JsonEntries members;
        skip_space();
        if (peek() == '}') {
            ++pos_;
            return finish(std::move(members));
        }
        for (;;) {
            skip_space();
            if (peek() != '"') return fail("expected a string key");
            auto key = LUMARA_TRY(read_string());
            skip_space();
            if (peek() != ':') return fail("expected ':'");
            ++pos_;
            skip_space();
            const std::size_t start = pos_;
            LUMARA_TRY(value(1));
            members.emplace_back(std::move(key), std::string(text_.substr(start, pos_ - start)));
            skip_space();
            if (peek() == ',') {
                ++pos_;
                // Going round again demands another key, so a trailing comma as in `{"a":1,}`
                // fails with "expected a string key".
                continue;
            }
            if (peek() == '}') {
                ++pos_;
                return finish(std::move(members));
            }
            return fail("expected ',' or '}'");
        }
    }

  private:
    // Bounds the recursion between value() and members(), so deeply nested input gives an error
    // rather than exhausting the stack. A member's value starts at depth 1, so 256 nested arrays
    // pass if the innermost is empty, while a 257th fails.
    static constexpr std::size_t max_depth = 256;

    // The end of the text reads as a NUL, which matches no token, so callers can compare without a
    // bounds test. A real NUL byte in the text is refused the same way.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    void skip_space() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }

    common::Err<std::string> fail(std::string_view what) const {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return common::err(std::string(what) + " at line " + std::to_string(line) + " column " +
                           std::to_string(column));
    }

    common::Result<JsonEntries> finish(JsonEntries members) {
        skip_space();
        if (pos_ != text_.size()) return fail("trailing characters");
        return members;
    }

    // Called with `pos_` on the opening quote; on success it is left just past the closing one.
    // The result is the decoded text, so keys compare equal however they were escaped.
    common::Result<std::string> read_string() {
        ++pos_;  // the opening quote
        std::string out;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return out;
            }
            // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as
            // control characters without the cast.
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in string");
            if (c != '\\') {
                out.push_back(c);
                ++pos_;
                continue;
            }
            ++pos_;
            const char e = peek();
            if (const std::optional<char> plain = common::unescaped_letter(e)) {
                out.push_back(*plain);
            } else if (e == '/') {
                out.push_back('/');
            } else if (e == 'u') {
                char32_t unit = LUMARA_TRY(hex4());
                if (unit >= 0xD800 && unit < 0xDC00 && text_.substr(pos_ + 1, 2) == "\\u") {
                    const std::size_t keep = pos_;
                    pos_ += 2;
                    const char32_t low = LUMARA_TRY(hex4());
                    if (low >= 0xDC00 && low < 0xE000) {
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    } else {
                        // The second escape is no low half, so step back and let the loop read it
                        // as a character of its own; the first one becomes U+FFFD below.
                        pos_ = keep;
                    }
                }
                if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;  // a lone surrogate
                common::append_utf8(out, unit);
            } else {
                return fail("invalid escape");
            }
            // Steps past the escape letter, or past the last hex digit, where hex4() stopped.
            ++pos_;
        }
        return fail("unterminated string");
    }

    // Reads the four digits after "\u"; leaves `pos_` on the last one.
    common::Result<char32_t> hex4() {
        char32_t v = 0;
        for (int i = 1; i <= 4; ++i) {
            const std::size_t at = pos_ + static_cast<std::size_t>(i);
            if (at >= text_.size()) return fail("invalid \\u escape");
            const int h = common::hex_digit(text_[at]);
            if (h < 0) return fail("invalid \\u escape");
            v = v << 4 | static_cast<char32_t>(h);
        }
        pos_ += 4;
        return v;
    }

    common::Status<> literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return fail("expected a value");
        pos_ += word.size();
        return common::ok();
    }

    common::Status<> number() {
        const std::size_t start = pos_;
        if (peek() == '-') ++pos_;
        // Consumes a run of digits and returns its length, so that callers can insist on at least
        // one.
        auto digits = [&] {
            const std::size_t s = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
            return pos_ - s;
        };
        // A leading zero stands alone. In `012` the scan ends after `0`, and the caller then fails
        // on the `1` where it wants a comma or a closing bracket.
        if (peek() == '0') {
            ++pos_;
        } else if (digits() == 0) {
            // Go back so that a lone `-` is reported where the value began.
            pos_ = start;
            return fail("expected a value");
        }
        if (peek() == '.') {
            ++pos_;
            if (digits() == 0) return fail("expected a digit");
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (peek() == '+' || peek() == '-') ++pos_;
            if (digits() == 0) return fail("expected a digit");
        }
        return common::ok();
    }

    // An object's members (`close` is '}') or an array's items (']'), after the opening bracket.
    common::Status<> members(char close, std::size_t depth) {
        const bool keyed = close == '}';
        ++pos_;
        skip_space();
        if (peek() == close) {
            ++pos_;
            return common::ok();
        }
        for (;;) {
            skip_space();
            if (keyed) {
                if (peek() != '"') return fail("expected a string key");
                // Nested keys are checked and then thrown away; the enclosing member keeps its raw
                // text.
                LUMARA_TRY(read_string());
                skip_space();
                if (peek() != ':') return fail("expected ':'");
                ++pos_;
                skip_space();
            }
            LUMARA_TRY(value(depth + 1));
            skip_space();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == close) {
                ++pos_;
                return common::ok();
            }
            return fail(keyed ? "expected ',' or '}'" : "expected ',' or ']'");
        }
    }

    common::Status<> value(std::size_t depth) {
        if (depth > max_depth) return fail("nested too deeply");
        switch (peek()) {
            case '"':
                LUMARA_TRY(read_string());
                return common::ok();
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            case '{':
                return members('}', depth);
            case '[':
                return members(']', depth);
            default:
                // Any other character lands here, the end of the text included, and fails as
                // "expected a value" unless a number starts.
                return number();
        }
    }

    std::string_view text_;
    // Never passes the end of `text_`, which the substr() calls rely on, as they throw beyond it.
    std::size_t pos_ = 0;
};

// Accepts Unicode white space, more than skip_space() does: a text of no-break spaces alone counts
// as empty, yet one between JSON tokens is an error. Empty text gives true.
bool is_white_space_only(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto seq = common::utf8_sequence_at(text, i);
        // A zero length must end the loop, since `i` would not advance.
        if (seq.length == 0) return false;
        const char32_t c = seq.code_point;
        const bool space = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 ||
                           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
                           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
        if (!space) return false;
        i += seq.length;
    }
    return true;
}

// Keys were decoded when read, so they need quoting and escaping again before they are written.
std::string json_string_text(std::string_view s) {
    common::JsonWriter w(common::JsonWriter::Layout::compact);
    w.string(s);
    return w.take();
}

}  // namespace

common::Result<JsonEntries> parse_json_entries(std::string_view text) {
    if (is_white_space_only(text)) return JsonEntries{};
    auto members = Scanner(text).object_members();
    if (!members) return common::err("not valid JSON settings (" + members.error() + ")");
    return std::move(members).value();
}

common::Result<JsonEntries> mcp_servers_entries(const JsonEntries& top) {
    for (const auto& [key, raw] : top) {
        if (key != "mcpServers") continue;
        auto members = Scanner(raw).object_members();
        // The scanner's own message is dropped because its line and column would count from the
        // start of `raw`, not of the file.
        if (!members) return common::err(std::string("\"mcpServers\" is not an object"));
        return std::move(members).value();
    }
    return JsonEntries{};
}

void put_json_entry(JsonEntries& entries, std::string_view key, std::string raw_value) {
    for (auto& [k, raw] : entries) {
        if (k == key) {
            raw = std::move(raw_value);
            return;
        }
    }
    entries.emplace_back(std::string(key), std::move(raw_value));
}

// The first line carries no indent because the text may follow a key. With `indent` 2 the members
// stand at 4 blanks and the closing brace at 2, which fits a value inside an object written with
// `indent` 0.
std::string write_json_object(const JsonEntries& entries, std::size_t indent) {
    if (entries.empty()) return "{}";
    std::string out = "{\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ",\n";
        out.append(indent + 2, ' ');
        out += json_string_text(entries[i].first);
        out += ": ";
        out += entries[i].second;
    }
    out += '\n';
    out.append(indent, ' ');
    out += '}';
    return out;
}

common::Result<std::optional<std::string>> edit_mcp_servers_json(
    std::optional<std::string_view> old_text, std::string_view name,
    const std::optional<ServerEntry>& entry) {
    auto top = LUMARA_TRY(parse_json_entries(old_text.value_or("")));
    auto servers = LUMARA_TRY(mcp_servers_entries(top));
    if (entry) {
        common::JsonWriter w(common::JsonWriter::Layout::compact);
        w.begin_object().key("command").string(entry->command);
        w.key("args").begin_array().string("--mcp").end_array().end_object();
        put_json_entry(servers, name, w.take());
    } else {
        const auto before = servers.size();
        // Removal takes out duplicates of the name too, whereas setting an entry replaces just the
        // first.
        std::erase_if(servers, [&](const auto& member) { return member.first == name; });
        // Leaving before the list is put back keeps a file without this server from being
        // rewritten or gaining an empty "mcpServers".
        if (servers.size() == before) return std::optional<std::string>{};
    }
    put_json_entry(top, "mcpServers", write_json_object(servers, 2));
    return std::optional<std::string>{write_json_object(top, 0) + "\n"};
}

common::Result<std::optional<std::string>> json_registered_command(std::string_view text,
                                                                   std::string_view name) {
    const auto top = LUMARA_TRY(parse_json_entries(text));
    const auto servers = LUMARA_TRY(mcp_servers_entries(top));
    for (const auto& [key, raw] : servers) {
        if (key != name) continue;
        // Duplicate keys inside the entry are someone else's business: any reading that finds
        // a string command will do, so the lenient parser is fine here.
        const auto value = common::Json::parse(raw, nullptr, false);
        if (value.is_object()) {
            const auto it = value.find("command");
            if (it != value.end() && it->is_string())
                return std::optional<std::string>{it->get<std::string>()};
        }
        // The first member with the name decides: if it is not an object or has no string command,
        // later duplicates are not consulted.
        return std::optional<std::string>{};
    }
    return std::optional<std::string>{};
}

}  // namespace ai_connect
