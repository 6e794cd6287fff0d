// The desktop's file chooser through a fake portal on a private bus: the question carries its
// title, label and token; the paths come back from the Response signal (local files only),
// whether the portal answers on the expected request path before its reply or on another path
// after it; Cancel answers none; no portal, or a portal that gives up, opens the program's own
// dialog instead, exactly once. Saving asks SaveFile with the suggested name, the start folder
// and the one kind of file; a folder asks OpenFile for a directory; a malformed answer is no
// answer.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "support/widgets_test_app.h"
#include "ui/components/portal_chooser.h"

namespace {

using namespace ui::components;

// Stands in for the desktop's portal on a private dbus-daemon. A test calls start(), sets the
// code, the URIs and the timing, then lets a client call; the slots record what arrived in the
// public fields and answer through respond(). The class info gives the slots the interface name a
// client addresses. The connection name is fixed, so one instance must be gone before the next one
// starts.
class FakeChooser : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
  public:
    // Goes out as the Response code: 0 for chosen, 1 for cancelled, anything else for an end
    // without an answer.
    uint code = 0;
    QStringList uris;
    bool answer_before_reply = true;  // else on a path of its own, after the reply
    // Empty until a call reaches the portal, and overwritten by each later call.
    QString title, method;
    QVariantMap options;
    // Taken during the call, because the option's value alone does not show the type it travelled
    // as.
    QString folder_signature, filters_signature;
    QProcess daemon;
    QString address;
    // Empty until the daemon has printed its address; the destructor disconnects only when it is
    // set.
    std::optional<QDBusConnection> bus;

    // False as soon as one step fails. Without the service the bus works but nobody owns the
    // portal's name, so a client meets a failing call and not a missing bus.
    bool start(bool with_service) {
        // Without forking the daemon stays this QProcess's own child, so kill() reaches it.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address")});
        // The wait for output is needed: readLine() does not block and would return an empty
        // address.
        if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) return false;
        // The line ends in a newline, which is no part of the address.
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-chooser"));
        if (!bus->isConnected()) return false;
        if (!with_service) return true;
        if (!bus->registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) return false;
        // The slots are not marked scriptable, so they are exported only with ExportAllSlots;
        // respond() and the private helpers are no slots and stay off the bus.
        return bus->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                   QDBusConnection::ExportAllSlots);
    }
    ~FakeChooser() override {
        // Leaves the bus while the daemon still runs and frees the name: connectToBus() with a
        // name in use hands back the old connection, here one to a dead daemon.
        if (bus) QDBusConnection::disconnectFromBus(QStringLiteral("fake-chooser"));
        daemon.kill();
        // Gives the killed process time to end before its QProcess is destroyed.
        daemon.waitForFinished(2000);
    }
    void respond(const QString& path) {
        QDBusMessage m = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // The code must stay a uint: its C++ type decides the signature, here "ua{sv}", and an int
        // would travel as "i". The URIs go along with every code, so a cancelled answer carries
        // leftovers the client has to ignore.
        m << code << QVariantMap{{QStringLiteral("uris"), uris}};
        bus->send(m);
    }

  public slots:
    QDBusObjectPath OpenFile(const QString& parent, const QString& t, const QVariantMap& o) {
        return ask(QStringLiteral("OpenFile"), parent, t, o);
    }
    QDBusObjectPath SaveFile(const QString& parent, const QString& t, const QVariantMap& o) {
        return ask(QStringLiteral("SaveFile"), parent, t, o);
    }

  private:
    // The D-Bus signature an option arrived with: what a real portal checks it against.
    static QString signature_of(const QVariant& v) {
        // QtDBus leaves a nested type it has no C++ type for as a QDBusArgument, which still knows
        // its signature.
        if (v.metaType() == QMetaType::fromType<QDBusArgument>())
            return v.value<QDBusArgument>().currentSignature();
        // An array of bytes arrives already converted to a QByteArray, so its signature is written
        // by hand. Other values give their C++ type name, such as "QString", which equals none of
        // the signatures the tests expect.
        if (v.metaType() == QMetaType::fromType<QByteArray>()) return QStringLiteral("ay");
        return QString::fromLatin1(v.typeName());
    }
    QDBusObjectPath ask(const QString& m, const QString& parent, const QString& t,
                        const QVariantMap& o) {
        (void)parent;
        method = m;
        title = t;
        options = o;
        folder_signature = signature_of(o.value(QStringLiteral("current_folder")));
        filters_signature = signature_of(o.value(QStringLiteral("filters")));
        // message() is valid only while a slot runs for a call from the bus, so the sender is read
        // here and not in the timer.
        QString sender = message().service();
        // The unique name ":1.42" becomes "1_42", the form it has in a request path.
        sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString expected =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(sender, o.value(QStringLiteral("handle_token")).toString());
        // The signal leaves on the same connection before the slot returns, so it reaches the
        // client ahead of the reply. Only a client that listened on the expected path before
        // calling can catch it.
        if (answer_before_reply) {
            respond(expected);
            return QDBusObjectPath(expected);
        }
        // Holds neither sender nor token, so the client can learn this path only from the reply.
        const QString other = QStringLiteral("/org/freedesktop/portal/desktop/request/old/1");
        // The reply goes out when the slot returns; 50 ms later the client has had time to listen
        // on the new path. With `this` as context the timer dies with the portal.
        QTimer::singleShot(50, this, [this, other] { respond(other); });
        return QDBusObjectPath(other);
    }
};

