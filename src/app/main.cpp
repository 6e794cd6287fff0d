// The process entry: the AI Connect bridge for "--mcp", the editor otherwise.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QFileOpenEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <future>
#include <thread>

#include "ai_connect/bridge.h"
#include "common/qt/qstring.h"
#include "common/version.h"
#include "corvel_app/ai/exec/executor.h"
#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "l10n/l10n.h"
#include "models/folder.h"
#include "models/store/qt/ml_host.h"
#include "models/store/store.h"
#include "raster/heap_settings.h"
#include "shell/ai/assistant_files.h"
#include "shell/ai/broker_switch.h"
#include "shell/ai/call_flow.h"
#include "shell/ai/qt/approval_view.h"
#include "shell/app_record.h"
#include "shell/crash.h"
#include "shell/entry.h"
#include "shell/file_helpers.h"
#include "shell/json_store.h"
#include "shell/log.h"
#include "shell/qt/hosts.h"
#include "shell/qt/main_window.h"
#include "shell/qt/preferences_value.h"
#include "shell/qt/start.h"
#include "shell/qt/update_host.h"
#include "shell/recovery.h"
#include "shell/settings/qt/model_store_view.h"
#include "shell/settings/qt/settings_window.h"
#include "shell/settings_preload.h"
#include "shell/single_instance.h"
#include "shell/update/leftovers.h"
#include "shell/update/update_keys.h"

namespace {

struct QuitRequest {};
using QuitChannel = common::Channel<QuitRequest>;

// Qt's own messages join the program's log; its fatal ones become the crash report.
void qt_messages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    std::string text = message.toStdString();
    switch (type) {
        case QtFatalMsg: {
            shell::log_error("qt", text);
            std::string location;
            if (context.file) {
                std::string file = context.file;
                auto slash = file.rfind('/');
                location = (slash == std::string::npos ? file : file.substr(slash + 1)) + ":" +
                           std::to_string(context.line) + ":0";
            }
            shell::write_panic_report(location, text);
            std::abort();
        }
        case QtCriticalMsg:
            shell::log_error("qt", text);
            break;
        case QtWarningMsg:
            shell::log_warn("qt", text);
            break;
        case QtInfoMsg:
            shell::log_info("qt", text);
            break;
        case QtDebugMsg:
            shell::log_debug("qt", text);
            break;
    }
}

// SIGTERM and SIGINT become quit requests: the handler only writes a byte into a pipe that the
// main thread watches.
int g_quit_pipe[2] = {-1, -1};
void on_quit_signal(int) {
    char c = 1;
    (void)!::write(g_quit_pipe[1], &c, 1);
}

// Writes "window.json" when the main window closes.
class WindowStateKeeper : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Close) {
            auto* w = static_cast<QWidget*>(o);
            QRect g = w->isMaximized() ? w->normalGeometry() : w->geometry();
            shell::WindowState s{float(g.x()), float(g.y()), float(g.width()), float(g.height()),
                                 w->isMaximized()};
            if (s.width >= shell::window_min_width && s.height >= shell::window_min_height)
                shell::store_queue().submit("window.json", shell::write_window_state_json(s));
        }
        return false;
    }
};

// The platform's requests to open files arrive as URLs.
class OpenUrlFilter : public QObject {
  public:
    explicit OpenUrlFilter(shell::OpenChannel::Sender sender) : sender_(std::move(sender)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FileOpen) {
            auto* f = static_cast<QFileOpenEvent*>(e);
            sender_.send(shell::file_uri_list_to_paths(
                {f->url().toString(QUrl::FullyEncoded).toStdString()}));
            return true;
        }
        return QObject::eventFilter(o, e);
    }

  private:
    shell::OpenChannel::Sender sender_;
};

struct Preload {
    std::thread thread;
    std::future<shell::PreloadedSettings> result;
};

// The settings the preload thread read; none when it failed.
std::optional<shell::PreloadedSettings> wait_for_settings(Preload& preload) {
    preload.thread.join();
    try {
        return preload.result.get();
    } catch (...) {
        shell::log_error("shell::run", "startup failed");
        return std::nullopt;
    }
}

// The entries earlier runs left to recover, and this run's own recovery folder.
std::vector<shell::RecoveryEntry> take_recovery_folders(
    const std::optional<std::filesystem::path>& data) {
    std::vector<shell::RecoveryEntry> recoverable;
    if (data) {
        recoverable = shell::scan_recovery_folders(*data);
        shell::set_recovery_folder(shell::create_own_recovery_folder(*data));
    } else {
        shell::set_recovery_folder(std::nullopt);
    }
    shell::log_debug("shell::run", "recoverable entries: " + std::to_string(recoverable.size()));
    return recoverable;
}

