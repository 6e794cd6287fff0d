/*
 * Puts a file question to the desktop portal over D-Bus and brings the answer back as local paths.
 * ask_desktop_chooser picks the bus, or runs the fallback at once when there is none to use, and
 * leaves the rest to a PortalRequest. That object watches for the Response signal before it sends
 * the call, decodes the signal with chooser_answer, and ends in either response() or fail(). Both
 * go through done_, so at most one of the two callbacks runs, and both then delete the object.
 */
#include "ui/components/portal_chooser.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace ui::components {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString object = QStringLiteral("/org/freedesktop/portal/desktop");

// Built on first use, not during static initialisation. Empty means the session bus is used.
std::optional<QDBusConnection>& test_bus() {
    static std::optional<QDBusConnection> b;
    return b;
}

// How long the portal has to take the call before the program's own dialog opens.
constexpr int call_timeout_ms = 3000;

// One rule of a chooser's filter: 0 a glob pattern, 1 a MIME type.
struct FilterRule {
    uint type = 0;
    QString pattern;
};
struct Filter {
    QString name;
    QList<FilterRule> rules;
};
using Filters = QList<Filter>;

}  // namespace
}  // namespace ui::components

// The macro must stand at global scope, so the namespaces close before it and open again after it.
Q_DECLARE_METATYPE(ui::components::FilterRule)
Q_DECLARE_METATYPE(ui::components::Filter)
Q_DECLARE_METATYPE(ui::components::Filters)

namespace ui::components {
namespace {

// Goes over the bus as (us). The order of the fields here is the wire format, and the reading
// operator must keep the same order.
QDBusArgument& operator<<(QDBusArgument& a, const FilterRule& r) {
    a.beginStructure();
    a << r.type << r.pattern;
    a.endStructure();
    return a;
}
// Filters are only sent here, but qDBusRegisterMetaType needs the reading operator as well.
const QDBusArgument& operator>>(const QDBusArgument& a, FilterRule& r) {
    a.beginStructure();
    a >> r.type >> r.pattern;
    a.endStructure();
    return a;
}
// Goes over the bus as (sa(us)): the name, then the array of rules.
QDBusArgument& operator<<(QDBusArgument& a, const Filter& f) {
    a.beginStructure();
    a << f.name << f.rules;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, Filter& f) {
    a.beginStructure();
    a >> f.name >> f.rules;
    a.endStructure();
    return a;
}

// D-Bus marshals a custom type only once it is registered. An array looks up the type of its
// elements, so the inner types are registered along with the outer list. The static makes repeated
// calls cheap.
void register_filter_types() {
    static const bool once = [] {
        qDBusRegisterMetaType<FilterRule>();
        qDBusRegisterMetaType<QList<FilterRule>>();
        qDBusRegisterMetaType<Filter>();
        qDBusRegisterMetaType<Filters>();
        return true;
    }();
    (void)once;
}

// The kind of file a save offers, named by its suffix ("PSD", "*.psd").
Filter suffix_filter(const QString& suffix) {
    return {suffix.toUpper(), {{0, QStringLiteral("*.") + suffix.toLower()}}};
}

}  // namespace

QString chooser_method(const ChooserRequest& request) {
    return request.kind == ChooserKind::save_file ? QStringLiteral("SaveFile")
                                                  : QStringLiteral("OpenFile");
}

QVariantMap chooser_options(const ChooserRequest& request, const QString& token) {
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("modal"), true);
    if (!request.accept_label.isEmpty())
        options.insert(QStringLiteral("accept_label"), request.accept_label);
    switch (request.kind) {
        case ChooserKind::open_files:
            options.insert(QStringLiteral("multiple"), request.multiple);
            break;
        case ChooserKind::folder:
            // Set here whatever request.multiple says, since that field defaults to true and would
            // otherwise let several folders through.
            options.insert(QStringLiteral("multiple"), false);
            options.insert(QStringLiteral("directory"), true);
            break;
        case ChooserKind::save_file:
            if (!request.current_name.isEmpty())
                options.insert(QStringLiteral("current_name"), request.current_name);
            // The portal takes the folder as bytes ending in a NUL, in the file system's
            // encoding, so a name that is not UTF-8 still arrives whole.
            if (!request.current_folder.isEmpty())
                options.insert(QStringLiteral("current_folder"),
                               QByteArray(QFile::encodeName(request.current_folder)).append('\0'));
            if (!request.suffix.isEmpty()) {
                register_filter_types();
                const Filter f = suffix_filter(request.suffix);
                // The list has one entry and current_filter repeats that same value, so the
                // preselected filter is one the chooser offers.
                options.insert(QStringLiteral("filters"), QVariant::fromValue(Filters{f}));
                options.insert(QStringLiteral("current_filter"), QVariant::fromValue(f));
            }
            break;
    }
    return options;
}

std::optional<QStringList> chooser_answer(uint code, const QVariantMap& results) {
    // 1: cancelled; 2: the portal ended the question some other way (no chooser behind it).
    if (code == 1) return QStringList();
    // Only code 0 carries a choice, so results are not looked at for any other code.
    if (code != 0) return std::nullopt;
    const QVariant value = results.value(QStringLiteral("uris"));
    QStringList uris;
    // The list may arrive already converted or still as a raw argument, depending on how the
    // variant was unpacked, so both forms are read. A missing "uris" gives an invalid variant,
    // matches neither, and counts as malformed.
    if (value.metaType() == QMetaType::fromType<QStringList>()) {
        uris = value.toStringList();
    } else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto arg = value.value<QDBusArgument>();
        // The signature is checked before extraction, because streaming out a type that does not
        // match gives no usable list.
        if (arg.currentSignature() != QLatin1String("as")) return std::nullopt;
        arg >> uris;
    } else {
        return std::nullopt;
    }
    QStringList paths;
    for (const QString& uri : uris) {
        // Converting through QUrl also undoes percent encoding: a%20b.png in a file URI becomes "a
        // b.png".
        const QUrl url(uri, QUrl::StrictMode);
        // Local files only: a remote location cannot be opened or written as a path.
        if (url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    }
    return paths;
}

