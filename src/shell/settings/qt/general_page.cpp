// The General page: language, what opens at start, the recent list, and for the editor the
// start mode, the guide and the tour.
#include <QHBoxLayout>
#include <optional>

#include "l10n/settings_texts.h"
#include "l10n/shell_texts.h"
#include "shell/qt/hosts.h"
#include "shell/qt/preferences_value.h"
#include "shell/settings/qt/pages.h"
#include "shell/settings/qt/rows.h"
#include "ui/components/segmented.h"

namespace shell::settings::qt::pages {

using ui::components::ButtonVariant;

// Builds one group for any host, with the language first and the host's own cards last, and a
// second group only when the host has documents. The controls show the values in p, while their
// handlers write through write_preferences and never touch p.
void general_page(const PageWindow& w, std::vector<QWidget*>& groups, const shell::Preferences& p,
                  std::vector<QWidget*> host_cards) {
    const auto& s = l10n::shell();
    const auto& t = l10n::settings_texts();
    auto host = shell::qt::shell_host();
    shell::qt::DocumentHost* dh = host->document_host();
    const auto& sp = p.shell_fields;
    // The detector is optional; without one, 0 is passed to language_choice as the detected
    // language.
    const int detected = shell::qt::preference_effects().detect_system_language
                             ? shell::qt::preference_effects().detect_system_language()
                             : 0;
    std::vector<QWidget*> first;
    first.push_back(
        settings_card(qs(s.language), qs(s.changes_apply_at_once),
                      choice_control("language", language_choice(sp, detected), [](auto v) {
                          // The value is the number stored with the picked menu option;
                          // set_language turns it into the preference fields. The launch and
                          // recent list choices work the same way with their own setters.
                          write_preferences([v](auto& r) { set_language(r.shell_fields, v); });
                      })));
    if (dh) {
        first.push_back(settings_card(
            qs(s.when_app_starts), {}, choice_control("on-launch", launch_choice(sp), [](auto v) {
                write_preferences([v](auto& r) { set_on_launch(r.shell_fields, v); });
            })));
        auto* box = new QWidget;
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(choice_control("recent-limit", recent_limit_choice(sp), [](auto v) {
            write_preferences([v](auto& r) { set_recent_limit(r.shell_fields, v); });
        }));
        auto* clear = button("clear-recent-list", ButtonVariant::Secondary, qs(s.clear),
                             [rerender = w.rerender] {
                                 // The host is asked for again at the click instead of being kept
                                 // in the handler. Clearing is a call to the host and not a
                                 // preference edit made here, so the handler requests the rebuild
                                 // itself, and that rebuild works out again whether the button is
                                 // enabled.
                                 shell::qt::shell_host()->clear_recent_files();
                                 rerender();
                             });
        set_disabled(clear, !host->has_recent_files());
        h->addWidget(clear);
        first.push_back(settings_card(qs(s.recent_documents), qs(s.recent_documents_hint), box));
    }
    for (QWidget* c : host_cards) first.push_back(c);
    groups.push_back(card_list(first));

    if (!dh) return;
    auto* mode = new ui::components::SegmentedControl("setting-mode");
    // The labels are functions that look the text up when called, not strings fixed at build time.
    // The order matters: index 0 is simple and index 1 is advanced, both for the selection and in
    // the change handler.
    mode->set_options({{[] { return qs(l10n::settings_texts().simple); }, std::nullopt, {}},
                       {[] { return qs(l10n::settings_texts().advanced); }, std::nullopt, {}}});
    // Selected before the handler is attached, so showing the stored mode cannot be taken for a
    // change and written back.
    mode->set_selected(sp.advanced ? 1 : 0);
    mode->set_on_change([](std::size_t i) {
        write_preferences([i](auto& r) { r.shell_fields.advanced = i == 1; });
    });
    auto* tour = button("replay-tour", ButtonVariant::Secondary, qs(t.show_tour), [] {
        // The button does no more than clear the welcomed flag; starting the tour is left to the
        // code that reads it.
        write_preferences([](auto& r) { r.shell_fields.welcomed = false; });
    });
    groups.push_back(
        card_list({settings_card(qs(t.start_in), qs(t.start_in_hint), mode),
                   settings_card(qs(t.show_guide), {},
                                 preference_switch("show-guides", sp.show_guides,
                                                   [](bool on) {
                                                       write_preferences([on](auto& r) {
                                                           r.shell_fields.show_guides = on;
                                                       });
                                                   })),
                   settings_card(qs(t.replay_tour), qs(t.replay_tour_hint), tour)}));
}

}  // namespace shell::settings::qt::pages
