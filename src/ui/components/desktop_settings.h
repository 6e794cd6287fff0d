#pragma once
// The desktop's light/dark setting and its animation switch, read from the desktop portal's
// Settings interface over D-Bus, with its change signal. Without a portal the desktop counts
// as light with animations on.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <optional>

namespace ui {

class DesktopSettings : public QObject {
    Q_OBJECT
  public:
    // `bus` is normally the session bus; tests pass a private one.
    explicit DesktopSettings(QDBusConnection bus, QObject* parent = nullptr);

    // "org.freedesktop.appearance" "color-scheme": 1 prefers dark; none without an answer.
    std::optional<bool> read_dark();
    // "org.gnome.desktop.interface" "enable-animations"; none without an answer.
    std::optional<bool> read_animations_enabled();

    bool dark() const { return dark_; }
    bool animations_off() const { return animations_off_; }

  signals:
    void darkChanged(bool dark);
    void animationsOffChanged(bool off);

  private slots:
    void onSettingChanged(const QDBusMessage& m);

  private:
    std::optional<QVariant> read(const QString& ns, const QString& key);
    QDBusConnection bus_;
    bool dark_ = false;
    bool animations_off_ = false;
};

}  // namespace ui
