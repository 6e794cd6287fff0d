/*
 * Feeds the desktop's dark flag and the chosen mode into one model, whose callback applies the
 * theme before announcing it, so slots run with the new theme in place.
 */
#include "ui/components/appearance.h"

#include "ui/components/theme.h"

namespace ui {

Appearance& Appearance::instance() {
    static Appearance* a = new Appearance();  // lives as long as the process
    return *a;
}

Appearance::Appearance() {
    model_.on_theme([this](bool dark) {
        apply_theme(dark);
        emit themeChanged(dark);
    });
}

void Appearance::attach_desktop(DesktopSettings* settings) {
    // Without this, a replaced desktop object would keep driving the model.
    disconnect(dark_conn_);
    disconnect(motion_conn_);
    desktop_ = settings;
    if (!settings) return;
    dark_conn_ = connect(settings, &DesktopSettings::darkChanged, this,
                         [this](bool dark) { model_.follow_system_appearance(dark); });
    motion_conn_ = connect(settings, &DesktopSettings::animationsOffChanged, this,
                           &Appearance::systemAnimationsOffChanged);
    // The connection reports later changes only, so the current value is passed here.
    model_.follow_system_appearance(settings->dark());
}

void Appearance::set_appearance_mode(AppearanceMode mode) {
    model_.set_appearance_mode(mode);
}

}  // namespace ui
