#pragma once
// The Claude desktop application's settings file, edited without disturbing it: only the
// top-level object and its "mcpServers" object are taken apart, every other value travels as
// the exact text it had in the file, so unknown settings, their spacing and duplicates survive.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"

namespace ai_connect {

struct ServerEntry;

// An object's members in file order, duplicates kept; the value is its raw text.
using JsonEntries = std::vector<std::pair<std::string, std::string>>;

// Empty or white-space-only text is an empty object. Anything but one object fails with
// "not valid JSON settings (…)", naming the line and column.
common::Result<JsonEntries> parse_json_entries(std::string_view text);
// The members of the first "mcpServers" member; none when there is no such member.
common::Result<JsonEntries> mcp_servers_entries(const JsonEntries& top);
// Replaces the raw value of the first member named `key`, or appends one.
void put_json_entry(JsonEntries& entries, std::string_view key, std::string raw_value);
// One member per line at `indent` + 2 spaces, raw values as kept; "{}" when empty.
std::string write_json_object(const JsonEntries& entries, std::size_t indent);

// Sets (with an entry) or removes (without) the program's server in the file's text (none: a
// missing file). None: nothing to change.
common::Result<std::optional<std::string>> edit_mcp_servers_json(
    std::optional<std::string_view> old_text, std::string_view name,
    const std::optional<ServerEntry>& entry);

// The "command" string of the first member named `name` of "mcpServers"; none when there is
// no such member or it holds no string command. Fails when the file is not valid settings.
common::Result<std::optional<std::string>> json_registered_command(std::string_view text,
                                                                   std::string_view name);

}  // namespace ai_connect
