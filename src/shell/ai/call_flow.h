#pragma once
// The road of the assistants' tool calls through the editor: one call at a time in arrival
// order; read-only tools answer at once; a tool that changes the picture or writes a file is
// refused while the user has a dialog open, then asked for in the approval view (unless the
// session allows such changes) and checked again before it runs. Every call is answered
// exactly once. A UI-thread state machine: every wait (the user, the tool's job) is a
// callback, so the window stays live.
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai_connect/tools/tool_table.h"
#include "ai_connect/tools/tool_types.h"
#include "common/json.h"
#include "shell/ai/session.h"

namespace shell::ai {

enum class ApprovalDecision : std::uint8_t { AllowOnce, AllowForSession, Deny, Expired };

inline constexpr std::size_t approval_text_limit = 200;  // characters, then "…"
inline constexpr std::size_t approval_line_limit = 8;
inline constexpr std::size_t approval_argument_limit = 12;  // rows, then "and {count} more"
inline constexpr std::chrono::seconds approval_wait{120};

// At most 200 Unicode characters; a longer text keeps its first 200 and gets "…".
std::string cut_approval_text(std::string_view text);

// What the approval view shows, its texts already cut.
struct ApprovalContent {
    std::vector<std::string> lines;    // at most 8
    std::vector<std::string> preview;  // all of them; the view shows 12 and a count
    std::string summary;
    // The call's arguments, at most 12, label and value cut like the other texts; how many
    // more there were.
    std::vector<ai_connect::tools::AiEditArgument> arguments;
    std::size_t arguments_left_out = 0;
    std::optional<std::string> document;
    bool undoable = true;
    std::string client;
    bool offer_session = false;  // only for tools that change the picture
};

// The window side: the modal approval view over the main window.
class ApprovalPort {
  public:
    virtual ~ApprovalPort() = default;
    // Opens the view; false when there is no main window to ask in. `decide` may be called
    // more than once (a button, then a dismissal); the flow reads the first call only.
    virtual bool open(ApprovalContent content, std::function<void(ApprovalDecision)> decide) = 0;
    // Closes the view opened last, if it is still open; its dismissal then reaches nobody.
    virtual void close() = 0;
    // True while the main window shows a dialog that is not closing (the approval view too).
    virtual bool has_open_dialog() = 0;
};

struct CallServices {
    ai_connect::tools::AiToolHost* host = nullptr;
    ApprovalPort* approval = nullptr;  // none: no window to ask in
    // Runs `f` on the UI thread after the current event.
    std::function<void(std::function<void()>)> post;
    // Calls `f` after `delay` on the UI thread unless the returned canceller ran first.
    std::function<std::function<void()>(std::chrono::milliseconds delay, std::function<void()> f)>
        start_timer;
    std::function<void(const std::string&)> log_info;
};

// One call as the broker handed it over; `answer` sends the result to the assistant.
struct PendingCall {
    std::string tool;
    common::Json args;
    std::string client;
    std::function<void(ai_connect::tools::ToolResult)> answer;
    // The connection it came on; 0: one the session does not follow (it never goes).
    std::uint64_t client_id = 0;
};

class CallRunner : public std::enable_shared_from_this<CallRunner> {
  public:
    static std::shared_ptr<CallRunner> create(std::weak_ptr<Session> session,
                                              CallServices services);
    ~CallRunner();
    CallRunner(const CallRunner&) = delete;
    CallRunner& operator=(const CallRunner&) = delete;

    // A call from the broker: queued, started when no other runs. A session that is off
    // answers it `off` at once.
    void enqueue(PendingCall call);

    bool call_running() const { return current_.has_value(); }
    std::size_t queued() const { return queue_.size(); }

  private:
    CallRunner(std::weak_ptr<Session> session, CallServices services);
    struct Current {
        PendingCall call;
        const ai_connect::tools::AiToolSpec* spec = nullptr;
        std::uint64_t generation = 0;
        bool asking = false;
        std::function<void()> cancel_expiry;
        ai_connect::tools::AiEditJob job;
    };
    void start_next();
    void run();
    void decided(std::uint64_t generation, ApprovalDecision decision);
    void go_ahead();
    void finish(ai_connect::tools::ToolResult result);
    void turned_off();
    // Calls of assistants that have disconnected: the queued ones go, and the one waiting for
    // the user loses its question. A tool already running finishes.
    void drop_calls_of_gone_clients();
    bool gate_refuses() const;

    std::weak_ptr<Session> session_;
    CallServices services_;
    std::size_t observer_ = 0;
    std::deque<PendingCall> queue_;
    std::optional<Current> current_;
    std::uint64_t generation_ = 0;
};

}  // namespace shell::ai
