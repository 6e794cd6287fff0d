// The About page: the logo, name and version, support, the update check, the logs folder and
// the acknowledgements of the models in use.
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "common/version.h"
#include "l10n/settings_texts.h"
#include "l10n/shell_texts.h"
#include "shell/app_record.h"
#include "shell/keymap/command.h"
#include "shell/log.h"
#include "shell/qt/commands.h"
#include "shell/settings/qt/pages.h"
#include "shell/settings/qt/rows.h"
#include "shell/settings/qt/settings_window.h"
#include "shell/update/update_check.h"
#include "shell/update/update_keys.h"
#include "ui/components/theme.h"
#include "ui/logo/logo.h"
#include "ui/widgets/icon_button.h"

namespace shell::settings::qt::pages {

using ui::components::ButtonVariant;

namespace {

// Creates the folder first, so there is something to open even before a log was written. A failed
// creation is ignored and the address is still handed on. Without a logs folder or an open_url
// service nothing happens.
void open_logs_folder() {
    auto dir = shell::logs_dir();
    if (!dir) return;
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    auto& svc = settings_services();
    const std::string url =
        QUrl::fromLocalFile(QString::fromStdString(dir->string())).toString().toStdString();
    if (svc.open_url) svc.open_url(url);
}

}  // namespace

// Builds the page from top to bottom: the header, the support cards, then the acknowledgements if
// there are any. The state of the update check and the models in use are read once, here; nothing
// in this function follows later changes to them. The widget is returned without a parent, so the
// caller must place it in a window or delete it.
QWidget* about_page(const PageWindow& w, const shell::Preferences& p) {
    const auto& s = l10n::shell();
    const auto& t = l10n::settings_texts();
    auto& svc = settings_services();
    auto* col = new QWidget;
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);

    auto* header = new QWidget;
    auto* hh = new QHBoxLayout(header);
    hh->setContentsMargins(0, 0, 0, 0);
    hh->setSpacing(16);
    auto* mark = new ui::logo::BrandLogo(56);
    mark->setObjectName("about-logo");
    hh->addWidget(mark);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new QLabel(qs(app_name()));
    QFont nf = name->font();
    nf.setPixelSize(16);
    nf.setWeight(QFont::DemiBold);
    name->setFont(nf);
    // The version text is a pattern from the language's texts, so each language can put the number
    // where it belongs.
    auto* version =
        new QLabel(qs(l10n::fill_placeholders(s.version, {{"version", common::program_version}})));
    version->setObjectName("about-version");
    QPalette vp = version->palette();
    vp.setColor(QPalette::WindowText, ui::theme_color("muted.foreground"));
    version->setPalette(vp);
    names->addWidget(name);
    names->addWidget(version);
    hh->addLayout(names, 1);
    v->addWidget(header);

    // Copied, so the click handler below owns its string and does not depend on this function's
    // locals.
    const std::string address = svc.support_address;
    // Gathered in display order because the middle card is optional: two cards without the update
    // check, three with it.
    std::vector<QWidget*> support;
    support.push_back(
        settings_card(qs(s.support), qs(address),
                      button(
                          "write-support", ButtonVariant::Secondary, qs(s.write_to_us),
                          [address] {
                              // Fetched again at the click, so the open_url in place at that
                              // moment is used; an empty one makes the button do nothing.
                              auto& sv = settings_services();
                              if (sv.open_url) sv.open_url("mailto:" + address);
                          },
                          "icons/mail.svg")));
    // When the service hook is set it decides alone, even against the key test; the key test
    // counts only without a hook.
    const bool offered =
        svc.update_check_offered ? svc.update_check_offered() : shell::update::update_key_usable();
    if (offered) {
        auto updates = w.updates;
        // w.updates may be null; the button then starts enabled with its usual label.
        const bool checking = updates && updates->is_checking();
        auto* box = new QWidget;
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        // Becomes null when the window is destroyed, so the click handler never passes on a
        // dangling pointer.
        QPointer<QWidget> self(w.window);
        auto* check = button("check-updates", ButtonVariant::Secondary,
                             qs(checking ? s.checking : s.check_now), [self] {
                                 namespace sc = shell::keymap::shell_commands;
                                 // Sent as a command, so the button shares the handler that
                                 // start_shell registers: that one runs the check_for_updates hook
                                 // or, without a hook, the update check itself.
                                 shell::qt::CommandDispatcher::instance().dispatch(
                                     shell::keymap::command(sc::CheckForUpdates), self.data());
                             });
        // While a check is running, this button cannot ask for a second one.
        set_disabled(check, checking);
        h->addWidget(check);
        h->addWidget(
            preference_switch("check-updates-auto", p.shell_fields.check_updates, [](bool on) {
                // The record type is left to write_preferences; whatever it passes must have a
                // shell_fields member.
                write_preferences([on](auto& r) { r.shell_fields.check_updates = on; });
            }));
        support.push_back(
            settings_card(qs(s.check_automatically), qs(s.check_automatically_hint), box));
    }
    support.push_back(settings_card(qs(s.log_files), qs(s.log_files_hint),
                                    button(
                                        "open-logs", ButtonVariant::Secondary, qs(s.open_folder),
                                        [] { open_logs_folder(); }, "icons/folder-open.svg")));
    v->addWidget(card_list(support));

    // Without a model store the page ends after the support cards.
    if (w.store) {
        ModelStoreView* store = w.store;
        auto acks = acknowledgements(store->models_in_use(), [store](std::string_view id) {
            return store->display_title(id).first;
        });
        // With nothing to acknowledge the heading is left out too, so it never stands over an
        // empty list.
        if (!acks.empty()) {
            auto* heading = new QLabel(qs(t.acknowledgements));
            QFont f = heading->font();
            f.setPixelSize(13);
            f.setWeight(QFont::Medium);
            heading->setFont(f);
            v->addWidget(heading);
            std::vector<QWidget*> rows;
            for (const auto& a : acks) {
                auto* link =
                    new ui::widgets::IconButton("ack-" + qs(a.model_id), "icons/external-link.svg");
                link->setCursor(Qt::PointingHandCursor);
                // Copied for the click handler, because the list of acknowledgements is gone once
                // this function returns.
                const std::string url = a.address;
                link->set_on_click([url] {
                    auto& sv = settings_services();
                    if (sv.open_url) sv.open_url(url);
                });
                rows.push_back(settings_card(qs(a.title), qs(a.description), link));
            }
            v->addWidget(card_list(rows));
        }
    }
    return col;
}

}  // namespace shell::settings::qt::pages
