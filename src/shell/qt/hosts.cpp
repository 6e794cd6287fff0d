#include "shell/qt/hosts.h"

#include <QCoreApplication>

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

std::shared_ptr<ShellHost> shell_host() {
    if (slot()) return slot();
    static const auto null_host = std::make_shared<NullShellHost>();
    return null_host;
}

}  // namespace shell::qt
