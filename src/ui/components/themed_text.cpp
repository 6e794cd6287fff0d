/*
 * Stores a palette entry on the widget as a dynamic property, one for each colour role, and
 * recolours the widget from it at once and on each theme change. The handler reads the property
 * when it runs, so a later call just changes the stored entry.
 */
#include "ui/components/themed_text.h"

#include "ui/components/appearance.h"
#include "ui/components/theme.h"

namespace ui::components {

namespace {
QByteArray property_name(QPalette::ColorRole role) {
    return "lumara_text_role_" + QByteArray::number(int(role));
}

void apply(QWidget* w, QPalette::ColorRole role) {
    const QVariant entry = w->property(property_name(role).constData());
    if (!entry.isValid()) return;
    QPalette p = w->palette();
    p.setColor(role, to_qcolor(current_ui_palette()[entry.toInt()]));
    w->setPalette(p);
}
}  // namespace

void set_text_role(QWidget* w, int palette_entry, QPalette::ColorRole role) {
    if (!w || palette_entry < 0 || palette_entry >= palette_size) return;
    const QByteArray name = property_name(role);
    // Must be read before the property is set; afterwards every widget would look as if it were
    // already connected.
    const bool following = w->property(name.constData()).isValid();
    w->setProperty(name.constData(), palette_entry);
    apply(w, role);
    // One connection per widget and role, ending with the widget.
    if (!following)
        QObject::connect(&ui::Appearance::instance(), &ui::Appearance::themeChanged, w,
                         [w, role] { apply(w, role); });
}

}  // namespace ui::components
