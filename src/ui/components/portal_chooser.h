#pragma once
// The desktop's own file chooser, asked for through the desktop portal's FileChooser interface
// on the session bus. When no portal answers (no bus, no portal, a portal without a chooser, an
// error, or no reply to the call within a few seconds) the caller's own dialog opens instead.
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class QWidget;

namespace ui::components {

struct OpenRequest {
    QString title;
    QString accept_label;
    bool multiple = true;
};

// Asks the portal to choose files to open over `window`. `chosen` runs once with the local
// paths picked (empty when the user cancelled); `fallback` runs instead when no portal answers,
// at once on a platform without a desktop (offscreen) or without a session bus.
void open_with_desktop_chooser(QWidget* window, const OpenRequest& request,
                               std::function<void(QStringList)> chosen,
                               std::function<void()> fallback);

// Tests hand in a private bus (none: the session bus again).
void set_portal_bus_for_tests(std::optional<QDBusConnection> bus);

// One question to the portal, waiting for its Response signal.
class PortalRequest : public QObject {
    Q_OBJECT
  public:
    PortalRequest(QDBusConnection bus, std::function<void(QStringList)> chosen,
                  std::function<void()> fallback);
    void start(const QString& parent_window, const OpenRequest& request);

  private slots:
    void response(uint code, const QVariantMap& results);

  private:
    void watch(const QString& path);
    void fail();
    QDBusConnection bus_;
    QString watched_;
    std::function<void(QStringList)> chosen_;
    std::function<void()> fallback_;
    bool done_ = false;
};

}  // namespace ui::components
