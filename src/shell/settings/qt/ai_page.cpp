// The AI Connect page: the session switch and status, the assistants the program can set up,
// and the settings to copy for any other assistant.
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QTimer>
#include <optional>

#include "l10n/settings_texts.h"
#include "shell/ai/assistant_page.h"
#include "shell/app_record.h"
#include "shell/log.h"
#include "shell/settings/qt/pages.h"
#include "shell/settings/qt/rows.h"
#include "shell/settings/qt/settings_window.h"

namespace shell::settings::qt::pages {

using ui::components::ButtonVariant;

namespace {

// Until the assistants' files can be read: the program's entry for the copied settings only.
class EntryOnlyConfigs final : public shell::ai::ClientConfigs {
  public:
    // The entry carries the program's short name when an app record is set and a fixed name
    // otherwise. When the running program's path cannot be found there is no entry at all, rather
    // than one with an empty path.
    std::optional<shell::ai::ServerEntry> server_entry() override {
        auto exe = shell::ai::running_program_path();
        if (!exe) return std::nullopt;
        return shell::ai::ServerEntry{
            shell::app_is_set() ? std::string(shell::app().short_name) : "orvane-corvel", *exe};
    }
    bool reads_assistants() const override { return false; }
    shell::ai::ClientState detect(shell::ai::AssistantClient,
                                  const shell::ai::ServerEntry&) override {
        // Unreadable is the answer for whichever assistant is asked about, since no file is looked
        // at here. It matches reads_assistants returning false and the errors that set_up and
        // remove return.
        return shell::ai::ClientState::Unreadable;
    }
    common::Status<std::string> set_up(shell::ai::AssistantClient,
                                       const shell::ai::ServerEntry&) override {
        return common::err(std::string("assistant settings are not readable here"));
    }
    common::Status<std::string> remove(shell::ai::AssistantClient,
                                       const shell::ai::ServerEntry&) override {
        return common::err(std::string("assistant settings are not readable here"));
    }
};

// Gathers what the assistant functions need: the session, the source of assistant settings, a
// clock, the program's name, the temporary place test and a log function. It is called once while
// the page is built and again in each click that needs a context, so no handler has to keep one.
// The fallback is static, so it is still there after this function returns.
shell::ai::PageContext page_context(shell::ai::Session& s) {
    static EntryOnlyConfigs none;
    auto& svc = settings_services();
    // An unset ai_configs hook and a hook that returns null both lead to the entry-only fallback,
    // so the context has a source in either case.
    shell::ai::ClientConfigs* c = svc.ai_configs ? svc.ai_configs() : nullptr;
    shell::ai::PageContext ctx{
        s,
        c ? *c : none,
        [] { return shell::ai::Clock::now(); },
        app_name(),
        svc.temporary_place ? svc.temporary_place : std::function<bool()>([] { return false; }),
        [](const std::string& w) { shell::log_warn("shell::ai::page", w); }};
    return ctx;
}

}  // namespace

// Appends three groups in order: the session, the assistants, and the copy button for other
// assistants. Without a current session it appends nothing. The widgets show the state as it was
// when they were built, so a later change appears only when the page is built again.
void ai_page(std::vector<QWidget*>& groups) {
    auto session = shell::ai::current_session();
    if (!session) return;
    const auto& t = l10n::settings_texts();
    const std::string app = app_name();
    auto fill_app = [&](l10n::Text text) {
        return qs(l10n::fill_placeholders(text, {{"app", app}}));
    };
    // The click handlers outlive this call. Holding the session weakly keeps the page from
    // prolonging its life, and each handler locks the pointer first and does nothing if the
    // session has ended.
    std::weak_ptr<shell::ai::Session> weak = session;

    std::vector<QWidget*> first;
    first.push_back(settings_note(fill_app(t.ai_intro)));
    first.push_back(
        settings_card(qs(t.ai_on_for_session), fill_app(t.ai_on_for_session_hint),
                      preference_switch("ai-connect-session", session->on(), [weak](bool on) {
                          // After the click has finished: the page is rebuilt.
                          QTimer::singleShot(0, qApp, [weak, on] {
                              // The lock is taken when the timer fires, not at the click, so a
                              // session that ends in between is left alone. The timer's context is
                              // the application and not the switch, so the change still goes
                              // through if the switch has been deleted by then.
                              if (auto s = weak.lock()) s->set_on(on);
                          });
                      })));
    auto* status = settings_card(qs(shell::ai::session_status_text(*session, app)), {}, nullptr);
    // settings_card names its rows "settings-card"; this name replaces that one so the status row
    // can be found on its own.
    status->setObjectName("ai-status");
    first.push_back(status);
    // The row for going back to asking every time appears only while the session is on and a
    // permission for the whole session is in force.
    if (session->on() && session->allowed_for_session())
        first.push_back(settings_card(
            qs(t.ai_allowed_for_session), {},
            button("ai-ask-again", ButtonVariant::Secondary, qs(t.ai_ask_every_time), [weak] {
                if (auto s = weak.lock()) shell::ai::ask_every_time(*s);
            })));
    groups.push_back(card_list(first));

    auto ctx = page_context(*session);
    // Asked once per build, so the note and the buttons of each assistant below agree with each
    // other.
    const bool temporary = ctx.temporary_place();
    std::vector<QWidget*> second;
    second.push_back(
        settings_card(qs(t.ai_assistants_title), fill_app(t.ai_assistants_hint), nullptr));
    if (temporary) second.push_back(settings_note(fill_app(t.ai_temporary_place)));
    for (const shell::ai::ClientRow& row : shell::ai::ai_client_rows(ctx)) {
        auto* box = new QWidget;
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        for (const auto& b : shell::ai::client_buttons(row.state, temporary)) {
            // The id joins the client's id and the direction: for a client id of "abc", the
            // install button is "ai-setup-abc-true" and the other one "ai-setup-abc-false".
            const QString id = "ai-setup-" + qs(shell::ai::client_id(row.client)) + "-" +
                               (b.install ? "true" : "false");
            // Plain copies for the handler, which runs long after the loop's row and b are gone.
            const auto client = row.client;
            const bool install = b.install;
            h->addWidget(button(id, install ? ButtonVariant::Primary : ButtonVariant::Secondary,
                                qs(b.label), [weak, client, install] {
                                    if (auto s = weak.lock()) {
                                        // A new context is made at the click because ctx is local
                                        // to the page builder. This also asks the services again,
                                        // so the action works with the settings source of that
                                        // moment.
                                        auto c = page_context(*s);
                                        shell::ai::run_ai_setup_action(c, client, install);
                                    }
                                }));
        }
        second.push_back(settings_card(qs(shell::ai::client_name(row.client)),
                                       qs(shell::ai::client_state_text(row.state, app)), box));
    }
    if (const auto& notice = session->page_notice()) {
        auto* n = settings_note(qs(*notice));
        n->setObjectName("ai-notice");
        second.push_back(n);
    }
    groups.push_back(card_list(second));

    groups.push_back(card_list({settings_card(
        qs(t.ai_other_assistants), qs(t.ai_other_assistants_hint),
        button(
            "ai-copy-settings", ButtonVariant::Secondary, qs(t.ai_copy_settings),
            [weak] {
                if (auto s = weak.lock()) {
                    auto c = page_context(*s);
                    // The text is delivered through a callback, which leaves the clipboard access
                    // to this page.
                    shell::ai::copy_ai_settings(c, [](const std::string& text) {
                        QApplication::clipboard()->setText(QString::fromStdString(text));
                    });
                }
            },
            "icons/copy.svg"))}));
}

}  // namespace shell::settings::qt::pages