QStringList folders_of(const QStringList& paths) {
    QStringList folders;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // An existing /tmp/a/pic.png becomes /tmp/a, while a path that does not exist is kept. Two
        // files from one folder give that folder twice.
        folders << (info.exists() && !info.isDir() ? info.absolutePath() : path);
    }
    return folders;
}

void set_portal_bus_for_tests(std::optional<QDBusConnection> bus) {
    test_bus() = std::move(bus);
}

// Nothing is sent until start(), so the caller can still give the object a parent.
PortalRequest::PortalRequest(QDBusConnection bus, std::function<void(QStringList)> chosen,
                             std::function<void()> fallback)
    : bus_(std::move(bus)), chosen_(std::move(chosen)), fallback_(std::move(fallback)) {}

// Keeps one subscription at a time: moving to a new path drops the old one first.
void PortalRequest::watch(const QString& path) {
    if (path == watched_) return;
    if (!watched_.isEmpty())
        bus_.disconnect(service, watched_, QStringLiteral("org.freedesktop.portal.Request"),
                        QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
    watched_ = path;
    bus_.connect(service, path, QStringLiteral("org.freedesktop.portal.Request"),
                 QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
}

void PortalRequest::start(const QString& parent_window, const ChooserRequest& request) {
    // The reply names the request's object; the portal may answer on it before the reply
    // arrives, so the expected path is watched from the start.
    kind_ = request.kind;
    const QString token = QStringLiteral("lumara%1").arg(QRandomGenerator::global()->generate());
    QString sender = bus_.baseService();
    // The unique bus name becomes a path element: ":1.42" loses its colon and turns into "1_42".
    // With the token "lumara7" the watched path ends in /request/1_42/lumara7.
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    watch(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token));

    QDBusMessage call = QDBusMessage::createMethodCall(
        service, object, QStringLiteral("org.freedesktop.portal.FileChooser"),
        chooser_method(request));
    call << parent_window << request.title << chooser_options(request, token);
    // The timeout covers only the reply that names the request object. The user may take any time
    // to choose, as that answer comes later by signal.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, call_timeout_ms), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) return fail();
        // Usually the path already watched, so nothing changes; a portal that names another path
        // is followed there.
        watch(reply.value().path());
    });
}

void PortalRequest::response(uint code, const QVariantMap& results) {
    if (done_) return;
    std::optional<QStringList> paths = chooser_answer(code, results);
    if (!paths) return fail();
    if (kind_ == ChooserKind::folder) paths = folders_of(*paths);
    done_ = true;
    // The callback may open dialogs or destroy the window that owns this object. It is moved to a
    // local and done_ is set beforehand, so nothing after the call touches a member.
    auto chosen = std::move(chosen_);
    deleteLater();
    if (chosen) chosen(*paths);
}

// Reached when the call errors or times out, and when chooser_answer finds no usable answer. After
// a finished response it does nothing, so a late error cannot open a second dialog.
void PortalRequest::fail() {
    if (done_) return;
    done_ = true;
    auto fallback = std::move(fallback_);
    deleteLater();
    if (fallback) fallback();
}

void ask_desktop_chooser(QWidget* window, const ChooserRequest& request,
                         std::function<void(QStringList)> chosen, std::function<void()> fallback) {
    // A desktop's chooser needs a desktop: the offscreen and other bare platforms have none.
    const QString platform = QGuiApplication::platformName();
    const bool desktop =
        platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
    // A test bus skips the platform check, so the portal path can run offscreen.
    if (!test_bus() && !desktop) {
        if (fallback) fallback();
        return;
    }
    QDBusConnection bus = test_bus() ? *test_bus() : QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (fallback) fallback();
        return;
    }
    // The chooser stands over the window on X11; elsewhere it finds its own place.
    QString parent;
    // The window handle is checked first because winId() would create a native window. An id of
    // 0x2a00007 is sent as "x11:2a00007"; in other cases the parent stays empty.
    if (window && window->window()->windowHandle() &&
        QGuiApplication::platformName() == QLatin1String("xcb"))
        parent = QStringLiteral("x11:%1").arg(window->window()->winId(), 0, 16);
    auto* r = new PortalRequest(bus, std::move(chosen), std::move(fallback));
    // The window then owns the request, and destroying it drops the question with both callbacks.
    // Without a window the request lives until it deletes itself.
    if (window) r->setParent(window);
    r->start(parent, request);
}

void open_with_desktop_chooser(QWidget* window, const ChooserRequest& request,
                               std::function<void(QStringList)> chosen,
                               std::function<void()> fallback) {
    // Only the kind is overridden; title, label and multiple stay as the caller set them.
    ChooserRequest open = request;
    open.kind = ChooserKind::open_files;
    ask_desktop_chooser(window, open, std::move(chosen), std::move(fallback));
}

}  // namespace ui::components
