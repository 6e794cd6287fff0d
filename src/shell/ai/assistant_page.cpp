/*
 * Backs the AI Connect page and carries out its button presses, reaching the assistants' files
 * through ctx.configs. States found by detect pass through a cache on the session to the page,
 * where client_state_text and client_buttons turn them into texts and buttons. A press ends in
 * run_ai_setup_action, which sets a notice, drops the cache and notifies the session. The path
 * helpers at the end tell whether the program runs from a temporary place, where installing is
 * refused but removal is not.
 */
#include "shell/ai/assistant_page.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <system_error>

#include "ai_connect/assistant_config.h"
#include "ai_connect/config_toml.h"
#include "common/json.h"
#include "common/utf8.h"
#include "l10n/settings_texts.h"
#include "shell/file_helpers.h"
#include "shell/known_folders.h"

namespace shell::ai {

namespace fs = std::filesystem;

std::string_view client_id(AssistantClient c) {
    return c == AssistantClient::ClaudeDesktop ? "claude" : "codex";
}

std::string_view client_name(AssistantClient c) {
    return c == AssistantClient::ClaudeDesktop ? "Claude Desktop" : "Codex";
}

std::vector<ClientRow> ai_client_rows(PageContext& ctx) {
    if (!ctx.configs.reads_assistants()) return {};
    // Rows taken at 10.0 s are returned again at 12.9 s; at 13.0 s the files are read anew,
    // because the age must stay below 3000 ms.
    const Clock::time_point now = ctx.now();
    auto& cache = ctx.session.client_rows();
    // A stored time ahead of now cannot give an age: the rows count as fresh.
    if (cache && (now < cache->taken || now - cache->taken < client_rows_max_age))
        return cache->rows;
    std::vector<ClientRow> rows;
    if (auto entry = ctx.configs.server_entry()) {
        for (AssistantClient c : {AssistantClient::ClaudeDesktop, AssistantClient::Codex})
            rows.push_back({c, ctx.configs.detect(c, *entry)});
    }
    // The empty list from a missing server entry is stored too, so it also stands until it ages
    // out or an action resets the cache.
    cache = Session::CachedRows{rows, now};
    return rows;
}

void run_ai_setup_action(PageContext& ctx, AssistantClient client, bool install) {
    const auto& t = l10n::settings_texts();
    const std::string name(client_name(client));
    // Installing would point the assistant at a path that may soon be gone. The refusal comes
    // before ctx.configs is asked for anything; removal passes on.
    if (install && ctx.temporary_place()) {
        ctx.session.set_page_notice(
            l10n::fill_placeholders(t.ai_temporary_place, {{"app", ctx.app_name}}));
        ctx.session.notify();
        return;
    }
    // Remains the result when server_entry gives nothing, so that case takes the same route as a
    // failed edit: detail to the log, general notice to the page.
    common::Status<std::string> done = common::err(std::string("no home folder"));
    if (auto entry = ctx.configs.server_entry())
        done = install ? ctx.configs.set_up(client, *entry) : ctx.configs.remove(client, *entry);
    if (!done.ok()) {
        if (ctx.log_warning)
            ctx.log_warning("AI Connect setup for " + name + " failed: " + done.error());
        ctx.session.set_page_notice(
            l10n::fill_placeholders(t.ai_setup_failed, {{"assistant", name}}));
    } else {
        ctx.session.set_page_notice(l10n::fill_placeholders(
            install ? t.ai_setup_done : t.ai_removal_done, {{"assistant", name}}));
    }
    // Dropped after a failure as well, and before notify, so an observer that lists the rows
    // during the notification gets the present state, not one up to 3 seconds old.
    ctx.session.client_rows().reset();
    ctx.session.notify();
}

void ask_every_time(Session& s) {
    s.set_allowed_for_session(false);
}

std::string client_state_text(ClientState s, std::string_view app_name) {
    const auto& t = l10n::settings_texts();
    switch (s) {
        case ClientState::NotFound:
            return std::string(t.ai_state_not_found);
        case ClientState::NotSetUp:
            return std::string(t.ai_state_not_set_up);
        case ClientState::SetUp:
            return std::string(t.ai_state_set_up);
        case ClientState::SetUpElsewhere:
            return l10n::fill_placeholders(t.ai_state_elsewhere, {{"app", app_name}});
        case ClientState::Unreadable:
            return std::string(t.ai_state_unreadable);
    }
    return {};
}

// The flag of each button is the install argument of run_ai_setup_action. In a temporary place
// SetUpElsewhere keeps only its removal button and NotSetUp has none; Unreadable has none
// anywhere, so no edit is offered for such a file.
std::vector<SetupButton> client_buttons(ClientState s, bool temporary_place) {
    const auto& t = l10n::settings_texts();
    std::vector<SetupButton> out;
    switch (s) {
        case ClientState::NotFound:
        case ClientState::NotSetUp:
            if (!temporary_place) out.push_back({std::string(t.ai_set_up), true});
            break;
        case ClientState::SetUp:
            out.push_back({std::string(t.ai_remove), false});
            break;
        case ClientState::SetUpElsewhere:
            out.push_back({std::string(t.ai_remove), false});
            if (!temporary_place) out.push_back({std::string(t.ai_update), true});
            break;
        case ClientState::Unreadable:
            break;
    }
    return out;
}

std::string session_status_text(const Session& s, std::string_view app_name) {
    const auto& t = l10n::settings_texts();
    if (!s.on())
        return s.start_failed() ? l10n::fill_placeholders(t.ai_start_failed, {{"app", app_name}})
                                : std::string(t.ai_off);
    const auto names = s.distinct_connected();
    if (names.empty()) return std::string(t.ai_waiting);
    std::string joined;
    for (const auto& n : names) joined += (joined.empty() ? "" : ", ") + n;
    return l10n::fill_placeholders(t.ai_connected, {{"clients", joined}});
}

// A POSIX shell knows no escapes inside single quotes, so a quote must close the string, add an
// escaped quote and open it again: it's becomes 'it'\''s'. An empty text gives '', still one
// argument.
std::string posix_single_quoted(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

// No existing file text is passed in, so nothing of the user's own settings gets into the copy. An
// error and an absent text both give an empty string.
std::string codex_settings_toml(const ServerEntry& entry) {
    // The same table the set-up writes into the file, so the copied text and the file agree.
    const auto text = ai_connect::edit_mcp_servers_toml(
        std::nullopt, entry.name,
        ai_connect::ServerEntry{entry.name, common::utf8_lossy(entry.command.native())});
    return text.ok() && text->has_value() ? **text : std::string();
}

// JsonWriter and the TOML editor build their own parts, but the command line is joined by hand:
// without posix_single_quoted a path like /opt/my app/x would split into two arguments.
std::string ai_settings_text(const ServerEntry& entry) {
    common::JsonWriter w;
    w.begin_object().key("mcpServers").begin_object().key(entry.name).begin_object();
    w.key("command").string(entry.command.string());
    w.key("args").begin_array().string("--mcp").end_array();
    w.end_object().end_object().end_object();
    return w.take() + "\n\nClaude Code:\nclaude mcp add " + posix_single_quoted(entry.name) +
           " -- " + posix_single_quoted(entry.command.string()) + " --mcp\n\n" +
           "Codex, in ~/.codex/config.toml:\n" + codex_settings_toml(entry);
}

void copy_ai_settings(PageContext& ctx,
                      const std::function<void(const std::string&)>& write_clipboard) {
    auto entry = ctx.configs.server_entry();
    if (!entry) return;
    if (write_clipboard) write_clipboard(ai_settings_text(*entry));
    ctx.session.set_page_notice(std::string(l10n::settings_texts().ai_copied));
    ctx.session.notify();
}

namespace {
// Compares whole components, so /tmp leads /tmp/a and /tmp itself but not /tmpx, which a plain
// text prefix would accept. A place longer than p fails at the p.end() test, which has to come
// before *b is read.
bool leads(const fs::path& place, const fs::path& p) {
    auto a = place.begin(), b = p.begin();
    // A trailing separator gives an empty last component; it leads everything.
    for (; a != place.end(); ++a, ++b) {
        if (a->empty() && std::next(a) == place.end()) return true;
        if (b == p.end() || *a != *b) return false;
    }
    return true;
}
fs::path resolved(const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(p, ec);
    return ec ? p : r;
}
}  // namespace

// Both comparisons are needed: the written path catches a link in /tmp that points out of it, the
// resolved one a path elsewhere that leads into a place. Relative places are skipped, since they
// depend on the working directory.
bool path_inside_any(const fs::path& exe, const std::vector<fs::path>& places) {
    const fs::path exe_real = resolved(exe);
    for (const auto& place : places) {
        if (place.empty() || !place.is_absolute()) continue;
        if (leads(place.lexically_normal(), exe.lexically_normal())) return true;
        if (leads(resolved(place), exe_real)) return true;
    }
    return false;
}

std::vector<fs::path> temporary_places() {
    std::vector<fs::path> out;
    const char* tmp = std::getenv("TMPDIR");
    out.emplace_back(tmp && *tmp && fs::path(tmp).is_absolute() ? tmp : "/tmp");
    if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute()) {
        const char* cfg = std::getenv("XDG_CONFIG_HOME");
        fs::path dirs =
            (cfg && fs::path(cfg).is_absolute() ? fs::path(cfg) : fs::path(home) / ".config") /
            "user-dirs.dirs";
        // An unreadable file is searched as an empty text; when no download entry is found,
        // Downloads under the home folder stands in.
        auto text = read_text_limited(dirs, 1 << 20);
        auto d = user_dir_in(text ? *text : std::string(), "XDG_DOWNLOAD_DIR", home);
        fs::path download = d ? *d : fs::path(home) / "Downloads";
        // A desktop that turned the folder off names the home folder: that is no temporary place.
        if (download != fs::path(home)) out.push_back(download);
    }
    return out;
}

// Inside an AppImage, /proc/self/exe points into a mount that disappears when the program ends, so
// the image file named by $APPIMAGE has to come first. A relative value is ignored.
std::optional<fs::path> running_program_path() {
    if (const char* a = std::getenv("APPIMAGE"); a && fs::path(a).is_absolute()) return fs::path(a);
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    return exe;
}

bool running_from_temporary_place() {
    auto exe = running_program_path();
    return exe && path_inside_any(*exe, temporary_places());
}

}  // namespace shell::ai
