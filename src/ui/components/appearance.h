#pragma once
// The application's appearance on Qt: the appearance model fed by the desktop's setting, and
// the theme applied whenever the model decides.
#include <QObject>
#include <QPointer>

#include "ui/components/desktop_settings.h"
#include "ui/core/appearance.h"

namespace ui {

class Appearance : public QObject {
    Q_OBJECT
  public:
    // The process-wide instance; created on first use without a desktop connection.
    static Appearance& instance();

    // Follows `settings` (its dark flag now and its changes); null detaches.
    void attach_desktop(DesktopSettings* settings);
    void set_appearance_mode(AppearanceMode mode);
    AppearanceMode mode() const { return model_.mode(); }
    bool dark() const { return model_.dark(); }
    AdvancedMode& advanced() { return advanced_; }
    // Whether the desktop asks for no animations (false without a desktop connection).
    bool system_animations_off() const { return desktop_ ? desktop_->animations_off() : false; }

  signals:
    void themeChanged(bool dark);
    void systemAnimationsOffChanged(bool off);

  private:
    Appearance();
    AppearanceModel model_;
    AdvancedMode advanced_;
    QPointer<DesktopSettings> desktop_;
    QMetaObject::Connection dark_conn_, motion_conn_;
};

}  // namespace ui
