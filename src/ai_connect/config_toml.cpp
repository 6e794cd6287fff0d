#include "ai_connect/config_toml.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <cpptoml.h>

#include "ai_connect/assistant_config.h"
#include "common/hex.h"
#include "common/quote.h"
#include "common/utf8.h"

namespace ai_connect {
namespace {

using Path = std::vector<std::string>;

// The library reports malformed text by throwing; nothing of that leaves this file.
common::Result<std::shared_ptr<cpptoml::table>> parse_toml(std::string_view text) {
    try {
        std::istringstream in{std::string(text)};
        cpptoml::parser parser(in);
        return parser.parse();
    } catch (const std::exception& e) {
        return common::err("not valid TOML settings (" + std::string(e.what()) + ")");
    }
}

std::optional<std::string> registered_command(const cpptoml::table& root, std::string_view name) {
    const auto servers = root.get_table("mcp_servers");
    if (!servers) return std::nullopt;
    const auto server = servers->get_table(std::string(name));
    if (!server) return std::nullopt;
    const auto command = server->get_as<std::string>("command");
    if (!command) return std::nullopt;
    return *command;
}

// One logical statement of the file: a blank or comment line, a table header, or a key with
// its value (which may span lines: multi-line strings and arrays).
struct Statement {
    enum class Kind { other, header, array_header, key_value };
    Kind kind = Kind::other;
    std::size_t begin = 0, end = 0;  // bytes, `end` past the line feed
    Path path;                       // the header's, or the key's relative to its table
    std::size_t key_begin = 0, key_end = 0, value_begin = 0, value_end = 0;
};

bool is_bare_key_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// A scanner that trusts the text to be valid TOML (the parser said so first) and only finds
// where statements and values begin and end; it fails rather than guess on anything else.
class StatementScanner {
  public:
    explicit StatementScanner(std::string_view text) : t_(text) {}

    common::Result<std::vector<Statement>> run() {
        std::vector<Statement> out;
        while (p_ < t_.size()) {
            Statement s;
            s.begin = p_;
            skip_blank();
            const char c = peek();
            if (c == '\n' || c == '#' || c == '\0') {
                skip_to_line_end();
            } else if (c == '[') {
                s.kind = Statement::Kind::header;
                ++p_;
                if (peek() == '[') {
                    s.kind = Statement::Kind::array_header;
                    ++p_;
                }
                s.path = LUMARA_TRY(key_path());
                if (peek() != ']') return failure();
                ++p_;
                if (s.kind == Statement::Kind::array_header) {
                    if (peek() != ']') return failure();
                    ++p_;
                }
                skip_to_line_end();
            } else {
                LUMARA_TRY(key_value(s));
                skip_to_line_end();
            }
            s.end = p_;
            out.push_back(std::move(s));
        }
        return out;
    }

    // The members of the inline table whose text is `t_` from its "{" to its "}": each
    // member's span (trimmed) and key path.
    common::Result<std::vector<Statement>> inline_members() {
        std::vector<Statement> out;
        if (peek() != '{') return failure();
        ++p_;
        for (;;) {
            skip_blank();
            if (peek() == '}') return out;
            Statement s;
            s.begin = p_;
            LUMARA_TRY(key_value(s));
            s.end = p_;
            out.push_back(std::move(s));
            skip_blank();
            if (peek() == ',') {
                ++p_;
                continue;
            }
            if (peek() == '}') return out;
            return failure();
        }
    }

  private:
    // A key, "=" and its value from the scanner's place: the key's span (its trailing blanks
    // left out) and path, and the value's span, with the scanner past the value.
    common::Status<> key_value(Statement& s) {
        s.kind = Statement::Kind::key_value;
        s.key_begin = p_;
        s.path = LUMARA_TRY(key_path());
        s.key_end = p_;
        while (s.key_end > s.key_begin && (t_[s.key_end - 1] == ' ' || t_[s.key_end - 1] == '\t'))
            --s.key_end;
        if (peek() != '=') return failure();
        ++p_;
        skip_blank();
        s.value_begin = p_;
        LUMARA_TRY(value());
        s.value_end = p_;
        return common::ok();
    }
    char peek(std::size_t ahead = 0) const {
        return p_ + ahead < t_.size() ? t_[p_ + ahead] : '\0';
    }
    void skip_blank() {
        while (peek() == ' ' || peek() == '\t') ++p_;
    }
    // Past the rest of the line, its comment and its line feed.
    void skip_to_line_end() {
        while (p_ < t_.size() && t_[p_] != '\n') ++p_;
        if (p_ < t_.size()) ++p_;
    }
    common::Err<std::string> failure() const {
        return common::err(std::string("not valid TOML settings (unexpected text at byte ") +
                           std::to_string(p_) + ")");
    }

