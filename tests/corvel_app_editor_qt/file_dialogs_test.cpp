// The editor's file dialogs on Qt: each opens without blocking, starts where it is told, and
// answers exactly once however it closes. Where a desktop portal answers (a fake one on a
// private bus here), saving, exporting and choosing a folder ask the desktop's own chooser
// with the same start instead, and no dialog of the program's opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileDialog>
#include <QProcess>
#include <QTest>

#include "corvel_app/editor/qt/file_dialogs.h"
#include "shell_qt/qt_app.h"
#include "support/temp_folder.h"
#include "ui/components/portal_chooser.h"

namespace corvel_app::editor::qt {
namespace {

namespace fs = std::filesystem;

// The desktop's chooser on a bus of its own: it notes the question and answers `uris` (or
// Cancel) on the request object the caller expects.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
  public:
    // The response code sent with the answer: the cases below use 0 for a choice made and 1 for
    // Cancel.
    uint code = 0;
    QStringList uris;
    // What the last call asked, kept for the test to read after the answer has arrived.
    QString method, title;
    QVariantMap options;
    QProcess daemon;
    QString address;
    // Empty until start() has connected, so the destructor knows whether there is a connection to
    // drop.
    std::optional<QDBusConnection> bus;

    // Runs a private bus daemon and claims the portal's service name and object path on it.
    // Returns false as soon as a step fails, and the caller must not go on then.
    bool start() {
        // Without forking, the daemon stays this process's child, so kill() in the destructor
        // reaches it; the printed address is how the test learns where to connect.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address")});
        if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) return false;
        // The line ends in a newline, which must not become part of the address.
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        // Qt hands back the existing connection when a name is already in use, so the destructor
        // has to drop this one before the next portal connects to its own daemon.
        bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-portal"));
        return bus->isConnected() &&
               bus->registerService(QStringLiteral("org.freedesktop.portal.Desktop")) &&
               bus->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                   QDBusConnection::ExportAllSlots);
    }
    ~FakePortal() override {
        if (bus) QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        daemon.kill();
        // Waits for the daemon to end, because a QProcess should not be destroyed while its
        // program still runs.
        daemon.waitForFinished(2000);
    }

  public slots:
    // Qt exports the slot under its own name and derives the D-Bus signature from the parameter
    // types, so neither can change without breaking the call.
    QDBusObjectPath OpenFile(const QString&, const QString& t, const QVariantMap& o) {
        return ask(QStringLiteral("OpenFile"), t, o);
    }
    QDBusObjectPath SaveFile(const QString&, const QString& t, const QVariantMap& o) {
        return ask(QStringLiteral("SaveFile"), t, o);
    }

  private:
    // Notes the question and sends the Response signal before the call itself returns. The caller
    // must therefore already be listening on the request path, which it can work out from its own
    // bus name and token.
    QDBusObjectPath ask(const QString& m, const QString& t, const QVariantMap& o) {
        method = m;
        title = t;
        options = o;
        // The caller's unique bus name; message() is valid only while a D-Bus call is being
        // handled.
        QString sender = message().service();
        // Drops the leading colon and turns dots into underscores: ":1.42" becomes "1_42", so with
        // the token "t1" the path ends in "request/1_42/t1".
        sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(sender, o.value(QStringLiteral("handle_token")).toString());
        QDBusMessage r = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // The order and types make up the signal's signature: an unsigned code, then a map of
        // results.
        r << code << QVariantMap{{QStringLiteral("uris"), uris}};
        bus->send(r);
        return QDBusObjectPath(path);
    }
};

// Finds a dialog of the program's by object name, and only while it is visible, so a dialog that
// has closed but still exists is not returned.
QFileDialog* shown(const char* id) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->objectName() == id && d->isVisible())
            return d;
    return nullptr;
}

TEST(QtFileDialogs, SaveStartsInTheFolderWithTheSuggestedName) {
    test_support::qt_app();
    test_support::TempFolder dir;
    QtFileDialogs dialogs([] { return nullptr; });
    // Keeps every answer: an empty list means none came yet, an empty optional inside it means
    // Cancel, and a second entry would reveal a double answer.
    std::vector<std::optional<ChosenSavePath>> answers;
    dialogs.choose_save_path(dir.path, "photo.psd", "psd",
                             [&](std::optional<ChosenSavePath> p) { answers.push_back(p); });
    QFileDialog* d = shown("save-dialog");
    ASSERT_TRUE(d);  // open() returned at once, the dialog is up
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(d->defaultSuffix(), "psd");
    EXPECT_TRUE(d->testOption(QFileDialog::DontConfirmOverwrite));  // the editor asks
    EXPECT_EQ(fs::path(d->directory().absolutePath().toStdString()), dir.path);
    // accept() is protected in QFileDialog, so it is invoked by name as a slot.
    QMetaObject::invokeMethod(d, "accept");
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0]->path, dir.path / "photo.psd");
    EXPECT_FALSE(answers[0]->replace_confirmed);  // this dialog leaves the question to the editor

    dialogs.choose_save_path(dir.path, "photo.psd", "psd",
                             [&](std::optional<ChosenSavePath> p) { answers.push_back(p); });
    ASSERT_TRUE(shown("save-dialog"));
    shown("save-dialog")->reject();
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[1]);
}

