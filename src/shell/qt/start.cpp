#include "shell/qt/start.h"

#include <QApplication>
#include <QTimer>

#include "l10n/l10n.h"
#include "shell/keymap/keymap.h"
#include "shell/qt/app_assets.h"
#include "shell/qt/commands.h"
#include "shell/qt/main_window.h"
#include "shell/qt/recent_colors_store.h"
#include "shell/qt/update_host.h"
#include "shell/update/update_check.h"
#include "ui/components/appearance.h"
#include "ui/components/theme.h"
#include "ui/components/toast_view.h"
#include "ui/components/toolkit_translation.h"
#include "ui/logo/logo.h"

namespace shell::qt {

namespace {
void run_hook(const std::function<void()>& f) {
    if (f) f();
}
}  // namespace

std::vector<std::string> launch_paths(const std::vector<std::string>& command_line,
                                      OnLaunch on_launch,
                                      const std::vector<std::filesystem::path>& recent) {
    if (!command_line.empty() || on_launch != OnLaunch::last_document) return command_line;
    // Only the newest: an older file is not what the user left open last.
    if (recent.empty()) return {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(recent.front(), ec)) return {};
    return {recent.front().string()};
}

void deliver_open_request(const std::vector<std::string>& paths) {
    MainWindow* w = main_window();
    if (!w || paths.empty()) return;
    if (DocumentHost* dh = shell_host()->document_host()) dh->open_paths(paths, w);
}

MainWindow* start_shell(StartOptions o) {
    auto& appearance = ui::Appearance::instance();
    auto& dispatch = CommandDispatcher::instance();

    if (o.host) register_shell_host(o.host);
    register_app_assets();
    ui::logo::set_logo_svg(o.logo_svg);

    // The change step reaches the rest of the program through these.
    set_preference_effects(PreferenceEffects{
        [] { return ui::detect_system_language(); },
        [](std::uint8_t i) {
            l10n::set_ui_language(std::min<std::uint8_t>(i, 6));
            ui::components::use_toolkit_translation(l10n::current_index());
        },
        [](std::uint8_t mode) { ui::Appearance::instance().set_appearance_mode(mode); },
        [](bool advanced) { ui::Appearance::instance().advanced().set(advanced); },
        [] { return ui::Appearance::instance().system_animations_off(); },
        [] { redraw_all_windows(); },
    });
    on_preferences_changed([] {});

    // Language, then the interface mode.
    const ShellSwitches sw = o.preferences ? o.preferences->switches() : ShellSwitches{};
    const int language = sw.language ? int(*sw.language) : ui::detect_system_language();
    l10n::set_ui_language(std::uint8_t(std::min(language, 6)));
    // The toolkit's own dialogs (the file dialog where no portal answers) speak it too.
    ui::components::use_toolkit_translation(l10n::current_index());
    appearance.advanced().set(sw.advanced);
    if (o.preferences) register_preferences(o.preferences);
    install_recent_colors_store();

    // Themes: our base tokens with the program's overrides, light first, then dark.
    const QString theme_name = QString::fromStdString(o.display_name);
    ui::install_themes(
        ui::with_overrides(ui::default_theme(false), ui::theme_overrides(false), theme_name),
        ui::with_overrides(ui::default_theme(true), ui::theme_overrides(true), theme_name));
    if (o.desktop_bus) {
        auto* desktop = new ui::DesktopSettings(*o.desktop_bus, qApp);
        appearance.attach_desktop(desktop);
        QObject::connect(desktop, &ui::DesktopSettings::animationsOffChanged, qApp, [](bool) {
            refresh_reduced_motion();
            ui::components::set_reduced_motion(reduced_motion());
        });
    }
    appearance.set_appearance_mode(sw.appearance);

    if (DocumentHost* dh = shell_host()->document_host(); dh && dh->follows_reduce_motion())
        refresh_reduced_motion();
    ui::components::set_reduced_motion(reduced_motion());
    on_preferences_changed([] { ui::components::set_reduced_motion(reduced_motion()); });

    // Keys: the three global ones, then the editor's table.
    dispatch.keymap().add_all(keymap::global_keys());

    namespace sc = keymap::shell_commands;
    dispatch.on_application(sc::Quit, [](const Command&) {
        // After the current event, so the key press that raised it has finished.
        QTimer::singleShot(0, qApp, [] { shell_host()->request_quit(); });
    });
    dispatch.on_application(sc::OpenSettings,
                            [f = o.open_settings](const Command&) { run_hook(f); });
    // The update check: made once here, checked by hand through the command and once a day by
    // its loop, which runs only when this build can check at all.
    if (!update_check())
        set_update_check(update::Updates::create(std::make_shared<QtUpdateHost>()));
    if (update::update_key_usable())
        update::start_update_check_loop(
            update_check(), [](std::chrono::seconds delay, std::function<void()> task) {
                QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(delay),
                                   qApp, std::move(task));
            });
    dispatch.on_application(sc::CheckForUpdates, [f = o.check_for_updates](const Command&) {
        QTimer::singleShot(0, qApp, [f] {
            if (f)
                f();
            else if (auto u = update_check())
                u->handle_check_for_updates();
        });
    });
    dispatch.on_application(sc::Hide, [](const Command&) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->showMinimized();
    });
    // Other applications' windows are the desktop's business on Linux.
    dispatch.on_application(sc::HideOthers, [](const Command&) {});
    dispatch.on_application(sc::ShowAll, [](const Command&) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isMinimized()) w->showNormal();
    });
    dispatch.keymap().add_all(keymap::bind_default_keys());
    dispatch.on_application(sc::ToggleAiConnect,
                            [f = o.toggle_ai_connect](const Command&) { run_hook(f); });
    dispatch.on_application(sc::AiConnectSettings,
                            [f = o.ai_connect_settings](const Command&) { run_hook(f); });
    dispatch.install();

    // The main window; closing it quits, also while other windows are open.
    QApplication::setQuitOnLastWindowClosed(false);
    auto* w = new MainWindow(o.display_name);
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (o.make_body) w->set_body(o.make_body(w->root()));
    QObject::connect(w, &QObject::destroyed, qApp, [] { QCoreApplication::quit(); });
    set_main_window(w);
    dispatch.on_widget(w->root(), sc::SetAppearance, [f = o.set_appearance](const Command& c) {
        const std::uint8_t mode = std::uint8_t(c.data.value_or(0));
        if (f)
            f(mode);
        else
            ui::Appearance::instance().set_appearance_mode(mode);
    });
    const MainWindow::Bounds bounds = MainWindow::opening_bounds(o.window);
    w->setGeometry(bounds.rect);
    if (bounds.maximized)
        w->showMaximized();
    else
        w->show();

    if (!o.paths.empty()) deliver_open_request(o.paths);
    w->raise();
    w->activateWindow();
    // The editor's view, when there is one, takes the keys: its commands are handled there.
    (w->body() ? w->body() : w->root())->setFocus();
    return w;
}

}  // namespace shell::qt
