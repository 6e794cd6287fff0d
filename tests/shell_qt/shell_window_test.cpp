/*
 * Starts the shell with a recording host in place of the editor, drives it with key events,
 * preference changes and D-Bus signals, and reads back what the host, the palette and the language
 * index show. start() builds the shell and keeps its host, counters and window in one process-wide
 * slot, which the fixture's teardown empties. The shell works through process-wide state such as
 * the appearance, the command dispatcher and the held preferences, so what a test changes there
 * has to be put back. Following the desktop is tested on a private bus, away from the user's own
 * session.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "common/version.h"
#include "l10n/l10n.h"
#include "qt_app.h"
#include "shell/qt/commands.h"
#include "shell/qt/main_window.h"
#include "shell/qt/preferences_value.h"
#include "shell/qt/start.h"
#include "ui/components/appearance.h"
#include "ui/components/theme.h"
#include "ui/components/toast_view.h"
#include "ui/logo/about_box.h"

using namespace shell::qt;

namespace {

// A recording editor host.
struct TestHost final : ShellHost, DocumentHost {
    int quits = 0;
    // One entry per open_paths call, so two deliveries of one file can be told from one delivery
    // of two.
    std::vector<std::vector<std::string>> opened;
    void request_quit() override { ++quits; }
    bool has_recent_files() const override { return false; }
    void clear_recent_files() override {}
    std::vector<ExtraSettingsPage> extra_settings_pages() const override { return {}; }
    // The same object plays both roles, so files the shell opens are recorded next to the quits.
    DocumentHost* document_host() override { return this; }
    std::vector<QWidget*> render_extra_settings_page(const std::string&, QWidget*) override {
        return {};
    }
    std::string craft_word() const override { return "photo editing"; }
    std::vector<std::string> openable_extensions() const override { return {}; }
    std::vector<RecentEntry> recent_files() const override { return {}; }
    void remove_recent_file(const std::string&) override {}
    void open_paths(const std::vector<std::string>& p, QWidget*) override { opened.push_back(p); }
    bool is_openable_path(const std::string&) const override { return true; }
};

// The record the shell holds in these tests. Updates must name this same type, as in
// update_preferences<Prefs>. For the appearance 0 follows the desktop, 1 is light and 2 is dark; a
// language without a value follows the system.
struct Prefs {
    std::uint8_t appearance = 0;
    std::optional<std::uint8_t> language;
    bool advanced = false;
    bool reduce_motion = false;
    // Compares field by field, so an update that changes nothing yields an equal record.
    bool operator==(const Prefs&) const = default;
};

// A private session bus with a fake desktop portal on it.
struct FakePortal : QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
  public:
    // The portal's colour scheme value: 1 prefers dark, 2 prefers light.
    uint scheme = 1;
    QProcess daemon;
    QString address;
    std::optional<QDBusConnection> bus;

    // Launches the daemon, reads its address, then claims the portal's name and exports this
    // object. It stops with false at the first step that fails; a client should connect only after
    // true, since the address is empty until then.
    bool start() {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address")});
        // The address is printed once the daemon listens, so waiting for the process alone could
        // read an empty line. Each wait ends after five seconds.
        if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) return false;
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-portal"));
        if (!bus->isConnected()) return false;
        if (!bus->registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) return false;
        // Exporting the slots is what makes ReadOne callable over the bus, under the interface
        // named in the class info.
        return bus->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                   QDBusConnection::ExportAllSlots);
    }
    // The bus is unset when start() failed early. The named connection is dropped before its
    // daemon is killed, and the wait lets the process end before QProcess is destroyed.
    ~FakePortal() override {
        if (bus) QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        daemon.kill();
        daemon.waitForFinished(2000);
    }
    // Stores the value before sending the signal, so a client that asks again on hearing it gets
    // the same answer.
    void switch_to(uint s) {
        scheme = s;
        QDBusMessage m = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        // The signal carries namespace, key and value, and the value has to be wrapped as a D-Bus
        // variant.
        m << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
          << QVariant::fromValue(QDBusVariant(QVariant::fromValue(s)));
        bus->send(m);
    }

  public slots:
    QDBusVariant ReadOne(const QString& ns, const QString& key) {
        if (ns == QLatin1String("org.freedesktop.appearance") &&
            key == QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(scheme));
        QDBusMessage m = message();
        // Tells Qt not to send this slot's return value, so the error below is the only reply to
        // the call. The empty value returned afterwards goes nowhere.
        setDelayedReply(true);
        connection().send(
            m.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                               QStringLiteral("no such setting")));
        return {};
    }
};

// Everything one started shell reports to its test. The save and settings callbacks hold a plain
// pointer to it, so it must outlive the window.
struct Started {
    std::shared_ptr<TestHost> host = std::make_shared<TestHost>();
    int saves = 0;
    int settings_opened = 0;
    MainWindow* window = nullptr;
};

// The shell of the running test; none between tests.
std::unique_ptr<Started>& started() {
    static std::unique_ptr<Started> s;
    return s;
}

// Starts a shell with the given appearance and puts its record in the slot, replacing the one
// there. Call it once per test: a second call would free the record that the first window's
// callbacks still point to.
Started& start(std::uint8_t appearance, std::optional<QDBusConnection> bus = std::nullopt) {
    started() = std::make_unique<Started>();
    Started* s = started().get();
    StartOptions o;
    o.display_name = "Orvane Lumara";
    o.logo_svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><circle cx='5' cy='5' "
        "r='4' fill='red'/></svg>";
    Prefs p;
    p.appearance = appearance;
    // A fixed language keeps the expected English texts independent of the machine's locale.
    p.language = 0;
    o.preferences = std::make_shared<RecordValue<Prefs>>(p, [s](const Prefs&) { ++s->saves; });
    // This path is the host's first recorded delivery, so later deliveries in a test begin at
    // index 1.
    o.paths = {"a.png"};
    o.host = s->host;
    // No connection of that name exists, so the object is disconnected and the shell does not
    // reach the real session bus.
    o.desktop_bus = bus ? bus : QDBusConnection(QStringLiteral("none"));
    o.open_settings = [s] { ++s->settings_opened; };
    s->window = start_shell(std::move(o));
    // ADD_FAILURE marks the test failed but goes on, as the ASSERT macros cannot be used in a
    // function that returns a value.
    if (!QTest::qWaitForWindowExposed(s->window)) ADD_FAILURE() << "window not exposed";
    return *s;
}

// What a start of the shell changes in the process, as it stood before the test: each test
// starts its own shell and puts all of it back, so the tests pass in any order.
class ShellWindow : public ::testing::Test {
  protected:
    // The application comes first because the palette and widgets need it. The rest copies out the
    // values that TearDown writes back.
    void SetUp() override {
        test_support::qt_app();
        language_ = l10n::current_index();
        mode_ = ui::Appearance::instance().mode();
        advanced_ = ui::Appearance::instance().advanced().value();
        keymap_ = CommandDispatcher::instance().keymap();
    }
    void TearDown() override {
        // The slot is empty when a test ended before start(), for example because the bus daemon
        // did not come up.
        if (Started* s = started().get(); s && s->window) {
            // Closing the main window quits the program; here it only goes.
            QObject::disconnect(s->window, &QObject::destroyed, qApp, nullptr);
            // The window goes before the record is freed, since its callbacks still write to the
            // record's counters.
            delete s->window;
        }
        started().reset();
        // Clears the process-wide registrations, so that the next test does not meet this one's
        // window, host or preferences.
        set_main_window(nullptr);
        register_shell_host(nullptr);
        register_preferences(nullptr);
        set_preference_effects({});
        refresh_reduced_motion();
        ui::components::set_reduced_motion(false);
        // The desktop's answer goes with its connection: no desktop means light.
        auto& appearance = ui::Appearance::instance();
        auto* none = new ui::DesktopSettings(QDBusConnection(QStringLiteral("none")), qApp);
        appearance.attach_desktop(none);
        appearance.attach_desktop(nullptr);
        // Runs after the detach, so the appearance no longer points to an object deleted here.
        // This covers the one made above and others parented directly to the application;
        // findChildren returns its own list, so deleting in the loop does not disturb it.
        for (auto* d : qApp->findChildren<ui::DesktopSettings*>(Qt::FindDirectChildrenOnly))
            delete d;
        appearance.set_appearance_mode(mode_);
        appearance.advanced().set(advanced_);
        l10n::set_ui_language(std::uint8_t(language_));
        // keymap() returns a reference, so this assignment replaces the dispatcher's live bindings
        // with the copy taken in SetUp.
        CommandDispatcher::instance().keymap() = keymap_;
        // Handles events the teardown has queued now, before the next test sets up.
        QApplication::processEvents();
    }

  private:
    int language_ = 0;
    ui::AppearanceMode mode_{};
    bool advanced_ = false;
    shell::keymap::Keymap keymap_;
};

// Reads the application's palette, which shows that a theme change reached Qt and not just the
// appearance's own flag.
QColor window_color() {
    return QApplication::palette().color(QPalette::Window);
}

}  // namespace

TEST_F(ShellWindow, OpensTitledWithTheDarkPalette) {
    auto& s = start(2);
    EXPECT_EQ(s.window->windowTitle(), QStringLiteral("Orvane Lumara"));
    EXPECT_EQ(s.window->objectName(), QStringLiteral("main-window"));
    // 960 x 600, or what the screen has room for where that is less.
    EXPECT_EQ(
        s.window->minimumSize(),
        QSize(960, 600).boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size()));
    EXPECT_EQ(window_color(), QColor(QStringLiteral("#1e1e20")));
    EXPECT_EQ(ui::theme_color(QStringLiteral("title_bar.background")),
              QColor(QStringLiteral("#2a2a2d")));
    EXPECT_EQ(ui::theme_color(QStringLiteral("primary.background")),
              QColor(QStringLiteral("#cf3236")));
    EXPECT_EQ(ui::current_theme().name, QStringLiteral("Orvane Lumara"));
    EXPECT_TRUE(ui::current_ui_palette().dark);
    // The start's paths went to the document host, once, in order.
    ASSERT_EQ(s.host->opened.size(), 1u);
    EXPECT_EQ(s.host->opened[0], std::vector<std::string>{"a.png"});
}

// Follows one shell from dark to light as the portal switches, then checks that a fixed mode
// ignores a further switch.
TEST_F(ShellWindow, SystemAppearanceFollowsThePortalAtOnce) {
    FakePortal portal;
    ASSERT_TRUE(portal.start()) << "dbus-daemon did not start";
    auto client = QDBusConnection::connectToBus(portal.address, QStringLiteral("client"));
    // A named connection outlives the test unless its name is let go.
    struct LetGo {
        ~LetGo() { QDBusConnection::disconnectFromBus(QStringLiteral("client")); }
    } let_go;
    // Mode 0 leaves the choice to the portal, whose scheme starts at 1, so the shell must come up
    // dark.
    auto& s = start(0, client);
    (void)s;
    EXPECT_TRUE(ui::Appearance::instance().dark());
    EXPECT_EQ(window_color(), QColor(QStringLiteral("#1e1e20")));
    // Created before the switch so that the signal cannot slip past; the wait below runs the event
    // loop that delivers it.
    QSignalSpy spy(&ui::Appearance::instance(), &ui::Appearance::themeChanged);
    portal.switch_to(2);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_FALSE(ui::Appearance::instance().dark());
    EXPECT_EQ(ui::theme_color(QStringLiteral("title_bar.background")),
              QColor(QStringLiteral("#f4f4f5")));
    EXPECT_EQ(ui::theme_color(QStringLiteral("primary.background")),
              QColor(QStringLiteral("#d70a0f")));
    // A fixed choice survives the desktop's change.
    ui::Appearance::instance().set_appearance_mode(1);
    portal.switch_to(1);
    // No signal is expected, so there is nothing to wait for. The pause gives the portal's message
    // time to arrive and be ignored.
    QTest::qWait(300);
    EXPECT_FALSE(ui::Appearance::instance().dark());
}

// With mode 0 and a disconnected bus nothing answers the question, and the light palette is used.
TEST_F(ShellWindow, NoPortalMeansLight) {
    start(0);
    EXPECT_FALSE(ui::Appearance::instance().dark());
    EXPECT_EQ(window_color(), QColor(QStringLiteral("#ffffff")));
}

TEST_F(ShellWindow, GlobalKeysReachTheHostAndTheActiveWindow) {
    auto& s = start(1);
    QTest::keyClick(s.window->root(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE(s.host->quits, 1);  // after the key event, through the shell host
    QTest::keyClick(s.window->root(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(s.settings_opened, 1);

    // ctrl-w goes to the window that has focus: here a second window with its own handler.
    QWidget settings;
    settings.setObjectName(QStringLiteral("settings-window"));
    auto* field = new QLineEdit(&settings);
    int closes = 0;
    // The handler sits on the window while the key goes to the field inside it, so the command has
    // to find its way up from the focused widget.
    CommandDispatcher::instance().on_widget(&settings, shell::keymap::shell_commands::CloseDocument,
                                            [&](const Command&) { ++closes; });
    settings.show();
    // Makes the window active straight away, without waiting for the window system to do it.
    QApplication::setActiveWindow(&settings);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(closes, 1);
    QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE(s.host->quits, 2);  // ctrl-q from any window reaches the same quit
}

// Sends the same keys first to a text field and then to a canvas. The field must keep undo,
// backspace and letters for itself; the canvas must turn them into commands.
TEST_F(ShellWindow, TextFieldsKeepTheirEditingKeys) {
    auto& s = start(1);
    std::vector<std::string> fired;
    auto& d = CommandDispatcher::instance();
    // The handlers are application-wide and record the command names in the order they fire.
    for (const char* c : {"corvel::Undo", "corvel::Delete", "corvel::Save", "corvel::SwapColors"})
        d.on_application(c, [&fired](const Command& cmd) { fired.push_back(cmd.name); });
    auto* canvas = new QWidget(s.window->body());
    canvas->setObjectName(QStringLiteral("canvas"));
    canvas->setFocusPolicy(Qt::StrongFocus);
    // The key context marks this widget as a canvas, where single keys such as X act as commands.
    set_key_context(canvas, "CorvelCanvas");
    auto* field = new QLineEdit(s.window->body());
    field->setObjectName(QStringLiteral("layer-name"));
    canvas->show();
    field->show();
    QApplication::setActiveWindow(s.window);

    field->setFocus();
    QTest::keyClicks(field, "abc");
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);  // the field's own undo
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    // X is typed into the field as a letter, so SwapColors must not be recorded.
    QTest::keyClick(field, Qt::Key_X);
    EXPECT_TRUE(fired.empty());
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);  // editor-wide: still fires
    EXPECT_EQ(fired, std::vector<std::string>{"corvel::Save"});

    canvas->setFocus();
    // Drops the Save recorded above, so the next comparison holds just the canvas's commands.
    fired.clear();
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(canvas, Qt::Key_Backspace);
    QTest::keyClick(canvas, Qt::Key_X);
    EXPECT_EQ(fired,
              (std::vector<std::string>{"corvel::Undo", "corvel::Delete", "corvel::SwapColors"}));
    // The handlers refer to the local vector and the fixture does not remove them, so empty ones
    // take their place before the vector is destroyed.
    for (const char* c : {"corvel::Undo", "corvel::Delete", "corvel::Save", "corvel::SwapColors"})
        d.on_application(c, {});
}

// Keys typed right after the one that closed a popover reach the closed popover on a busy
// machine (it held the keyboard): the editor's keys and the canvas's letters act where the focus
// is, as when typed slowly; an open popover keeps its own keys.
TEST_F(ShellWindow, KeysTypedAheadOfAClosingPopoverReachTheWindowBehind) {
    auto& s = start(1);
    std::vector<std::string> fired;
    auto& d = CommandDispatcher::instance();
    for (const char* c : {"corvel::Save", "corvel::SwapColors"})
        d.on_application(c, [&fired](const Command& cmd) { fired.push_back(cmd.name); });
    struct Canvas : QWidget {
        using QWidget::QWidget;
        // Notes key releases, to show which widget received the end of a held key.
        std::vector<int> released;
        void keyReleaseEvent(QKeyEvent* e) override { released.push_back(e->key()); }
    };
    auto* canvas = new Canvas(s.window->body());
    canvas->setFocusPolicy(Qt::StrongFocus);
    set_key_context(canvas, "CorvelCanvas");
    canvas->show();
    QApplication::setActiveWindow(s.window);
    canvas->setFocus();

    // A Qt popup takes the keyboard while it is open, so A below lands in its field and fires no
    // command.
    auto* popover = new QWidget(s.window->root(), Qt::Popup);
    auto* inside = new QLineEdit(popover);
    popover->show();
    inside->setFocus();
    QTest::keyClick(inside, Qt::Key_A);
    EXPECT_EQ(inside->text(), QStringLiteral("a"));
    EXPECT_TRUE(fired.empty());

    // Whether the window behind is active again yet depends on the window system: both ways.
    popover->hide();
    QApplication::processEvents();
    // The keys are still sent to the hidden field on purpose: this is how input typed ahead
    // arrives. Both commands must fire from there.
    QTest::keyClick(inside, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(inside, Qt::Key_X);
    EXPECT_EQ(fired, (std::vector<std::string>{"corvel::Save", "corvel::SwapColors"}));
    // A key held down as the popover closed lets go where it acted.
    QTest::keyRelease(inside, Qt::Key_Space);
    // Earlier key clicks may have left releases in the list as well, so only the last is compared.
    EXPECT_EQ(canvas->released.back(), int(Qt::Key_Space));
    QApplication::setActiveWindow(s.window);
    canvas->setFocus();
    fired.clear();
    QTest::keyClick(inside, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(fired, std::vector<std::string>{"corvel::Save"});
    // Still the one letter typed while the popover was open: neither S nor X was written into the
    // hidden field.
    EXPECT_EQ(inside->text(), QStringLiteral("a"));
    delete popover;
    for (const char* c : {"corvel::Save", "corvel::SwapColors"}) d.on_application(c, {});
}

TEST_F(ShellWindow, SecondLaunchDeliversToTheDocumentHost) {
    auto& s = start(1);
    // The delivery from start() is already recorded, so this one makes two and its paths stay
    // together in one entry.
    deliver_open_request({"/tmp/x.png", "/tmp/y.psd"});
    ASSERT_EQ(s.host->opened.size(), 2u);
    EXPECT_EQ(s.host->opened[1], (std::vector<std::string>{"/tmp/x.png", "/tmp/y.psd"}));
    // An empty request must not reach the host, so the count stays at two.
    deliver_open_request({});
    EXPECT_EQ(s.host->opened.size(), 2u);
}

// Keeps pointers to the labels of one open box and reads them after each change, which shows that
// the texts are replaced in place.
TEST_F(ShellWindow, LanguageChangeSwitchesTheAboutBoxAtOnce) {
    auto& s = start(1);
    CommandDispatcher::instance().dispatch(
        shell::keymap::command(shell::keymap::shell_commands::About), s.window->root());
    AboutBox* about = s.window->findChild<AboutBox*>(QStringLiteral("about-box"));
    ASSERT_TRUE(about);
    auto* version = about->findChild<QLabel*>(QStringLiteral("about-version"));
    auto* name = about->findChild<QLabel*>(QStringLiteral("about-name"));
    auto* logo = about->findChild<QLabel*>(QStringLiteral("about-logo"));
    ASSERT_TRUE(version && name && logo);
    // Built from pointer and length, so the version text need not end in a null character.
    const QString qversion = QString::fromUtf8(common::program_version.data(),
                                               qsizetype(common::program_version.size()));
    EXPECT_EQ(version->text(), QStringLiteral("Version ") + qversion);
    EXPECT_EQ(name->text(), QStringLiteral("Orvane Lumara"));
    EXPECT_EQ(logo->pixmap().size(), QSize(64, 64));
    EXPECT_EQ(about->width(), 320);

    // Changing the preference alone must switch the texts: index 4 is Hungarian and index 1
    // German.
    update_preferences<Prefs>([](Prefs& p) { p.language = 4; });
    EXPECT_EQ(version->text(), QStringLiteral("Verzió: ") + qversion);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("Orvane Lumara névjegye"));
    update_preferences<Prefs>([](Prefs& p) { p.language = 1; });
    EXPECT_EQ(version->text(), QStringLiteral("Version ") + qversion);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("Über Orvane Lumara"));
    l10n::set_ui_language(0);
}

TEST_F(ShellWindow, FollowingTheSystemLanguageAgainDetectsItAtOnce) {
    start(1);
    update_preferences<Prefs>([](Prefs& p) { p.language = 1; });
    EXPECT_EQ(l10n::current_index(), 1);
    // Makes the detected system language Slovak, index 5, whatever the machine is set to.
    setenv("LANGUAGE", "sk_SK", 1);
    update_preferences<Prefs>([](Prefs& p) { p.language = std::nullopt; });
    EXPECT_EQ(l10n::current_index(), 5);
    // Staying with the system does nothing to the index.
    l10n::set_ui_language(3);
    // The index was moved to 3 behind the preferences' back. Changing another field while the
    // language stays unset must leave it there; a new detection would bring back 5.
    update_preferences<Prefs>([](Prefs& p) { p.advanced = !p.advanced; });
    EXPECT_EQ(l10n::current_index(), 3);
    // The variable belongs to the whole process and would steer later detections as well.
    unsetenv("LANGUAGE");
    l10n::set_ui_language(0);
}

TEST_F(ShellWindow, PreferenceChangesApplyOnceAndSaveOnce) {
    auto& s = start(1);
    // The start itself may already have saved, so the test counts from here.
    const int saves = s.saves;
    update_preferences<Prefs>([](Prefs&) {});  // equal: nothing saved
    EXPECT_EQ(s.saves, saves);
    // One update must do both things: switch the palette at once and add exactly one save.
    update_preferences<Prefs>([](Prefs& p) { p.appearance = 2; });
    EXPECT_EQ(s.saves, saves + 1);
    EXPECT_TRUE(ui::Appearance::instance().dark());
    EXPECT_EQ(window_color(), QColor(QStringLiteral("#1e1e20")));
    update_preferences<Prefs>([](Prefs& p) { p.advanced = true; });
    EXPECT_TRUE(ui::Appearance::instance().advanced().value());
    EXPECT_EQ(s.saves, saves + 2);
    update_preferences<Prefs>([](Prefs& p) { p.reduce_motion = true; });
    EXPECT_TRUE(reduced_motion());
    update_preferences<Prefs>([](Prefs& p) { p.reduce_motion = false; });
    EXPECT_FALSE(reduced_motion());  // no desktop connection: animations count as on
}

#include "shell_window_test.moc"

namespace shell_window_test {}  // namespace shell_window_test