    common::Result<std::string> basic_string() {
        ++p_;
        std::string out;
        while (p_ < t_.size() && t_[p_] != '"') {
            if (t_[p_] == '\n') return failure();
            if (t_[p_] != '\\') {
                out.push_back(t_[p_++]);
                continue;
            }
            ++p_;
            const char e = peek();
            const std::size_t digits = e == 'u' ? 4 : e == 'U' ? 8 : 0;
            if (const std::optional<char> plain = common::unescaped_letter(e))
                out.push_back(*plain);
            else if (digits == 0)
                return failure();
            ++p_;
            if (digits > 0) {
                char32_t v = 0;
                for (std::size_t i = 0; i < digits; ++i) {
                    const int h = common::hex_digit(peek());
                    if (h < 0) return failure();
                    v = v << 4 | static_cast<char32_t>(h);
                    ++p_;
                }
                if (v > 0x10FFFF || (v >= 0xD800 && v < 0xE000)) return failure();
                common::append_utf8(out, v);
            }
        }
        if (peek() != '"') return failure();
        ++p_;
        return out;
    }

    common::Result<std::string> literal_string() {
        ++p_;
        const std::size_t start = p_;
        while (p_ < t_.size() && t_[p_] != '\'' && t_[p_] != '\n') ++p_;
        if (peek() != '\'') return failure();
        std::string out(t_.substr(start, p_ - start));
        ++p_;
        return out;
    }

    common::Result<Path> key_path() {
        Path path;
        for (;;) {
            skip_blank();
            const char c = peek();
            if (c == '"') {
                path.push_back(LUMARA_TRY(basic_string()));
            } else if (c == '\'') {
                path.push_back(LUMARA_TRY(literal_string()));
            } else {
                const std::size_t start = p_;
                while (is_bare_key_char(peek())) ++p_;
                if (p_ == start) return failure();
                path.emplace_back(t_.substr(start, p_ - start));
            }
            skip_blank();
            if (peek() != '.') return path;
            ++p_;
        }
    }

    // Skips one value: strings of the four kinds, arrays and inline tables with what they
    // hold (comments inside arrays too), or a bare word (number, date, boolean).
    common::Status<> value() {
        const char c = peek();
        if (c == '"' || c == '\'') {
            if (peek(1) == c && peek(2) == c) {
                p_ += 3;
                for (;;) {
                    if (p_ >= t_.size()) return failure();
                    if (c == '"' && t_[p_] == '\\') {
                        p_ += 2;
                        continue;
                    }
                    if (t_[p_] == c && peek(1) == c && peek(2) == c) {
                        p_ += 3;
                        // Up to two more quotes may close the string as part of its content.
                        while (peek() == c) ++p_;
                        return common::ok();
                    }
                    ++p_;
                }
            }
            if (c == '"') {
                LUMARA_TRY(basic_string());
            } else {
                LUMARA_TRY(literal_string());
            }
            return common::ok();
        }
        if (c == '[' || c == '{') {
            const char close = c == '[' ? ']' : '}';
            ++p_;
            for (;;) {
                while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r' ||
                       peek() == ',')
                    ++p_;
                if (peek() == '#') {
                    while (p_ < t_.size() && t_[p_] != '\n') ++p_;
                    continue;
                }
                if (peek() == close) {
                    ++p_;
                    return common::ok();
                }
                if (p_ >= t_.size()) return failure();
                if (c == '{') {
                    LUMARA_TRY(key_path());
                    if (peek() != '=') return failure();
                    ++p_;
                    skip_blank();
                }
                LUMARA_TRY(value());
            }
        }
        const std::size_t start = p_;
        while (p_ < t_.size() && t_[p_] != '\n' && t_[p_] != '\r' && t_[p_] != '#' &&
               t_[p_] != ',' && t_[p_] != ']' && t_[p_] != '}') {
            // A date may hold one space between its day and time.
            if (t_[p_] == ' ' || t_[p_] == '\t') {
                if (!(p_ > start && peek(1) >= '0' && peek(1) <= '9' && t_[p_ - 1] >= '0' &&
                      t_[p_ - 1] <= '9'))
                    break;
            }
            ++p_;
        }
        if (p_ == start) return failure();
        return common::ok();
    }

    std::string_view t_;
    std::size_t p_ = 0;
};

void append_toml_string(std::string& out, std::string_view s) {
    common::append_quoted_string(out, s, common::QuoteStyle::toml);
}

std::string key_text(std::string_view key) {
    bool bare = !key.empty();
    for (const char c : key) bare = bare && is_bare_key_char(c);
    if (bare) return std::string(key);
    std::string out;
    append_toml_string(out, key);
    return out;
}

std::string inline_entry(const ServerEntry& entry) {
    std::string out = "{ command = ";
    append_toml_string(out, entry.command);
    out += ", args = [\"--mcp\"], tool_timeout_sec = 900 }";
    return out;
}

std::string table_entry(std::string_view name, const ServerEntry& entry) {
    std::string out = "[mcp_servers." + key_text(name) + "]\ncommand = ";
    append_toml_string(out, entry.command);
    out += "\nargs = [\"--mcp\"]\ntool_timeout_sec = 900\n";
    return out;
}

bool starts_with(const Path& path, const Path& prefix) {
    if (path.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (path[i] != prefix[i]) return false;
    return true;
}

// The program's member edited inside an inline table `mcp_servers = { … }`: the other members
// keep their text; the table is written back on its one line.
common::Result<std::optional<std::string>> edit_inline(std::string_view value,
                                                       std::string_view name,
                                                       const std::optional<ServerEntry>& entry) {
    auto members = LUMARA_TRY(StatementScanner(value).inline_members());
    std::vector<std::string> kept;
    std::optional<std::size_t> place;
    for (const auto& m : members) {
        if (!m.path.empty() && m.path.front() == name) {
            if (!place) place = kept.size();
            continue;
        }
        kept.emplace_back(value.substr(m.begin, m.end - m.begin));
    }
    if (!entry && !place) return std::optional<std::string>{};
    if (entry) {
        const std::string member = key_text(name) + " = " + inline_entry(*entry);
        kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(place.value_or(kept.size())),
                    member);
    }
    std::string out = "{";
    for (std::size_t i = 0; i < kept.size(); ++i) out += (i == 0 ? " " : ", ") + kept[i];
    out += kept.empty() ? "}" : " }";
    return std::optional<std::string>{out};
}

std::string without_carriage_returns(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

}  // namespace

common::Result<std::optional<std::string>> toml_registered_command(std::string_view text,
                                                                   std::string_view name) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const auto root = LUMARA_TRY(parse_toml(text));
    return registered_command(*root, name);
}