// Counts and not flags, so that a second answer or an answer plus a fallback shows up.
struct Outcome {
    int chosen_calls = 0, fallbacks = 0;
    QStringList paths;
};

Outcome ask(std::optional<QDBusConnection> client, QWidget* window,
            const ChooserRequest& request = {QStringLiteral("Open a photo"), QStringLiteral("Open"),
                                             false}) {
    // Both callbacks write into this local, so the waiting below has to happen before the return.
    Outcome out;
    set_portal_bus_for_tests(client);
    ask_desktop_chooser(
        window, request,
        [&](QStringList p) {
            ++out.chosen_calls;
            out.paths = p;
        },
        [&] { ++out.fallbacks; });
    (void)QTest::qWaitFor([&] { return out.chosen_calls + out.fallbacks > 0; }, 5000);
    QTest::qWait(100);  // nothing more comes
    // Takes the override back, so that the next test does not inherit this case's connection.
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
    // The first URI shows that %20 is decoded to a space; the second is remote and must be missing
    // from the paths.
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
        // Each case needs a name of its own, from client-0 to client-4, or connectToBus() could
        // return an earlier connection. The index comes from the address of `c`, so the loop must
        // take it by reference.
        const QString name = QStringLiteral("client-%1").arg(int(&c - cases));
        auto client = QDBusConnection::connectToBus(portal.address, name);
        QWidget window;
        const Outcome o = ask(client, &window);
        EXPECT_EQ(o.chosen_calls, c.chosen) << c.what;
        EXPECT_EQ(o.fallbacks, c.fallbacks) << c.what;
        EXPECT_EQ(o.paths, c.paths) << c.what;
        // With no service on the bus nothing was recorded, so there is nothing to compare.
        if (c.service) {
            EXPECT_EQ(portal.title, QStringLiteral("Open a photo")) << c.what;
            EXPECT_EQ(portal.options.value(QStringLiteral("accept_label")).toString(),
                      QStringLiteral("Open"));
            // A missing option reads as false too, so leaving `multiple` out also passes.
            EXPECT_FALSE(portal.options.value(QStringLiteral("multiple")).toBool());
            EXPECT_FALSE(portal.options.value(QStringLiteral("handle_token")).toString().isEmpty());
        }
        // Comes before the end of the loop body, where the portal's destructor kills the daemon
        // under this connection.
        QDBusConnection::disconnectFromBus(name);
    }
}