// AI Connect for the whole run: its session and call road, the menus' and the title bar's view
// of it, and its end when the program quits.
void start_ai_connect() {
    // AI Connect's session lives for the whole run, off until the user turns it on.
    ai_connect::AiConnectAppInfo ai_info;
    ai_info.server_name = std::string(shell::app().short_name);
    ai_info.display_name = std::string(shell::app().display_name);
    ai_info.identity = std::string(shell::app().identity);
    // Assistants' calls go through the call road: the editor answers them, the approval view
    // asks the user over the main window, one call at a time.
    static corvel_app::ai::exec::EditorToolHost tool_host(
        []() -> std::shared_ptr<corvel_app::editor::AiEditing> {
            auto editor = corvel_app::editor::current_editor();
            return editor ? ai_editing(*editor) : nullptr;
        },
        [] { return QApplication::activeModalWidget() != nullptr; });
    static shell::ai::qt::QtApprovalPort approval(
        []() -> QWidget* { return shell::qt::main_window(); });
    static std::shared_ptr<shell::ai::CallRunner> calls;
    auto post = [](std::function<void()> f) {
        QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
    };
    shell::ai::set_current_session(std::make_shared<shell::ai::Session>(shell::ai::broker_switch(
        ai_info, post, [] { return shell::ai::current_session(); },
        [](ai_connect::ToolCallRequest request) {
            if (!calls) return;
            auto shared = std::make_shared<ai_connect::ToolCallRequest>(std::move(request));
            calls->enqueue(shell::ai::PendingCall{
                shared->tool, shared->args, shared->client_name,
                [shared](ai_connect::tools::ToolResult r) { shared->answer(std::move(r)); },
                shared->client_id});
        })));
    {
        shell::ai::CallServices call_services;
        call_services.host = &tool_host;
        call_services.approval = &approval;
        call_services.post = post;
        call_services.start_timer = [](std::chrono::milliseconds delay, std::function<void()> f) {
            auto* timer = new QTimer(qApp);
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, qApp, [timer, f = std::move(f)] {
                timer->deleteLater();
                f();
            });
            timer->start(delay);
            QPointer<QTimer> guard(timer);
            return std::function<void()>([guard] {
                if (guard) guard->deleteLater();
            });
        };
        call_services.log_info = [](const std::string& line) {
            shell::log_info("shell::ai", line);
        };
        calls =
            shell::ai::CallRunner::create(shell::ai::current_session(), std::move(call_services));
    }
    // The menus offer AI Connect while the session exists; the title bar's chip shows it on.
    corvel_app::editor::chrome::qt::set_ai_connect_globals(
        []() -> std::optional<bool> {
            auto s = shell::ai::current_session();
            if (!s) return std::nullopt;
            return s->on();
        },
        []() -> std::optional<corvel_app::editor::chrome::qt::AiConnectState> {
            auto s = shell::ai::current_session();
            if (!s || !s->on()) return std::nullopt;
            corvel_app::editor::chrome::qt::AiConnectState state;
            for (auto& name : s->distinct_connected()) state.clients.emplace_back(std::move(name));
            state.call_in_progress = s->tool_title().has_value();
            return state;
        });
    if (auto s = shell::ai::current_session()) {
        // A change of on and off rebuilds the menus; every change brings the chip up to date.
        // Both wait for the current event: the change may come from a menu entry, whose menu
        // the rebuild replaces.
        struct ChipState {
            bool was_on = false, pending = false;
        };
        s->observe([state = std::make_shared<ChipState>()] {
            if (state->pending) return;
            state->pending = true;
            QTimer::singleShot(0, qApp, [state] {
                state->pending = false;
                auto s = shell::ai::current_session();
                const bool on = s && s->on();
                if (on != state->was_on) {
                    state->was_on = on;
                    corvel_app::editor::chrome::qt::rebuild_menu_bar();
                }
                // Frames first, then their refresh: a refresh replaces widgets inside them.
                std::vector<QPointer<QWidget>> frames;
                for (QWidget* top : QApplication::topLevelWidgets())
                    for (QWidget* w : top->findChildren<QWidget*>())
                        if (dynamic_cast<corvel_app::editor::chrome::qt::EditorFrame*>(w))
                            frames.emplace_back(w);
                for (const auto& f : frames)
                    if (f)
                        static_cast<corvel_app::editor::chrome::qt::EditorFrame*>(f.data())
                            ->refresh();
            });
        });
    }
    // Quitting turns AI Connect off first: waiting calls are answered and the secret file goes.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        if (auto s = shell::ai::current_session()) s->set_on(false);
    });
}

