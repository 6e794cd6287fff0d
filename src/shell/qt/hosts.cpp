/*
 * Keeps one registered host and the observers in function-local statics, made on first use.
 * Registering a host does not notify the observers.
 */
#include "shell/qt/hosts.h"

#include <QCoreApplication>
#include <map>

namespace shell::qt {

namespace {
std::shared_ptr<ShellHost>& slot() {
    static std::shared_ptr<ShellHost> s;
    return s;
}
}  // namespace

void NullShellHost::request_quit() {
    QCoreApplication::quit();
}

void register_shell_host(std::shared_ptr<ShellHost> host) {
    slot() = std::move(host);
}

namespace {
std::map<int, std::function<void(HostChange)>>& observers() {
    static std::map<int, std::function<void(HostChange)>> m;
    return m;
}
}  // namespace

void notify_host_changed(HostChange change) {
    // A copy: an observer may stop observing, or add another, while it runs.
    const auto now = observers();
    // The count check skips an observer removed earlier in this round; one added during it first
    // hears the next change.
    for (const auto& [id, f] : now)
        if (observers().count(id)) f(change);
}

int observe_host(std::function<void(HostChange)> observer) {
    static int next = 0;
    // Ids start at 1 and are not reused, so the map's order is the order of registration.
    observers()[++next] = std::move(observer);
    return next;
}

void stop_observing_host(int id) {
    observers().erase(id);
}

std::shared_ptr<ShellHost> shell_host() {
    if (slot()) return slot();
    static const auto null_host = std::make_shared<NullShellHost>();
    return null_host;
}

}  // namespace shell::qt