TEST(DesktopChooser, SavingAndChoosingAFolderAskTheirOwnQuestions) {
    test_app();
    ChooserRequest save;
    save.kind = ChooserKind::save_file;
    save.title = save.accept_label = QStringLiteral("Save");
    save.current_name = QStringLiteral("Strand 2.psd");
    save.current_folder = QStringLiteral("/home/ana/Bilder/Ürlaub");
    save.suffix = QStringLiteral("psd");
    ChooserRequest folder;
    folder.kind = ChooserKind::folder;
    folder.title = folder.accept_label = QStringLiteral("Choose the folder with the pictures");
    // A portal that ignores `directory` lets a file be picked: its folder is the answer.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The space in the name makes the URI differ from the path: "Strand%201.jpg" has to come back
    // as "Strand 1.jpg".
    const QString picked = dir.filePath(QStringLiteral("Strand 1.jpg"));
    {
        // The file really exists, since two cases pick it: for a folder the answer is its
        // directory, for saving the file itself.
        QFile f(picked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString picked_uri = QUrl::fromLocalFile(picked).toString(QUrl::FullyEncoded);
    struct Case {
        const char* what;
        ChooserRequest request;
        const char* method;
        uint code;
        QStringList uris, paths;
    };
    const Case cases[] = {
        {"saved",
         save,
         "SaveFile",
         0,
         {"file:///home/ana/Strand%202.psd"},
         {"/home/ana/Strand 2.psd"}},
        {"save cancelled", save, "SaveFile", 1, {}, {}},
        {"folder chosen", folder, "OpenFile", 0, {"file:///home/ana/Bilder"}, {"/home/ana/Bilder"}},
        {"folder cancelled", folder, "OpenFile", 1, {}, {}},
        {"a file for a folder", folder, "OpenFile", 0, {picked_uri}, {dir.path()}},
        {"an existing file to save over", save, "SaveFile", 0, {picked_uri}, {picked}},
    };
    for (const Case& c : cases) {
        FakeChooser portal;
        ASSERT_TRUE(portal.start(true)) << "dbus-daemon did not start";
        portal.code = c.code;
        portal.uris = c.uris;
        const QString name = QStringLiteral("save-client-%1").arg(int(&c - cases));
        auto client = QDBusConnection::connectToBus(portal.address, name);
        QWidget window;
        const Outcome o = ask(client, &window, c.request);
        // Cancelling counts as an answer as well: one call with an empty list and no fallback.
        EXPECT_EQ(o.chosen_calls, 1) << c.what;
        EXPECT_EQ(o.fallbacks, 0) << c.what;
        EXPECT_EQ(o.paths, c.paths) << c.what;
        EXPECT_EQ(portal.method, QString::fromLatin1(c.method)) << c.what;
        EXPECT_EQ(portal.title, c.request.title) << c.what;
        const QVariantMap& opt = portal.options;
        EXPECT_EQ(opt.value(QStringLiteral("accept_label")).toString(), c.request.accept_label);
        if (c.request.kind == ChooserKind::save_file) {
            EXPECT_EQ(opt.value(QStringLiteral("current_name")).toString(), "Strand 2.psd");
            // Bytes in the file system's encoding, ended by a NUL.
            EXPECT_EQ(portal.folder_signature, "ay") << c.what;
            // 17 bytes up to the last slash, two for the Ü in UTF-8 and five for "rlaub" make 24;
            // the appended NUL is the 25th.
            EXPECT_EQ(opt.value(QStringLiteral("current_folder")).toByteArray(),
                      QByteArray("/home/ana/Bilder/\xc3\x9crlaub", 24).append('\0'));
            // An array of pairs, each a name and an array of number and string pairs.
            EXPECT_EQ(portal.filters_signature, "a(sa(us))") << c.what;
            // Asks for the key itself, because value() would read a missing option and a false one
            // alike.
            EXPECT_FALSE(opt.contains(QStringLiteral("directory")));
        } else {
            EXPECT_TRUE(opt.value(QStringLiteral("directory")).toBool()) << c.what;
            EXPECT_FALSE(opt.value(QStringLiteral("multiple")).toBool()) << c.what;
            EXPECT_FALSE(opt.contains(QStringLiteral("current_name")));
        }
        QDBusConnection::disconnectFromBus(name);
    }
}

// Calls chooser_answer() directly, without a bus. An empty list means the user chose nothing
// usable; nullopt means there was no valid answer, the case in which the program's own dialog
// opens.
TEST(DesktopChooser, AnAnswerGivesLocalPathsNoneOrNoAnswerAtAll) {
    using Paths = std::optional<QStringList>;
    const QVariantMap remote{{"uris", QStringList{"https://example.org/a.png", "sftp://h/b.png"}}};
    struct Case {
        const char* what;
        uint code;
        QVariantMap results;
        Paths expected;
    };
    const Case cases[] = {
        {"chosen",
         0,
         {{"uris", QStringList{"file:///a/b%20c.png", "file:///d.jpg"}}},
         QStringList{"/a/b c.png", "/d.jpg"}},
        {"only remote places", 0, remote, QStringList{}},
        {"nothing chosen", 0, {{"uris", QStringList{}}}, QStringList{}},
        {"not a URI",
         0,
         {{"uris", QStringList{"file://[bad", "", "relative/x.png"}}},
         QStringList{}},
        {"cancelled", 1, {}, QStringList{}},
        {"cancelled with leftovers", 1, {{"uris", QStringList{"file:///a.png"}}}, QStringList{}},
        {"ended by the portal", 2, {}, std::nullopt},
        {"a code no portal sends", 7, {{"uris", QStringList{"file:///a.png"}}}, std::nullopt},
        {"no list of URIs", 0, {}, std::nullopt},
        {"URIs of the wrong type", 0, {{"uris", 42}}, std::nullopt},
        {"one URI as a string", 0, {{"uris", QStringLiteral("file:///a.png")}}, std::nullopt},
    };
    // An optional holding an empty list does not equal nullopt, so the comparison keeps the two
    // outcomes apart.
    for (const Case& c : cases) EXPECT_EQ(chooser_answer(c.code, c.results), c.expected) << c.what;
}

TEST(DesktopChooser, WithoutABusTheProgramsOwnDialogOpensAtOnce) {
    test_app();
    int fallbacks = 0, chosen = 0;
    // A name that was never connected gives a disconnected QDBusConnection, unlike nullopt, which
    // removes the override.
    set_portal_bus_for_tests(QDBusConnection(QStringLiteral("no-such-bus")));
    // No event loop runs between this call and the checks, so the fallback has to be called before
    // it returns. The window may be null here.
    open_with_desktop_chooser(
        nullptr, {}, [&](QStringList) { ++chosen; }, [&] { ++fallbacks; });
    set_portal_bus_for_tests(std::nullopt);
    EXPECT_EQ(fallbacks, 1);
    EXPECT_EQ(chosen, 0);
}

}  // namespace

#include "portal_test.moc"
