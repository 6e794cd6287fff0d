// Assistants' settings files as a user or another program left them: the editors never crash,
// and whatever they write reads back with the program's entry set, or gone after a removal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "ai_connect/assistant_config.h"
#include "ai_connect/config_json.h"
#include "ai_connect/config_toml.h"

namespace {

// The command holds a space, double quotes and a backslash, so it reads back equal only if the
// editor escapes it and the reader undoes that.
const ai_connect::ServerEntry entry{"orvane-corvel", "/opt/lumara \"x\"\\bin"};

// Takes one format's editor and reader through a round trip: set the entry, read its command,
// remove the entry, read again. Each step works on the text the step before it left.
template <class Edit, class Read>
void check(std::string_view text, Edit edit, Read read) {
    auto set = edit(text, entry.name, std::optional<ai_connect::ServerEntry>(entry));
    // Refusing the input is a valid outcome; only once an edit succeeds must the later steps hold.
    if (!set.ok()) return;
    // Success without text means nothing had to change, so the input itself must already hold this
    // command.
    const std::string written = set->has_value() ? **set : std::string(text);
    auto command = read(written, entry.name);
    if (!command.ok() || *command != std::optional<std::string>(entry.command)) std::abort();
    auto removed = edit(written, entry.name, std::nullopt);
    // The entry was just read back, so a removal that reports no change is a failure here.
    if (!removed.ok() || !removed->has_value()) std::abort();
    auto gone = read(**removed, entry.name);
    if (!gone.ok() || gone->has_value()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exactly 65536 bytes still run; one more is skipped.
    if (size > 65536) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(
        text,
        [](std::string_view t, std::string_view n,
           const std::optional<ai_connect::ServerEntry>& e) {
            return ai_connect::edit_mcp_servers_json(t, n, e);
        },
        [](std::string_view t, std::string_view n) {
            return ai_connect::json_registered_command(t, n);
        });
    check(
        text,
        [](std::string_view t, std::string_view n,
           const std::optional<ai_connect::ServerEntry>& e) {
            return ai_connect::edit_mcp_servers_toml(t, n, e);
        },
        [](std::string_view t, std::string_view n) {
            return ai_connect::toml_registered_command(t, n);
        });
    return 0;
}
