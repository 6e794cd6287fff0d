// The desktop's file chooser through a fake portal on a private bus: the question carries its
// title, label and token; the paths come back from the Response signal (local files only),
// whether the portal answers on the expected request path before its reply or on another path
// after it; Cancel answers none; no portal, or a portal that gives up, opens the program's own
// dialog instead, exactly once.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "support/widgets_test_app.h"
#include "ui/components/portal_chooser.h"

namespace {

using namespace ui::components;

class FakeChooser : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
  public:
    uint code = 0;
    QStringList uris;
    bool answer_before_reply = true;  // else on a path of its own, after the reply
    QString title;
    QVariantMap options;
    QProcess daemon;
    QString address;
    std::optional<QDBusConnection> bus;

    bool start(bool with_service) {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address")});
        if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) return false;
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-chooser"));
        if (!bus->isConnected()) return false;
        if (!with_service) return true;
        if (!bus->registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) return false;
        return bus->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                   QDBusConnection::ExportAllSlots);
    }
    ~FakeChooser() override {
        if (bus) QDBusConnection::disconnectFromBus(QStringLiteral("fake-chooser"));
        daemon.kill();
        daemon.waitForFinished(2000);
    }
    void respond(const QString& path) {
        QDBusMessage m = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        m << code << QVariantMap{{QStringLiteral("uris"), uris}};
        bus->send(m);
    }

  public slots:
    QDBusObjectPath OpenFile(const QString& parent, const QString& t, const QVariantMap& o) {
        (void)parent;
        title = t;
        options = o;
        QString sender = message().service();
        sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString expected =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(sender, o.value(QStringLiteral("handle_token")).toString());
        if (answer_before_reply) {
            respond(expected);
            return QDBusObjectPath(expected);
        }
        const QString other = QStringLiteral("/org/freedesktop/portal/desktop/request/old/1");
        QTimer::singleShot(50, this, [this, other] { respond(other); });
        return QDBusObjectPath(other);
    }
};

struct Outcome {
    int chosen_calls = 0, fallbacks = 0;
    QStringList paths;
};

Outcome ask(std::optional<QDBusConnection> client, QWidget* window) {
    Outcome out;
    set_portal_bus_for_tests(client);
    open_with_desktop_chooser(
        window, {QStringLiteral("Open a photo"), QStringLiteral("Open"), false},
        [&](QStringList p) {
            ++out.chosen_calls;
            out.paths = p;
        },
        [&] { ++out.fallbacks; });
    (void)QTest::qWaitFor([&] { return out.chosen_calls + out.fallbacks > 0; }, 5000);
    QTest::qWait(100);  // nothing more comes
    set_portal_bus_for_tests(std::nullopt);
    return out;
}

TEST(DesktopChooser, AnswersWithTheChosenLocalFilesOrNoneOrTheProgramsOwnDialog) {
    test_app();
    struct Case {
        const char* what;
        bool service;
        uint code;
        bool before_reply;
        int chosen, fallbacks;
        QStringList paths;
    };
    const QStringList uris = {QStringLiteral("file:///pictures/a%20b.png"),
                              QStringLiteral("https://example.org/c.png")};
    const Case cases[] = {
        {"chosen, answered before the reply", true, 0, true, 1, 0, {"/pictures/a b.png"}},
        {"chosen, answered on its own path", true, 0, false, 1, 0, {"/pictures/a b.png"}},
        {"cancelled", true, 1, true, 1, 0, {}},
        {"given up by the portal", true, 2, true, 0, 1, {}},
        {"no portal on the bus", false, 0, true, 0, 1, {}},
    };
    for (const Case& c : cases) {
        FakeChooser portal;
        ASSERT_TRUE(portal.start(c.service)) << "dbus-daemon did not start";
        portal.code = c.code;
        portal.uris = uris;
        portal.answer_before_reply = c.before_reply;
        const QString name = QStringLiteral("client-%1").arg(int(&c - cases));
        auto client = QDBusConnection::connectToBus(portal.address, name);
        QWidget window;
        const Outcome o = ask(client, &window);
        EXPECT_EQ(o.chosen_calls, c.chosen) << c.what;
        EXPECT_EQ(o.fallbacks, c.fallbacks) << c.what;
        EXPECT_EQ(o.paths, c.paths) << c.what;
        if (c.service) {
            EXPECT_EQ(portal.title, QStringLiteral("Open a photo")) << c.what;
            EXPECT_EQ(portal.options.value(QStringLiteral("accept_label")).toString(),
                      QStringLiteral("Open"));
            EXPECT_FALSE(portal.options.value(QStringLiteral("multiple")).toBool());
            EXPECT_FALSE(portal.options.value(QStringLiteral("handle_token")).toString().isEmpty());
        }
        QDBusConnection::disconnectFromBus(name);
    }
}

TEST(DesktopChooser, WithoutABusTheProgramsOwnDialogOpensAtOnce) {
    test_app();
    int fallbacks = 0, chosen = 0;
    set_portal_bus_for_tests(QDBusConnection(QStringLiteral("no-such-bus")));
    open_with_desktop_chooser(
        nullptr, {}, [&](QStringList) { ++chosen; }, [&] { ++fallbacks; });
    set_portal_bus_for_tests(std::nullopt);
    EXPECT_EQ(fallbacks, 1);
    EXPECT_EQ(chosen, 0);
}

}  // namespace

#include "portal_test.moc"
