/*
 * Keeps one process-wide list of commands and turns a name from that list into a Command value.
 * The list is seeded with the shell's own commands the first time it is touched, so later
 * registrations land behind them. Registering and taking a snapshot use the same lock, while
 * building by name searches its own snapshot and holds no lock during the search.
 */
#include "shell/keymap/command.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace shell::keymap {
namespace {

struct Registry {
    std::mutex
        mutex;  // registration happens at start-up; the lock only keeps a stray late caller safe
    std::vector<RegisteredCommand> list;
};

Registry& registry() {
    namespace s = shell_commands;
    static Registry r{{},
                      {
                          {s::CheckForUpdates, false},
                          {s::SetAppearance, true},
                          {s::ContactSupport, false},
                          {s::CloseDocument, false},
                          {s::ToggleAiConnect, false},
                          {s::AiConnectSettings, false},
                          {s::Quit, false},
                          {s::OpenSettings, false},
                          {s::About, false},
                          {s::Minimize, false},
                          {s::ZoomWindow, false},
                          {s::Hide, false},
                          {s::HideOthers, false},
                          {s::ShowAll, false},
                      }};
    return r;
}

}  // namespace

void register_commands(std::span<const RegisteredCommand> commands) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const RegisteredCommand& c : commands) {
        // Entries appended earlier in this same call are seen too, so a span that repeats a name
        // also ends the process.
        for (const RegisteredCommand& known : r.list)
            if (known.name == c.name) {
                std::fprintf(stderr, "command %.*s registered twice\n", int(c.name.size()),
                             c.name.data());
                std::abort();
            }
        // The name and documentation are views, so the characters behind them must outlive the
        // registry, as string literals do.
        r.list.push_back(c);
    }
}

std::vector<RegisteredCommand> registered_commands() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // The copy is made before the guard releases the lock, so a concurrent registration cannot
    // change the list halfway through.
    return r.list;
}

common::Result<Command> build_command(std::string_view name, const nlohmann::json&) {
    for (const auto& r : registered_commands()) {
        if (r.name != name) continue;
        if (r.carries_data) return common::err(std::string(name) + " cannot be built from JSON");
        return command(name);
    }
    return common::err("unknown command " + std::string(name));
}

}  // namespace shell::keymap
