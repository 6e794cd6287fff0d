/*
 * Reads two desktop settings over D-Bus when constructed and then follows the portal's change
 * signal. Both paths strip variant wrappers through unwrap, and the color scheme goes through
 * dark_of, so a reply and a signal are interpreted alike. The cached flags change only in the
 * constructor and in onSettingChanged; the public read methods ask the portal anew and leave the
 * cache alone.
 */
#include "ui/components/desktop_settings.h"

#include <QDBusArgument>
#include <QDBusMessage>

namespace ui {

namespace {
const QString portal_service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portal_path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings_iface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance_ns = QStringLiteral("org.freedesktop.appearance");
const QString interface_ns = QStringLiteral("org.gnome.desktop.interface");
// A portal answers at once; a hung bus must not hold up the start for long.
constexpr int call_timeout_ms = 1000;

// Peels the variant layers the two method versions wrap the value in.
QVariant unwrap(QVariant v) {
    // Stops at the first value that is not a wrapper, and after three layers at most. A number
    // inside two variants takes two passes to peel; the third finds a plain number and breaks.
    for (int i = 0; i < 3; ++i) {
        if (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
            v = qvariant_cast<QDBusVariant>(v).variant();
        else if (v.userType() == qMetaTypeId<QDBusArgument>()) {
            QDBusVariant inner;
            qvariant_cast<QDBusArgument>(v) >> inner;
            v = inner.variant();
        } else
            break;
    }
    return v;
}

// Only 1 means dark: 0 and 2 both give false, while a value that does not convert to a number
// gives none.
std::optional<bool> dark_of(const QVariant& v) {
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    if (!ok) return std::nullopt;
    return scheme == 1;
}
}  // namespace

DesktopSettings::DesktopSettings(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    // Without a bus both flags keep their defaults, light with animations on.
    if (!bus_.isConnected()) return;
    // Subscribing before the first reads leaves no gap between them in which a change would go
    // unnoticed.
    bus_.connect(portal_service, portal_path, settings_iface, QStringLiteral("SettingChanged"),
                 this, SLOT(onSettingChanged(QDBusMessage)));
    dark_ = read_dark().value_or(false);
    animations_off_ = !read_animations_enabled().value_or(true);
}

std::optional<QVariant> DesktopSettings::read(const QString& ns, const QString& key) {
    if (!bus_.isConnected()) return std::nullopt;
    for (const char* method : {"ReadOne", "Read"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            portal_service, portal_path, settings_iface, QString::fromLatin1(method));
        call << ns << key;
        // BlockWithGui keeps events running during the wait, so other handlers can run before this
        // returns. A timeout is not UnknownMethod, so a hung ReadOne ends the read without a
        // second wait on Read.
        const QDBusMessage reply = bus_.call(call, QDBus::BlockWithGui, call_timeout_ms);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            return unwrap(reply.arguments().first());
        // Older portals know only Read; any other error means no answer.
        if (reply.errorName() != QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"))
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<bool> DesktopSettings::read_dark() {
    auto v = read(appearance_ns, QStringLiteral("color-scheme"));
    if (!v) return std::nullopt;
    return dark_of(*v);
}

std::optional<bool> DesktopSettings::read_animations_enabled() {
    auto v = read(interface_ns, QStringLiteral("enable-animations"));
    // Another type counts as no answer rather than being converted, because toBool would turn a
    // number or text into a setting.
    if (!v || v->typeId() != QMetaType::Bool) return std::nullopt;
    return v->toBool();
}

void DesktopSettings::onSettingChanged(const QDBusMessage& m) {
    const QList<QVariant> args = m.arguments();
    // The signal carries namespace, key and value; another shape is ignored.
    if (args.size() != 3) return;
    const QString ns = args[0].toString(), key = args[1].toString();
    const QVariant v = unwrap(args[2]);
    if (ns == appearance_ns && key == QStringLiteral("color-scheme")) {
        const bool dark = dark_of(v).value_or(false);
        // A repeat of the known value emits nothing. The field is set before the signal, so a slot
        // that calls dark() sees the new state.
        if (dark == dark_) return;
        dark_ = dark;
        emit darkChanged(dark);
    } else if (ns == interface_ns && key == QStringLiteral("enable-animations") &&
               v.typeId() == QMetaType::Bool) {
        // The setting says enabled and the field says off, hence the negation.
        const bool off = !v.toBool();
        if (off == animations_off_) return;
        animations_off_ = off;
        emit animationsOffChanged(off);
    }
}

}  // namespace ui
