// The On-device models page: one row per model the program uses, with its download, cancel or
// delete button by state.
#include <QRegularExpression>

#include "l10n/base_texts.h"
#include "l10n/settings_texts.h"
#include "l10n/shell_texts.h"
#include "shell/settings/qt/pages.h"
#include "shell/settings/qt/rows.h"

namespace shell::settings::qt::pages {

using ui::components::ButtonVariant;

// Appends nothing when the window follows no store. Otherwise it adds one group, and each row's
// state alone decides its button.
void models_page(const PageWindow& w, std::vector<QWidget*>& groups) {
    if (!w.store) return;
    const auto& t = l10n::settings_texts();
    std::vector<QWidget*> rows;
    // The handlers keep this raw pointer and a copy of the id, because the row itself is gone
    // after the loop. The view must therefore outlive the buttons.
    ModelStoreView* store = w.store;
    for (const ModelRow& r : model_rows(*store)) {
        QWidget* control = nullptr;
        const std::string id = r.id;
        switch (r.state) {
            case ModelRowState::Downloading:
                control =
                    button("model-cancel-" + qs(id), ButtonVariant::Secondary,
                           qs(l10n::base().cancel), [store, id] { store->cancel_download(id); });
                break;
            case ModelRowState::NotDownloaded:
                control =
                    button("model-download-" + qs(id), ButtonVariant::Primary,
                           qs(l10n::shell().download), [store, id] { store->start_download(id); });
                break;
            case ModelRowState::Downloaded:
                control = button("model-delete-" + qs(id), ButtonVariant::Secondary,
                                 qs(t.model_delete), [store, id] { store->delete_model(id); });
                // The delete button stays visible when deleting is not allowed, but cannot be
                // pressed.
                set_disabled(control, !r.delete_enabled);
                break;
            case ModelRowState::NotAvailable:
                // The control stays null here, and settings_card then makes a row of text only.
                break;
        }
        // A size never breaks between its figure and its unit ("46 MB").
        QString description = qs(r.description);
        // In "46 MB" the pattern matches "6 " and only looks ahead at the M, so the digit is put
        // back with a no-break space. Any other digit followed by a space and more text is joined
        // in the same way.
        description.replace(QRegularExpression(QStringLiteral("(\\d) (?=\\S)")),
                            QStringLiteral("\\1") + QChar(0x00a0));
        rows.push_back(settings_card(qs(r.title), description, control));
    }
    groups.push_back(card_list(rows));
}

}  // namespace shell::settings::qt::pages