common::Result<std::optional<std::string>> edit_mcp_servers_toml(
    std::optional<std::string_view> old_text, std::string_view name,
    const std::optional<ServerEntry>& entry) {
    std::string_view text = old_text.value_or("");
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const auto root = LUMARA_TRY(parse_toml(text));
    const bool present = root->contains("mcp_servers");
    if (present && !root->get("mcp_servers")->is_table())
        return common::err(std::string("\"mcp_servers\" is not a table"));
    if (!present && !entry) return std::optional<std::string>{};

    const auto statements = LUMARA_TRY(StatementScanner(text).run());
    const Path entry_path{"mcp_servers", std::string(name)};
    std::string out;
    // Where the new table goes in `out`: not known yet (`unknown`), an offset, or nowhere because
    // the entry was placed already (npos). A plain number, as an optional one is misread by
    // GCC 12 at -O3 as read before it is set.
    constexpr std::size_t unknown = std::string::npos - 1;
    std::size_t table_place = unknown;
    bool changed = false;
    Path table;  // the table the statements belong to
    bool in_entry_section = false;
    for (const auto& s : statements) {
        const std::string_view raw = text.substr(s.begin, s.end - s.begin);
        if (s.kind == Statement::Kind::header || s.kind == Statement::Kind::array_header) {
            table = s.path;
            in_entry_section = starts_with(s.path, entry_path);
            if (in_entry_section) {
                if (table_place == unknown && s.kind == Statement::Kind::header &&
                    s.path == entry_path)
                    table_place = out.size();
                changed = true;
                continue;
            }
            out += raw;
            continue;
        }
        if (in_entry_section) continue;
        if (s.kind != Statement::Kind::key_value) {
            out += raw;
            continue;
        }
        Path full = table;
        full.insert(full.end(), s.path.begin(), s.path.end());
        if (full == Path{"mcp_servers"}) {
            // The whole server list written as an inline table on this line.
            const auto edited = LUMARA_TRY(
                edit_inline(text.substr(s.value_begin, s.value_end - s.value_begin), name, entry));
            if (!edited) return std::optional<std::string>{};
            out += text.substr(s.begin, s.value_begin - s.begin);
            out += *edited;
            out += text.substr(s.value_end, s.end - s.value_end);
            changed = true;
            table_place = unknown;
            continue;
        }
        if (!starts_with(full, entry_path)) {
            out += raw;
            continue;
        }
        changed = true;
        if (entry && full == entry_path && table_place == unknown) {
            // One assignment of the whole entry: the new value takes its place and its style.
            out += text.substr(s.begin, s.value_begin - s.begin);
            out += inline_entry(*entry);
            out += text.substr(s.value_end, s.end - s.value_end);
            table_place = std::string::npos;  // placed
        }
    }
    if (!entry && !changed) return std::optional<std::string>{};
    if (entry) {
        const bool placed = table_place == std::string::npos;
        const bool inline_list = present && [&] {
            for (const auto& s : statements)
                if (s.kind == Statement::Kind::key_value && s.path == Path{"mcp_servers"})
                    return true;
            return false;
        }();
        if (!placed && !inline_list) {
            const std::string section = table_entry(name, *entry);
            if (table_place != unknown) {
                out.insert(table_place, section);
            } else {
                if (!out.empty() && out.back() != '\n') out += '\n';
                if (!out.empty()) out += '\n';
                out += section;
            }
        }
    }
    out = without_carriage_returns(std::move(out));

    // What is written must read back as intended, with the rest of the file as it was.
    const auto reread = parse_toml(out);
    if (!reread) return common::err(reread.error());
    const auto command = registered_command(**reread, name);
    const bool as_intended = entry ? command == entry->command : !command.has_value();
    if (!as_intended)
        return common::err(
            std::string("not valid TOML settings (the server entry could not be "
                        "edited in place)"));
    return std::optional<std::string>{std::move(out)};
}

}  // namespace ai_connect
