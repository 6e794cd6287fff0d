#pragma once
// The Codex settings file, edited line by line so that its comments, order, spacing and every
// other table stay exactly as they were; the result is read back before it may be written.
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace ai_connect {

struct ServerEntry;

// Sets (with an entry) or removes (without) the program's server under "mcp_servers" in the
// file's text (none: a missing file). None: nothing to change. Fails with "not valid TOML
// settings (…)" or "\"mcp_servers\" is not a table". Line ends come back as bare line feeds.
common::Result<std::optional<std::string>> edit_mcp_servers_toml(
    std::optional<std::string_view> old_text, std::string_view name,
    const std::optional<ServerEntry>& entry);

// The command registered under "mcp_servers" → `name` → "command", through tables and inline
// tables; none when any step is missing or not what it should be. Fails only on text that is
// not valid TOML.
common::Result<std::optional<std::string>> toml_registered_command(std::string_view text,
                                                                   std::string_view name);

}  // namespace ai_connect
