#pragma once
// The AI Connect page's operations: the assistants' rows (read at most once every 3 seconds),
// the set-up, update and removal actions with their notices, the copied settings text and the
// check whether the program runs from a temporary place.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "shell/ai/session.h"

namespace shell::ai {

inline constexpr std::chrono::milliseconds client_rows_max_age{3000};

// "claude" or "codex": the element id part of the client's buttons.
std::string_view client_id(AssistantClient c);
// "Claude Desktop" or "Codex" in every language.
std::string_view client_name(AssistantClient c);

// The program's entry as assistants start it.
struct ServerEntry {
    std::string name;               // "orvane-corvel"
    std::filesystem::path command;  // the executable, or the AppImage it runs from
};

// The assistants' configuration files, as the program reads and edits them.
class ClientConfigs {
  public:
    virtual ~ClientConfigs() = default;
    // None without a home folder or an executable path.
    virtual std::optional<ServerEntry> server_entry() = 0;
    // False while the program cannot read the assistants' files: no rows are listed, and only
    // the copied settings are offered.
    virtual bool reads_assistants() const { return true; }
    virtual ClientState detect(AssistantClient c, const ServerEntry& entry) = 0;
    // The error is the failure's display, "path: detail".
    virtual common::Status<std::string> set_up(AssistantClient c, const ServerEntry& entry) = 0;
    virtual common::Status<std::string> remove(AssistantClient c, const ServerEntry& entry) = 0;
};

struct PageContext {
    Session& session;
    ClientConfigs& configs;
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    std::string app_name = "Orvane Lumara";
    // Whether installing would point assistants at a copy that goes away.
    std::function<bool()> temporary_place = [] { return false; };
    // One warning line with the failure detail.
    std::function<void(const std::string&)> log_warning;
};

// Claude Desktop, then Codex; empty without a server entry. Cached on the session for
// client_rows_max_age; a time ahead of the stored one (a clock that went back) counts as fresh.
std::vector<ClientRow> ai_client_rows(PageContext& ctx);

// Sets the page notice and drops the cached rows (except for the temporary-place refusal,
// which touches nothing), then notifies the session's observers.
void run_ai_setup_action(PageContext& ctx, AssistantClient client, bool install);

// Clears the session allowance and notifies.
void ask_every_time(Session& s);

// The state texts and buttons of a row: (label, install) pairs in order; install buttons are
// left out in a temporary place.
std::string client_state_text(ClientState s, std::string_view app_name);
struct SetupButton {
    std::string label;
    bool install = false;
    friend bool operator==(const SetupButton&, const SetupButton&) = default;
};
std::vector<SetupButton> client_buttons(ClientState s, bool temporary_place);

// The status line of the page.
std::string session_status_text(const Session& s, std::string_view app_name);

// A text quoted for a POSIX shell: in single quotes, each ' written as '\''.
std::string posix_single_quoted(std::string_view s);
// The Codex table for the entry, as ~/.codex/config.toml takes it.
std::string codex_settings_toml(const ServerEntry& entry);
// The settings text for any MCP client: the JSON object, the Claude Code command line and the
// Codex table.
std::string ai_settings_text(const ServerEntry& entry);
// Puts ai_settings_text on the clipboard through `write_clipboard` and sets "Copied"; without
// a server entry nothing happens.
void copy_ai_settings(PageContext& ctx,
                      const std::function<void(const std::string&)>& write_clipboard);

// True when `exe` lies inside one of `places`, compared component by component as written and
// again after resolving links (a path that does not resolve keeps its text).
bool path_inside_any(const std::filesystem::path& exe,
                     const std::vector<std::filesystem::path>& places);
// The places that go away: $TMPDIR (else /tmp) and the user's download folder.
std::vector<std::filesystem::path> temporary_places();
// The running program's path: $APPIMAGE when set, else the executable; none when unknown.
std::optional<std::filesystem::path> running_program_path();
bool running_from_temporary_place();

}  // namespace shell::ai
