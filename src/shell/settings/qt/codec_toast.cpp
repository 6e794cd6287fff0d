/*
 * Turns the HEIC decoder notice into a sticky toast whose button puts the notice's command on the
 * clipboard, or into nothing when there is no notice.
 */
#include "shell/settings/qt/codec_toast.h"

#include <QApplication>
#include <QClipboard>

#include "shell/settings/codec_notice.h"

namespace shell::settings::qt {

std::optional<ui::Toast> heic_codec_toast(picture_io::HeicDecodeSupport missing) {
    auto notice = heic_codec_notice(missing);
    if (!notice) return std::nullopt;
    ui::Toast t;
    t.text = notice->text;
    t.sticky = true;
    // A copy for the click, which comes after the local notice is gone.
    const QString command = QString::fromStdString(notice->command);
    t.action =
        ui::ToastAction{notice->button, std::make_shared<const std::function<void()>>([command] {
                            QApplication::clipboard()->setText(command);
                        })};
    return t;
}

}  // namespace shell::settings::qt