TEST(QtFileDialogs, OpenTakesSeveralExistingFilesAndCancelGivesNone) {
    test_support::qt_app();
    QtFileDialogs dialogs([] { return nullptr; });
    int calls = 0;
    // Starts with a placeholder, so that the empty list after Cancel cannot be mistaken for a
    // callback that never ran.
    std::vector<fs::path> got{"not answered"};
    dialogs.choose_files_to_open([&](std::vector<fs::path> p) {
        ++calls;
        got = std::move(p);
    });
    QFileDialog* d = shown("open-dialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
    d->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(got.empty());

    std::optional<fs::path> folder{"not answered"};
    dialogs.choose_folder("Choose the folder with the pictures",
                          [&](std::optional<fs::path> p) { folder = p; });
    d = shown("folder-dialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(d->windowTitle(), "Choose the folder with the pictures");
    // Closes the dialog as its window frame would, where the open dialog above was rejected; this
    // too must answer with nothing.
    d->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(folder);
}

TEST(QtFileDialogs, SaveExportAndFoldersAskTheDesktopsChooserWhenAPortalAnswers) {
    test_support::qt_app();
    test_support::TempFolder dir;
    const fs::path start = dir.path / "Urlaub 2024";
    // The portal takes the folder as raw bytes ending in a zero byte, not as a URI, so the space
    // in the name stays unescaped.
    const QByteArray start_bytes = QByteArray::fromStdString(start.string()).append('\0');
    enum class Ask { save, folder };
    struct Case {
        const char* what;
        Ask ask;
        uint code;
        QStringList uris;
        std::optional<fs::path> answer;
    };
    // The escaped "%20" must come back as a space, and a remote address gives no path even though
    // its code is 0, since it names no local file.
    const Case cases[] = {
        {"saved", Ask::save, 0, {"file:///tmp/a%20b/Strand.png"}, fs::path("/tmp/a b/Strand.png")},
        {"save cancelled", Ask::save, 1, {}, std::nullopt},
        {"saved somewhere remote", Ask::save, 0, {"sftp://host/Strand.png"}, std::nullopt},
        {"folder chosen", Ask::folder, 0, {"file:///tmp/Bilder"}, fs::path("/tmp/Bilder")},
        {"folder cancelled", Ask::folder, 1, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        FakePortal portal;
        ASSERT_TRUE(portal.start()) << "dbus-daemon did not start";
        portal.code = c.code;
        portal.uris = c.uris;
        // The index comes from the element's address, so `c` must stay a reference into `cases`.
        // The names run from dialogs-client-0 to dialogs-client-4, and no case picks up a
        // connection to an earlier daemon.
        const QString name = QStringLiteral("dialogs-client-%1").arg(int(&c - cases));
        ui::components::set_portal_bus_for_tests(
            QDBusConnection::connectToBus(portal.address, name));
        QtFileDialogs dialogs([] { return nullptr; });
        std::vector<std::optional<fs::path>> answers;
        auto heard = [&](std::optional<fs::path> p) { answers.push_back(std::move(p)); };
        // The desktop's chooser asks about replacing itself: the editor is told so.
        auto heard_save = [&](std::optional<ChosenSavePath> p) {
            // Cancel brings no path and so nothing to check; both kinds of question then end up in
            // the same `answers` list.
            if (p) {
                EXPECT_TRUE(p->replace_confirmed) << c.what;
            }
            answers.push_back(p ? std::optional<fs::path>(p->path) : std::nullopt);
        };
        if (c.ask == Ask::save)
            dialogs.choose_save_path(start, "Strand.png", "png", heard_save);
        else
            dialogs.choose_folder("Choose the folder with the pictures", heard);
        (void)QTest::qWaitFor([&] { return !answers.empty(); }, 5000);
        QTest::qWait(50);  // nothing more comes
        // Taken back before the assertions, because a failing ASSERT leaves the test at once and
        // would leave the private bus set for later tests.
        ui::components::set_portal_bus_for_tests(std::nullopt);
        EXPECT_FALSE(shown("save-dialog") || shown("folder-dialog")) << c.what;
        ASSERT_EQ(answers.size(), 1u) << c.what;
        EXPECT_EQ(answers[0], c.answer) << c.what;
        const QVariantMap& o = portal.options;
        if (c.ask == Ask::save) {
            EXPECT_EQ(portal.method, "SaveFile") << c.what;
            EXPECT_EQ(o.value("current_name").toString(), "Strand.png") << c.what;
            EXPECT_EQ(o.value("current_folder").toByteArray(), start_bytes) << c.what;
            EXPECT_TRUE(o.contains("filters")) << c.what;
        } else {
            EXPECT_EQ(portal.method, "OpenFile") << c.what;
            EXPECT_EQ(portal.title, "Choose the folder with the pictures") << c.what;
            // The portal has no separate method for folders: it is OpenFile with the "directory"
            // option set.
            EXPECT_TRUE(o.value("directory").toBool()) << c.what;
        }
        QDBusConnection::disconnectFromBus(name);
    }
}

}  // namespace
}  // namespace corvel_app::editor::qt

#include "file_dialogs_test.moc"

namespace file_dialogs_test {}  // namespace file_dialogs_test
