#pragma once
// The AI Connect session as the settings window sees it: whether it is on, who is connected,
// the session allowance, the notice of the page's last action and the cached assistant rows.
// Main thread only; observers hear of every change.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell::ai {

enum class AssistantClient : std::uint8_t { ClaudeDesktop, Codex };
enum class ClientState : std::uint8_t { NotFound, NotSetUp, SetUp, SetUpElsewhere, Unreadable };

struct ClientRow {
    AssistantClient client = AssistantClient::ClaudeDesktop;
    ClientState state = ClientState::NotFound;
    friend bool operator==(const ClientRow&, const ClientRow&) = default;
};

using Clock = std::chrono::steady_clock;

// What turning the session on and off does; the program starts and stops the broker, tests
// record. `start` answers false when it could not start.
struct SessionSwitch {
    std::function<bool()> start;
    std::function<void()> stop;
};

class Session {
  public:
    explicit Session(SessionSwitch sw = {}) : switch_(std::move(sw)) {}
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool on() const { return on_; }
    bool start_failed() const { return start_failed_; }
    // Turns the session on or off; the same state again changes nothing. Turning off also ends
    // the allowance and forgets the connected assistants; the observers hear of it (and answer
    // the calls they hold) before the switch stops the connections.
    void set_on(bool on);

    // Names in order of connection; an assistant connected twice is listed twice.
    const std::vector<std::string>& connected() const { return connected_; }
    // Each distinct name once, in first-seen order.
    std::vector<std::string> distinct_connected() const;
    void client_connected(std::uint64_t id, std::string name);
    void client_disconnected(std::uint64_t id);
    bool has_client(std::uint64_t id) const;

    bool allowed_for_session() const { return allowed_; }
    void set_allowed_for_session(bool allowed);

    // The title of the tool whose call is in progress (the title bar chip reads "… is
    // working"); none when no call runs.
    const std::optional<std::string>& tool_title() const { return tool_title_; }
    void set_tool_title(std::optional<std::string> title);

    const std::optional<std::string>& page_notice() const { return page_notice_; }
    void set_page_notice(std::string text);

    struct CachedRows {
        std::vector<ClientRow> rows;
        Clock::time_point taken;
    };
    std::optional<CachedRows>& client_rows() { return client_rows_; }

    std::size_t observe(std::function<void()> f);
    void unobserve(std::size_t id);
    void notify();

  private:
    SessionSwitch switch_;
    bool on_ = false;
    bool start_failed_ = false;
    std::vector<std::pair<std::uint64_t, std::string>> clients_;
    std::vector<std::string> connected_;
    bool allowed_ = false;
    std::optional<std::string> tool_title_;
    std::optional<std::string> page_notice_;
    std::optional<CachedRows> client_rows_;
    std::map<std::size_t, std::function<void()>> observers_;
    std::size_t next_observer_ = 1;
};

// The application's session; none until the program makes one. Observers of the slot hear
// when a session appears or goes, so views opened earlier can start following it.
std::shared_ptr<Session> current_session();
void set_current_session(std::shared_ptr<Session> s);
std::size_t on_session_changed(std::function<void()> f);
void drop_session_observer(std::size_t id);

}  // namespace shell::ai
