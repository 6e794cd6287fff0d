#pragma once
// The editor's side of AI Connect: a thread-per-connection broker on the per-user socket.
// It admits only this program as a peer, greets it with the session secret, applies the rate,
// name, shape and size limits of every call and hands accepted calls to the session as events.
//
// What the editor provides to run one: a BrokerConfig (app info, endpoint, this program's
// identity, optionally a wake callback), a reader of `events()` on its UI thread that answers
// every ToolCallRequest exactly once (or drops it, which answers `cancelled`), and a call to
// `shutdown()` when AI Connect is switched off or the program quits.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "ai_connect/app_info.h"
#include "ai_connect/endpoint.h"
#include "ai_connect/peer.h"
#include "ai_connect/tools/tool_table.h"
#include "ai_connect/wire.h"
#include "common/channel.h"
#include "common/result.h"

namespace ai_connect {

// Texts the broker sends to assistants.
inline constexpr std::string_view refused_too_many = "Too many assistants are connected.";
inline constexpr std::string_view refused_other_program = "This program may not use the app.";
inline constexpr std::string_view refused_restarted =
    "AI Connect was turned off or restarted. Try again.";
inline constexpr std::string_view refused_version =
    "This copy of the app speaks another version; restart the assistant.";
inline constexpr std::string_view no_greeting_notice = "wrong session secret or no greeting";

inline constexpr std::size_t max_registered_clients = 4;
inline constexpr std::size_t max_unregistered_connections = 16;  // in greeting or being refused
inline constexpr int greeting_seconds = 5;
inline constexpr int refusal_seconds = 2;

namespace detail {
struct ReplySlot;
}

// One accepted call, owned by the session once delivered. Answer it once; dropping it
// unanswered answers the bridge `cancelled`.
class ToolCallRequest {
  public:
    std::string client_name;
    std::string tool;
    common::Json args;  // an object, or null when absent or null
    std::uint64_t call_id = 0;
    std::uint64_t client_id = 0;

    ToolCallRequest() = default;
    ToolCallRequest(ToolCallRequest&&) noexcept = default;
    ToolCallRequest& operator=(ToolCallRequest&&) noexcept;
    ~ToolCallRequest();

    // Never waits; a second answer, or one after the connection ended, is dropped.
    void answer(ToolResult result);

  private:
    friend class Broker;
    friend struct BrokerAccess;
    std::shared_ptr<detail::ReplySlot> reply_;
};

// The session's one-shot reply slot for a request (first answer counts, a dropped reply
// answers `cancelled` "The user closed it without finishing.").
ai_connect::tools::ToolReply make_tool_reply(ToolCallRequest request);

struct Connected {
    std::string client_name;
    std::uint64_t client_id = 0;
};
struct Disconnected {
    std::uint64_t client_id = 0;
};
struct Notice {
    std::string text;  // lower-case reason, for the session's log line
};
using AiConnectEvent = std::variant<ToolCallRequest, Connected, Disconnected, Notice>;

// The unbounded event channel from the broker's threads to the session. Sending never waits;
// once the broker has stopped, every sender is gone and the session's receive says so.
using EventChannel = common::Channel<AiConnectEvent>;

struct BrokerConfig {
    AiConnectAppInfo app;
    AiConnectEndpoint endpoint;
    ProgramIdentity identity;  // who may connect: this program
    std::span<const ai_connect::tools::AiToolSpec> tools = ai_connect::tools::ai_tool_table();
    // Called on a broker thread after each queued event (post a wake-up to the UI loop).
    std::function<void()> wake;
    // Calls per connection: a burst of `burst` at once, then `per_second` on average.
    struct RateLimit {
        double burst = 20.0;
        double per_second = 2.0;
    } rate;
};

// The configuration for this running program: the endpoint derived from `app.identity` and
// this executable's identity. Fails when there is no data folder or no executable path.
common::Result<BrokerConfig> broker_config_for(const AiConnectAppInfo& app,
                                               std::function<void()> wake = {});

class Broker {
  public:
    // Creates the folders, takes the socket (a stale one from a killed editor is replaced,
    // a live one is refused), writes a fresh secret file and starts the accept thread. On
    // failure nothing stays behind: no socket, no secret file.
    static common::Result<std::shared_ptr<Broker>> start(BrokerConfig config);

    ~Broker();
    Broker(const Broker&) = delete;
    Broker& operator=(const Broker&) = delete;

    EventChannel::Receiver& events() const;
    // Stops accepting, deletes the secret file and the socket, ends every read, lets the
    // answers already given reach their bridges (for a second at most), then cuts every
    // connection and waits for every broker thread. Calls still waiting for the session are
    // answered `cancelled`. Safe to call more than once.
    void shutdown();

    struct Host;

  private:
    explicit Broker(std::shared_ptr<Host> host);
    std::shared_ptr<Host> host_;
};

}  // namespace ai_connect
