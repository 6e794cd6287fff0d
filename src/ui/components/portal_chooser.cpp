#include "ui/components/portal_chooser.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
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

std::optional<QDBusConnection>& test_bus() {
    static std::optional<QDBusConnection> b;
    return b;
}

// How long the portal has to take the call before the program's own dialog opens.
constexpr int call_timeout_ms = 3000;

}  // namespace

void set_portal_bus_for_tests(std::optional<QDBusConnection> bus) {
    test_bus() = std::move(bus);
}

PortalRequest::PortalRequest(QDBusConnection bus, std::function<void(QStringList)> chosen,
                             std::function<void()> fallback)
    : bus_(std::move(bus)), chosen_(std::move(chosen)), fallback_(std::move(fallback)) {}

void PortalRequest::watch(const QString& path) {
    if (path == watched_) return;
    if (!watched_.isEmpty())
        bus_.disconnect(service, watched_, QStringLiteral("org.freedesktop.portal.Request"),
                        QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
    watched_ = path;
    bus_.connect(service, path, QStringLiteral("org.freedesktop.portal.Request"),
                 QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
}

void PortalRequest::start(const QString& parent_window, const OpenRequest& request) {
    // The reply names the request's object; the portal may answer on it before the reply
    // arrives, so the expected path is watched from the start.
    const QString token = QStringLiteral("lumara%1").arg(QRandomGenerator::global()->generate());
    QString sender = bus_.baseService();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    watch(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token));

    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("multiple"), request.multiple);
    options.insert(QStringLiteral("modal"), true);
    if (!request.accept_label.isEmpty())
        options.insert(QStringLiteral("accept_label"), request.accept_label);
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, object, QStringLiteral("org.freedesktop.portal.FileChooser"),
        QStringLiteral("OpenFile"));
    call << parent_window << request.title << options;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, call_timeout_ms), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) return fail();
        watch(reply.value().path());
    });
}

void PortalRequest::response(uint code, const QVariantMap& results) {
    if (done_) return;
    // 2: the portal ended the question some other way (no chooser behind it).
    if (code == 2) return fail();
    done_ = true;
    QStringList paths;
    if (code == 0)
        for (const QString& uri : results.value(QStringLiteral("uris")).toStringList()) {
            const QUrl url(uri);
            // Local files only: a remote location cannot be opened as a path.
            if (url.isLocalFile()) paths << url.toLocalFile();
        }
    auto chosen = std::move(chosen_);
    deleteLater();
    if (chosen) chosen(paths);
}

void PortalRequest::fail() {
    if (done_) return;
    done_ = true;
    auto fallback = std::move(fallback_);
    deleteLater();
    if (fallback) fallback();
}

void open_with_desktop_chooser(QWidget* window, const OpenRequest& request,
                               std::function<void(QStringList)> chosen,
                               std::function<void()> fallback) {
    // A desktop's chooser needs a desktop: the offscreen and other bare platforms have none.
    const QString platform = QGuiApplication::platformName();
    const bool desktop =
        platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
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
    if (window && window->window()->windowHandle() &&
        QGuiApplication::platformName() == QLatin1String("xcb"))
        parent = QStringLiteral("x11:%1").arg(window->window()->winId(), 0, 16);
    auto* r = new PortalRequest(bus, std::move(chosen), std::move(fallback));
    if (window) r->setParent(window);
    r->start(parent, request);
}

}  // namespace ui::components
