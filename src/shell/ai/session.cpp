/*
 * Keeps the state of the assistants' session and tells observers when it changes, and publishes
 * one current Session through a slot with observers of its own. Turning the session off clears the
 * state, notifies and only then stops the switch. Both observer lists may lose entries while they
 * are being walked. Nothing here locks, so calls have to stay on one thread.
 */
#include "shell/ai/session.h"

#include <algorithm>

namespace shell::ai {

// Stops a session that is still on, but without notifying the observers.
Session::~Session() {
    if (on_ && switch_.stop) switch_.stop();
}

void Session::set_on(bool on) {
    if (on == on_) return;
    if (on) {
        // A missing start function counts as success. After a failure on_ stays false, so another
        // set_on(true) tries again.
        const bool started = !switch_.start || switch_.start();
        on_ = started;
        start_failed_ = !started;
    } else {
        on_ = false;
        start_failed_ = false;
        allowed_ = false;
        tool_title_.reset();
        clients_.clear();
        connected_.clear();
        // The observers answer the calls still waiting while their connections are open: a
        // stopped broker could only hang up on them.
        notify();
        if (switch_.stop) switch_.stop();
        return;
    }
    notify();
}

std::vector<std::string> Session::distinct_connected() const {
    std::vector<std::string> out;
    for (const auto& n : connected_)
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    return out;
}

void Session::client_connected(std::uint64_t id, std::string name) {
    // The name goes into both lists, so it is copied here before the next line moves it away.
    clients_.emplace_back(id, name);
    connected_.push_back(std::move(name));
    notify();
}

void Session::client_disconnected(std::uint64_t id) {
    auto it = std::find_if(clients_.begin(), clients_.end(),
                           [id](const auto& c) { return c.first == id; });
    if (it == clients_.end()) return;
    clients_.erase(it);
    // Rebuilt from the ids that remain: when one of two assistants with the same name leaves, the
    // other stays listed.
    connected_.clear();
    for (const auto& c : clients_) connected_.push_back(c.second);
    notify();
}

bool Session::has_client(std::uint64_t id) const {
    return std::any_of(clients_.begin(), clients_.end(),
                       [id](const auto& c) { return c.first == id; });
}

void Session::set_allowed_for_session(bool allowed) {
    allowed_ = allowed;
    notify();
}

void Session::set_tool_title(std::optional<std::string> title) {
    tool_title_ = std::move(title);
}

void Session::set_page_notice(std::string text) {
    page_notice_ = std::move(text);
}

std::size_t Session::observe(std::function<void()> f) {
    observers_.emplace(next_observer_, std::move(f));
    return next_observer_++;
}

void Session::unobserve(std::size_t id) {
    observers_.erase(id);
}

void Session::notify() {
    // An observer may unobserve itself or others while we walk.
    std::vector<std::size_t> ids;
    for (const auto& [id, f] : observers_) ids.push_back(id);
    for (std::size_t id : ids) {
        auto it = observers_.find(id);
        if (it != observers_.end() && it->second) {
            // The copy keeps the function alive if it unobserves itself while running.
            auto f = it->second;
            f();
        }
    }
}

namespace {
std::shared_ptr<Session>& slot() {
    static std::shared_ptr<Session> s;
    return s;
}
std::map<std::size_t, std::function<void()>>& slot_observers() {
    static std::map<std::size_t, std::function<void()>> m;
    return m;
}
std::size_t next_slot_observer = 1;
}  // namespace

std::shared_ptr<Session> current_session() {
    return slot();
}

void set_current_session(std::shared_ptr<Session> s) {
    // Stored first, so observers that call current_session() get the new one. An old session with
    // no other owner is destroyed here, before they run.
    slot() = std::move(s);
    auto copy = slot_observers();
    for (auto& [id, f] : copy)
        if (f && slot_observers().count(id)) f();
}

std::size_t on_session_changed(std::function<void()> f) {
    slot_observers().emplace(next_slot_observer, std::move(f));
    return next_slot_observer++;
}

void drop_session_observer(std::size_t id) {
    slot_observers().erase(id);
}

}  // namespace shell::ai