// What the settings window reaches beyond its pages: updates, the assistants' files, the models.
void install_settings_services() {
    shell::settings::qt::SettingsServices settings_services;
    settings_services.updates = [] { return shell::qt::update_check(); };
    settings_services.ai_configs = []() -> shell::ai::ClientConfigs* {
        static shell::ai::AssistantFiles files{std::string(shell::app().short_name)};
        return &files;
    };
    // The on-device models: the store's host on Qt, and the one model this program uses.
    models::store::qt::install_qt_ml_host();
    models::store::model_store_mut().register_model("subject");
    settings_services.models = [] { return shell::settings::qt::store_models_view(); };
    shell::settings::qt::set_settings_services(std::move(settings_services));
}

// The start routine: settings, recovery, then start_shell (language, themes, keys, the main
// window), then the two request tasks and the event loop. Returns the exit status: non-zero when
// the start failed.
int run_shell(QApplication& qapp, const std::optional<std::filesystem::path>& data,
              shell::PathList paths, Preload& preload, QuitChannel::Receiver& quit_rx,
              shell::OpenChannel::Receiver& open_rx) {
    std::optional<shell::PreloadedSettings> loaded = wait_for_settings(preload);
    if (!loaded) return 1;
    shell::PreloadedSettings& settings = *loaded;
    std::vector<shell::RecoveryEntry> recoverable = take_recovery_folders(data);

    shell::qt::StartOptions options;
    options.display_name = std::string(shell::app().display_name);
    options.logo_svg = std::string(shell::app().logo_svg);
    using PrefsValue = shell::qt::RecordValue<shell::Preferences>;
    const PrefsValue::Saver save = [](const shell::Preferences& p) {
        shell::save_preferences_task(p);
    };
    options.preferences = std::make_shared<PrefsValue>(settings.preferences, save);
    // The editor's commands join the registry before any key map or menu is built.
    corvel_app::editor::commands::register_editor_commands();
    // The editor sizes its tile memory from the preferences as it is made, so they are held
    // before it is.
    shell::qt::register_preferences(options.preferences);
    corvel_app::editor::EditorStart editor_start;
    editor_start.recent_files = settings.recent;
    editor_start.data_folder = data;
    auto host = std::make_shared<corvel_app::editor::qt::EditorHost>(shell::recovery_folder(),
                                                                     std::move(editor_start));
    options.host = host;
    options.make_body = [host](QWidget* parent) { return host->make_view(parent); };
    options.desktop_bus = QDBusConnection::sessionBus();
    options.window = settings.window;
    options.set_appearance = [save](std::uint8_t mode) {
        shell::qt::update_preferences<shell::Preferences>(
            [mode](shell::Preferences& p) {
                p.shell_fields.appearance =
                    mode <= 2 ? shell::AppearanceMode(mode) : shell::AppearanceMode::dark;
            },
            save);
    };
    start_ai_connect();
    install_settings_services();
    options.open_settings = [] { shell::settings::qt::open_settings_window(); };
    options.ai_connect_settings = [] {
        shell::settings::qt::show_settings_window({shell::settings::PageKind::AiConnect, {}});
    };
    options.toggle_ai_connect = [] {
        if (auto s = shell::ai::current_session()) s->set_on(!s->on());
    };
    // The command-line paths open below, after the window is known to be up.
    shell::qt::MainWindow* main = shell::qt::start_shell(std::move(options));
    WindowStateKeeper keeper;
    main->installEventFilter(&keeper);
    if (!main->windowHandle() || !main->isVisible()) {
        shell::log_error("shell::run", "the main window could not be opened");
        return 1;
    }
    shell::log_debug("shell::run", "main window open");
    // Housekeeping that must never slow the start: detached, failures dropped.
    std::thread([] { models::models_folder_housekeeping(); }).detach();
    if (shell::update::update_key_usable())
        std::thread([] { shell::update::remove_old_update_files(); }).detach();
    // Files on the command line win over the choice to start with the last document.
    host->open_paths(
        shell::qt::launch_paths(std::vector<std::string>(paths.begin(), paths.end()),
                                settings.preferences.shell_fields.on_launch, settings.recent),
        main);
    host->offer_recovery(std::move(recoverable));

    QPointer<shell::qt::MainWindow> target(main);
    // Lists are drained on the main thread; the watcher only wakes it.
    auto drain_open = [&] {
        while (auto list = open_rx.try_receive())
            if (target)
                shell::qt::deliver_open_request(
                    std::vector<std::string>(list->begin(), list->end()));
    };
    open_rx.set_on_send(
        [&drain_open] { QMetaObject::invokeMethod(qApp, drain_open, Qt::QueuedConnection); });
    drain_open();

    // The quit task: each request goes to the shell host's quit.
    quit_rx.set_on_send([&] {
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                while (quit_rx.try_receive()) shell::qt::shell_host()->request_quit();
            },
            Qt::QueuedConnection);
    });

    int rc = qapp.exec();
    open_rx.set_on_send(nullptr);
    quit_rx.set_on_send(nullptr);
    delete target.data();
    // Turning AI Connect off removes its socket and secret file.
    shell::ai::set_current_session(nullptr);
    shell::store_queue().flush();
    shell::log_debug("shell::run", "event loop ended");
    return rc == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread: the tiles of every result reuse freed pages instead of faulting in new.
    raster::keep_working_blocks_in_heap();
    std::vector<std::string> args(argv, argv + argc);
    shell::set_app(shell::lumara_app_record());
    if (shell::is_bridge_role(args)) {
        // The assistant's process: no window, no lock, no log; its identity comes from the record.
        const shell::AppRecord& app = shell::app();
        ai_connect::AiConnectAppInfo info;
        info.server_name = std::string(app.short_name);
        info.display_name = std::string(app.display_name);
        info.identity = std::string(app.identity);
        info.version = std::string(common::program_version);
        return ai_connect::mcp_bridge_main(info);
    }

    // No library search path to trim on Linux: the loader never looks in the current folder.
    auto data = shell::app_data_dir();
    shell::LoggerOptions log_options;
    log_options.max_level = shell::log_level_from_env(std::getenv("SCRIVEL_LOG"));
    if (data) log_options.logs_folder = *data / "logs";
    shell::install_logger(log_options);
    shell::install_crash_hook(data);
    qInstallMessageHandler(qt_messages);
    shell::log_debug("shell::main",
                     "data folder: " + (data ? data->string() : std::string("none")));

    shell::PathList paths = shell::command_line_file_list(args);
    shell::InstanceOutcome instance = shell::take_single_instance(data, paths);
    if (instance.kind == shell::InstanceOutcome::Kind::exit) {
        shell::log_debug("shell::main", "files handed to the running instance");
        return 0;
    }
    shell::log_debug("shell::main", instance.kind == shell::InstanceOutcome::Kind::holder
                                        ? "single instance: holder"
                                        : "single instance: no lock");

    // A thread that cannot start throws, which ends the process through the crash hook.
    Preload preload;
    std::promise<shell::PreloadedSettings> promise;
    preload.result = promise.get_future();
    preload.thread = std::thread([&data, p = std::move(promise)]() mutable {
        try {
            p.set_value(shell::load_settings(data));
        } catch (...) {
            p.set_exception(std::current_exception());
        }
    });

    auto [open_tx, open_rx] = shell::OpenChannel::make();
    std::thread watcher;
    if (instance.kind == shell::InstanceOutcome::Kind::holder)
        watcher = std::thread(shell::poll_inbox, instance.inbox, std::move(instance.lock), open_tx,
                              std::chrono::milliseconds(300));
    auto [quit_tx, quit_rx] = QuitChannel::make();

    int status;
    {
        QApplication qapp(argc, argv);
        qapp.setApplicationName(common::qt::qs(shell::app().display_name));
        qapp.setDesktopFileName(common::qt::qs(shell::app().identity));
        OpenUrlFilter url_filter(open_tx);
        qapp.installEventFilter(&url_filter);
        open_tx.reset();

        QSocketNotifier* quit_notifier = nullptr;
        if (::pipe2(g_quit_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
            struct sigaction sa {};
            sa.sa_handler = on_quit_signal;
            ::sigaction(SIGTERM, &sa, nullptr);
            ::sigaction(SIGINT, &sa, nullptr);
            quit_notifier = new QSocketNotifier(g_quit_pipe[0], QSocketNotifier::Read, &qapp);
            QObject::connect(quit_notifier, &QSocketNotifier::activated, [tx = quit_tx]() mutable {
                char buf[16];
                while (::read(g_quit_pipe[0], buf, sizeof buf) > 0) {
                }
                tx.send(QuitRequest{});
            });
        }
        status = run_shell(qapp, data, std::move(paths), preload, quit_rx, open_rx);
        qapp.removeEventFilter(&url_filter);
    }
    // The watcher sees the receiver gone at its next look, releases the lock and ends.
    open_rx.close();
    quit_rx.close();
    if (watcher.joinable()) watcher.join();
    if (preload.thread.joinable()) preload.thread.join();
    return status;
}
