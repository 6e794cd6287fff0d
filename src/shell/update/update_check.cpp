/*
 * Runs update checks, by hand or from a timed loop, and keeps the time of the last successful one
 * in a small JSON stamp file. start_update_check() hands the fetch to the host's background
 * worker, which posts the outcome back to the main thread, where finish_update_check() saves the
 * stamp, sets the state and answers a manual request. Observers are called at each state change.
 * The loop reaches the same path through loop_tick(), which first asks the preference and the
 * stamp. A check number ties each outcome to its check, so the outcome of a replaced one is
 * dropped.
 */
#include "shell/update/update_check.h"

#include <ctime>

#include "common/json.h"
#include "common/version.h"
#include "l10n/shell_texts.h"
#include "shell/app_record.h"
#include "shell/file_helpers.h"
#include "shell/json_store.h"
#include "shell/log.h"
#include "shell/preferences.h"
#include "shell/update/detail/record_json.h"

namespace shell::update {
namespace {

constexpr std::string_view log_target = "shell::update";

// The whole file when it holds at most `limit` bytes.
std::optional<std::string> read_small_file(const std::filesystem::path& p, std::size_t limit) {
    auto text = read_text_limited(p, limit);
    if (!text) return std::nullopt;
    return std::move(*text);
}

std::string version_text(const UpdateVersion& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

}  // namespace

// Accepts {"last_check":5} and [5] alike, both giving 5. Other keys of the object are ignored,
// even when repeated.
common::Result<std::uint64_t> parse_update_stamp(std::string_view text) {
    const detail::RecordJson doc = LUMARA_TRY(detail::parse_record_json(text));
    const common::Json& v = doc.value;
    if (v.is_array()) {
        if (v.size() != 1)
            return common::err("invalid length " + std::to_string(v.size()) +
                               ", expected 1 element");
        return detail::record_unsigned(v[0], UINT64_MAX, "u64");
    }
    if (!v.is_object())
        return common::err("invalid type: " + detail::record_kind(v) + ", expected struct Stamp");
    // An empty path means the outermost object; a repeat deeper inside some other value does not
    // matter.
    for (const auto& r : doc.repeats)
        if (r.path.empty() && r.key == "last_check")
            return common::err("duplicate field `last_check`");
    const auto it = v.find("last_check");
    if (it == v.end()) return common::err("missing field `last_check`");
    return detail::record_unsigned(*it, UINT64_MAX, "u64");
}

std::string update_stamp_json(std::uint64_t last_check) {
    common::JsonWriter w;
    w.begin_object().key("last_check").u64(last_check).end_object();
    return w.take();
}

// A missing folder, an unreadable file and a malformed stamp all read as 0, the same as never
// having checked.
std::uint64_t read_update_stamp(const std::optional<std::filesystem::path>& data_dir) {
    if (!data_dir) return 0;
    // The stamp is a few bytes; anything much larger is not a stamp.
    const auto text = read_small_file(*data_dir / update_stamp_file, 4096);
    if (!text) return 0;
    return parse_update_stamp(*text).value_or(0);
}

void save_update_stamp(const std::optional<std::filesystem::path>& data_dir, std::uint64_t now) {
    if (!data_dir) return;
    (void)write_json_store(data_dir, std::string(update_stamp_file), update_stamp_json(now));
}

std::optional<std::uint64_t> unix_seconds_now() {
    timespec ts{};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0 || ts.tv_sec < 0) return std::nullopt;
    return static_cast<std::uint64_t>(ts.tv_sec);
}

// A stamp later than the clock, such as 500 against 400, means due at once; the unsigned
// subtraction below would wrap there. Without a readable clock nothing is due.
bool update_check_due(std::optional<std::uint64_t> now, std::uint64_t last_check) {
    if (!now) return false;
    if (last_check > *now) return true;
    return *now - last_check >= update_check_interval_seconds;
}

std::optional<std::filesystem::path> UpdateHost::data_dir() {
    return app_data_dir();
}

// No value means the preference could not be read, which loop_tick() does not take as a refusal.
std::optional<bool> UpdateHost::check_updates_preference() {
    const auto dir = data_dir();
    if (!dir) return std::nullopt;
    const auto text = read_small_file(*dir / "preferences.json", 1u << 20);
    if (!text) return std::nullopt;
    auto prefs = read_preferences(*text);
    if (!prefs) return std::nullopt;
    return prefs->shell_fields.check_updates;
}

Updates::Updates(std::shared_ptr<UpdateHost> host, SourceProvider source, Fetch fetch)
    : host_(std::move(host)), source_(std::move(source)), fetch_(std::move(fetch)) {
    if (!fetch_)
        fetch_ = [](const UpdateSource& s, std::function<bool()> cancelled) {
            FetchOptions o;
            o.cancelled = std::move(cancelled);
            return fetch_update_manifest(s, o);
        };
}

// start_update_check() relies on weak_from_this(), which yields a usable pointer only while a
// shared_ptr owns the object.
std::shared_ptr<Updates> Updates::create(std::shared_ptr<UpdateHost> host, SourceProvider source,
                                         Fetch fetch) {
    return std::shared_ptr<Updates>(
        new Updates(std::move(host), std::move(source), std::move(fetch)));
}

std::size_t Updates::observe(std::function<void()> observer) {
    observers_[next_observer_] = std::move(observer);
    return next_observer_++;
}

void Updates::unobserve(std::size_t id) {
    observers_.erase(id);
}

void Updates::notify() {
    // A copy, so an observer may unsubscribe while it is called.
    const auto observers = observers_;
    for (const auto& [id, f] : observers) f();
}

void Updates::set_state(UpdateState s) {
    state_ = std::move(s);
    notify();
}

void Updates::handle_check_for_updates() {
    if (!source_ || !source_()) {
        host_->show_message(std::string(l10n::shell().no_update_check), {}, {});
        return;
    }
    request_manual_update_check();
}

void Updates::request_manual_update_check() {
    // A second request joins the running check. That check keeps its own `manual` flag, so one
    // started by the loop still ends without a message.
    if (state_.kind == UpdateStateKind::Checking) {
        notify();
        return;
    }
    start_update_check(true);
}

void Updates::start_update_check(bool manual) {
    std::optional<UpdateSource> source = source_ ? source_() : std::nullopt;
    if (!source) return;
    // A replaced check is told to stop, so its worker is free again at once instead of waiting
    // out its time limits.
    if (running_cancel_) running_cancel_->store(true);
    const std::uint64_t check = ++check_counter_;
    running_check_ = check;
    running_cancel_ = std::make_shared<std::atomic<bool>>(false);
    set_state(UpdateState{UpdateStateKind::Checking, std::nullopt});

    // The worker holds the object weakly, so a pending check does not keep it alive, but it owns a
    // share of the host, because post_to_main() is called even when the object is gone. `source`,
    // `fetch` and the flag are captured by value since this frame may end before the worker is
    // done.
    std::weak_ptr<Updates> weak = weak_from_this();
    std::shared_ptr<UpdateHost> host = host_;
    host_->run_in_background([weak, host, fetch = fetch_, source = std::move(*source),
                              cancel = running_cancel_, check, manual] {
        UpdateCheckOutcome outcome = fetch(source, [cancel] { return cancel->load(); });
        host->post_to_main([weak, check, manual, outcome = std::move(outcome)] {
            if (auto self = weak.lock()) self->finish_update_check(check, outcome, manual);
        });
    });
}

void Updates::finish_update_check(std::uint64_t check, const UpdateCheckOutcome& outcome,
                                  bool manual) {
    // Example: check 1 is replaced by check 2; when the outcome of 1 arrives, 1 differs from 2 and
    // nothing is stored or shown.
    if (check != running_check_) return;
    running_check_ = 0;
    running_cancel_.reset();

    // A failure leaves the stamp alone, so a check that was due can be tried again at the next
    // tick. When the clock cannot be read, 0 is saved, the value that also stands for a missing
    // stamp.
    if (const auto* f = std::get_if<Failed>(&outcome)) {
        log_warn(log_target, "update check failed: " + f->error.display());
    } else if (const auto now = host_->now_seconds()) {
        save_update_stamp(host_->data_dir(), *now);
    } else {
        save_update_stamp(host_->data_dir(), 0);
    }

    if (const auto* a = std::get_if<Available>(&outcome))
        set_state(UpdateState{UpdateStateKind::Available, a->offer});
    else
        set_state(UpdateState{UpdateStateKind::Idle, std::nullopt});

    // Checks from the loop end here: they change the state but show no message.
    if (!manual) return;
    const l10n::ShellTexts& t = l10n::shell();
    const std::string app_name(app().display_name);
    std::string message, detail, link;
    if (std::holds_alternative<UpToDate>(outcome)) {
        message = l10n::fill_placeholders(t.up_to_date, {{"app", app_name}});
        detail = l10n::fill_placeholders(t.newest_version, {{"version", common::program_version}});
    } else if (const auto* a = std::get_if<Available>(&outcome)) {
        // The user asked, so the answer names what was found and where it is offered.
        message = l10n::fill_placeholders(
            t.update_available, {{"app", app_name}, {"version", version_text(a->offer.version)}});
        detail = a->offer.url;
        link = a->offer.url;
    } else {
        message = std::string(t.update_check_failed);
        detail = std::string(t.update_check_check_connection);
    }
    host_->post_to_main(
        [host = host_, message, detail, link] { host->show_message(message, detail, link); });
}

// A due tick without a source starts nothing, so the answer comes from is_checking() and not from
// the due test.
bool Updates::loop_tick() {
    const std::optional<bool> wanted = host_->check_updates_preference();
    if (wanted && !*wanted) return false;
    if (!update_check_due(host_->now_seconds(), read_update_stamp(host_->data_dir()))) return false;
    start_update_check(false);
    return is_checking();
}

namespace {
void loop_step(std::weak_ptr<Updates> updates, RunAfter run_after) {
    auto self = updates.lock();
    if (!self) return;
    self->loop_tick();
    // The strong pointer is dropped before the next step is booked, so the timer alone never keeps
    // the object alive; once it is gone, the chain ends at the check above.
    self.reset();
    RunAfter again = run_after;
    again(update_loop_interval, [updates = std::move(updates), run_after = std::move(run_after)] {
        loop_step(updates, run_after);
    });
}
}  // namespace

void start_update_check_loop(std::weak_ptr<Updates> updates, RunAfter run_after) {
    // Called through a copy because the argument list moves `run_after` into the lambda;
    // loop_step() does the same.
    RunAfter first = run_after;
    first(update_loop_first_tick, [updates = std::move(updates), run_after = std::move(run_after)] {
        loop_step(updates, run_after);
    });
}

}  // namespace shell::update
