/*
 * Takes each tool call from the queue through lookup, approval and execution to its answer, with
 * at most one call in current_. The usual path is enqueue, start_next, run, then decided once the
 * user has chosen, go_ahead and finish, which starts the next call. Callbacks hold a weak pointer
 * and mostly the call's generation, so one that arrives late cannot act on a later call. The
 * session's observer cuts in from the side when AI Connect is turned off or an assistant
 * disconnects.
 */
#include "shell/ai/call_flow.h"

#include <utility>
#include <variant>

#include "common/utf8.h"

namespace shell::ai {
namespace ai = ai_connect::tools;

namespace {

constexpr std::string_view off_message =
    "AI Connect was turned off in the app. Ask the user to turn it on again.";
constexpr std::string_view no_window_message = "The app has no window open to ask the user in.";
constexpr std::string_view busy_message =
    "The app is waiting for the user in another window. Ask them to finish or close it, then "
    "try again.";

ai_connect::tools::ToolError tool_error(ai_connect::tools::ToolErrorCode code,
                                        std::string_view message) {
    return ai_connect::tools::ToolError{code, std::string(message)};
}

}  // namespace

// Counts characters but cuts at a byte position, so no UTF-8 sequence is split. 201 two-byte
// characters stop at byte 400 of 402 and get the ellipsis; exactly 200 reach the end and come back
// whole. The step of at least 1 keeps the loop moving.
std::string cut_approval_text(std::string_view text) {
    const std::string valid = common::utf8_lossy(text);
    std::size_t at = 0, count = 0;
    while (at < valid.size() && count < approval_text_limit) {
        at += std::max<std::size_t>(1, common::utf8_sequence_at(valid, at).length);
        ++count;
    }
    if (at >= valid.size()) return valid;
    return valid.substr(0, at) + "\u2026";
}

// The observer needs a weak pointer to the runner, which exists only once a shared_ptr owns it, so
// registration happens here and not in the constructor. If the session is already gone, observer_
// stays 0 and the destructor skips unobserve.
std::shared_ptr<CallRunner> CallRunner::create(std::weak_ptr<Session> session,
                                               CallServices services) {
    std::shared_ptr<CallRunner> runner(new CallRunner(std::move(session), std::move(services)));
    if (auto s = runner->session_.lock()) {
        std::weak_ptr<CallRunner> weak = runner;
        runner->observer_ = s->observe([weak] {
            auto self = weak.lock();
            if (!self) return;
            auto s = self->session_.lock();
            if (!s || !s->on())
                self->turned_off();
            else
                self->drop_calls_of_gone_clients();
        });
    }
    return runner;
}

CallRunner::CallRunner(std::weak_ptr<Session> session, CallServices services)
    : session_(std::move(session)), services_(std::move(services)) {}

CallRunner::~CallRunner() {
    if (auto s = session_.lock(); s && observer_) s->unobserve(observer_);
    // Whatever is still queued goes unanswered here; the broker answers it `cancelled`.
}

void CallRunner::enqueue(PendingCall call) {
    auto s = session_.lock();
    if (!s || !s->on()) {
        if (call.answer)
            call.answer(tool_error(ai_connect::tools::ToolErrorCode::Off, off_message));
        return;
    }
    queue_.push_back(std::move(call));
    start_next();
}

void CallRunner::start_next() {
    if (current_ || queue_.empty()) return;
    Current c;
    c.call = std::move(queue_.front());
    queue_.pop_front();
    c.generation = ++generation_;
    // Filled before run is posted, so a call that arrives in between waits in the queue. If call 1
    // ends before its posted run and call 2 takes the slot, the old closure carries generation 1,
    // finds 2 and does nothing.
    current_ = std::move(c);
    const auto generation = generation_;
    std::weak_ptr<CallRunner> weak = weak_from_this();
    auto go = [weak, generation] {
        auto self = weak.lock();
        if (self && self->current_ && self->current_->generation == generation) self->run();
    };
    if (services_.post) {
        services_.post(std::move(go));
    } else {
        go();
    }
}

bool CallRunner::gate_refuses() const {
    if (services_.approval && services_.approval->has_open_dialog()) return true;
    return services_.host && services_.host->main_window_has_modal();
}

void CallRunner::run() {
    auto s = session_.lock();
    if (!s || !services_.host)
        return finish(tool_error(ai_connect::tools::ToolErrorCode::Off, off_message));
    const ai_connect::tools::AiToolSpec* spec = nullptr;
    for (const auto& t : services_.host->tool_table()) {
        if (t.name == current_->call.tool) {
            spec = &t;
            break;
        }
    }
    if (!spec)
        return finish(tool_error(ai_connect::tools::ToolErrorCode::UnknownTool,
                                 "There is no tool of that name."));
    // Points into the host's tool table and is kept until the call ends, so the table must stay in
    // place. Set before notify, because the observer reads a missing spec as a call that has not
    // begun.
    current_->spec = spec;
    if (spec->kind != ai_connect::tools::AiToolKind::ReadOnly && gate_refuses())
        return finish(tool_error(ai_connect::tools::ToolErrorCode::Busy, busy_message));
    s->set_tool_title(std::string(spec->title));
    s->notify();

    auto outcome = services_.host->host_call(
        ai_connect::tools::AiToolCall{std::move(current_->call.args), std::string(), spec});
    if (auto* out = std::get_if<ai_connect::tools::ToolOutput>(&outcome))
        return finish(std::move(*out));
    if (auto* e = std::get_if<ai_connect::tools::ToolError>(&outcome)) return finish(std::move(*e));
    auto& edit = std::get<ai_connect::tools::AiEdit>(outcome);

    s = session_.lock();
    if (!s || !current_)
        return finish(tool_error(ai_connect::tools::ToolErrorCode::Off, off_message));
    // While the job is held here the call counts as not yet running, and turned_off or
    // drop_calls_of_gone_clients may still end it.
    current_->job = std::move(edit.job);
    // The session allowance covers picture changes only, so a tool that writes a file asks every
    // time. It skips the question but not the checks in go_ahead.
    if (spec->kind == ai_connect::tools::AiToolKind::ChangesPicture && s->allowed_for_session())
        return go_ahead();
    if (!services_.approval)
        return finish(tool_error(ai_connect::tools::ToolErrorCode::Busy, no_window_message));

    ApprovalContent content;
    content.summary = cut_approval_text(edit.request.summary);
    for (const auto& line : edit.request.details) {
        if (content.lines.size() == approval_line_limit) break;
        content.lines.push_back(cut_approval_text(line));
    }
    for (const auto& line : edit.request.items) content.preview.push_back(cut_approval_text(line));
    // Surplus lines are dropped without a trace, surplus arguments are counted: 15 of them give 12
    // rows and arguments_left_out = 3.
    for (const auto& a : edit.request.arguments) {
        if (content.arguments.size() == approval_argument_limit) {
            ++content.arguments_left_out;
            continue;
        }
        content.arguments.push_back(
            {a.key, cut_approval_text(a.label), cut_approval_text(a.value)});
    }
    content.document = edit.request.document;
    content.undoable = edit.request.undoable;
    content.client = current_->call.client;
    content.offer_session = spec->kind == ai_connect::tools::AiToolKind::ChangesPicture;

    const auto generation = current_->generation;
    std::weak_ptr<CallRunner> weak = weak_from_this();
    // Set before open, because the view may decide while it is still opening, and decided ignores
    // an answer to a call that is not asking.
    current_->asking = true;
    const bool opened = services_.approval->open(std::move(content), [weak, generation](auto d) {
        if (auto self = weak.lock()) self->decided(generation, d);
    });
    if (!current_ || current_->generation != generation) return;  // answered while opening
    if (!opened) {
        current_->asking = false;
        return finish(tool_error(ai_connect::tools::ToolErrorCode::Busy, no_window_message));
    }
    // The expiry after 120 s goes through decided like a button does, so whichever comes first
    // counts. Without start_timer the question stays open until it is answered or the call ends.
    if (services_.start_timer)
        current_->cancel_expiry = services_.start_timer(
            std::chrono::duration_cast<std::chrono::milliseconds>(approval_wait),
            [weak, generation] {
                if (auto self = weak.lock()) self->decided(generation, ApprovalDecision::Expired);
            });
}

// The generation turns away answers meant for an earlier call, and clearing asking turns away a
// second one for this call, such as a dismissal after a button.
void CallRunner::decided(std::uint64_t generation, ApprovalDecision decision) {
    if (!current_ || current_->generation != generation || !current_->asking) return;
    current_->asking = false;
    if (auto cancel = std::exchange(current_->cancel_expiry, {})) cancel();
    // Has to come before go_ahead: gate_refuses would take the approval view for an open dialog
    // and answer Busy to a call the user has just allowed.
    if (services_.approval) services_.approval->close();
    switch (decision) {
        case ApprovalDecision::AllowForSession:
            // The kind is tested again here, so only a picture-changing tool can turn the
            // allowance on. Either way this call then goes ahead.
            if (auto s = session_.lock())
                s->set_allowed_for_session(current_->spec->kind ==
                                           ai_connect::tools::AiToolKind::ChangesPicture);
            [[fallthrough]];
        case ApprovalDecision::AllowOnce:
            return go_ahead();
        case ApprovalDecision::Deny:
            return finish(tool_error(ai_connect::tools::ToolErrorCode::Denied,
                                     "The user did not allow this."));
        case ApprovalDecision::Expired:
            return finish(
                tool_error(ai_connect::tools::ToolErrorCode::Expired,
                           "Nobody answered in the app in time, so nothing was changed."));
    }
}

// Checks the switch and the dialogs once more, since up to two minutes may have passed while the
// user was asked.
void CallRunner::go_ahead() {
    auto s = session_.lock();
    if (!s || !s->on() || !current_)
        return finish(tool_error(ai_connect::tools::ToolErrorCode::Off, off_message));
    if (current_->spec->kind != ai_connect::tools::AiToolKind::ReadOnly && gate_refuses())
        return finish(tool_error(ai_connect::tools::ToolErrorCode::Busy, busy_message));
    // Emptying the job marks the call as under way: from now on the observer's functions leave it
    // to reply by itself.
    auto job = std::exchange(current_->job, {});
    if (!job)
        return finish(tool_error(ai_connect::tools::ToolErrorCode::Cancelled,
                                 ai_connect::tools::closed_unanswered_message));
    // The answer may come at once or from a job that ends later, even after AI Connect was
    // turned off: then it still reaches its assistant, and the runner has moved on.
    auto answer = std::make_shared<PendingCall>(std::move(current_->call));
    // Finish and a late reply share this one PendingCall. The exchange empties the answer on first
    // use, so whichever comes second finds nothing to call. Tool and client are copied back for
    // the log line in finish.
    current_->call.answer = [answer](ai_connect::tools::ToolResult r) {
        if (answer->answer) std::exchange(answer->answer, {})(std::move(r));
    };
    current_->call.tool = answer->tool;
    current_->call.client = answer->client;
    const auto generation = current_->generation;
    std::weak_ptr<CallRunner> weak = weak_from_this();
    auto post = services_.post;
    ai_connect::tools::ToolReply reply(
        [weak, generation, answer, post](ai_connect::tools::ToolResult r) {
            // A reply to the call still in current_ goes through finish, which also starts the
            // next one. After turned_off has freed the slot, the generation no longer matches and
            // the assistant is answered directly.
            auto deliver = [weak, generation, answer, r = std::move(r)]() mutable {
                auto self = weak.lock();
                if (self && self->current_ && self->current_->generation == generation) {
                    self->finish(std::move(r));
                } else if (answer->answer) {
                    std::exchange(answer->answer, {})(std::move(r));
                }
            };
            if (post) {
                post(std::move(deliver));
            } else {
                deliver();
            }
        });
    // Comes last because the job may reply at once: without post, finish then runs inside this
    // line and current_ may already hold another call.
    job(std::move(reply));
}

void CallRunner::finish(ai_connect::tools::ToolResult result) {
    if (!current_) return;
    // The call leaves current_ before anything outside is called, so an answer or observer that
    // comes back into the runner sees a free slot, and a second finish for the same call returns
    // at the top.
    Current done = std::move(*current_);
    current_.reset();
    // True when the call ends without a decision, for example because its assistant disconnected;
    // the timer and the view must then go too.
    if (done.asking) {
        if (done.cancel_expiry) done.cancel_expiry();
        if (services_.approval) services_.approval->close();
    }
    if (services_.log_info) {
        if (const auto* e = std::get_if<ai_connect::tools::ToolError>(&result)) {
            services_.log_info(
                "AI Connect: " + done.call.client + " asked for " + done.call.tool + ": " +
                std::string(ai_connect::tools::tool_error_code_variant_name(e->code)));
        } else {
            services_.log_info("AI Connect: " + done.call.client + " ran " + done.call.tool);
        }
    }
    if (done.call.answer) done.call.answer(std::move(result));
    if (auto s = session_.lock()) {
        s->set_tool_title(std::nullopt);
        s->notify();
    }
    start_next();
}

void CallRunner::turned_off() {
    // Taken out as a whole first, so an answer that reaches back into the runner does not change
    // the queue during the loop.
    auto queued = std::exchange(queue_, {});
    for (auto& c : queued)
        if (c.answer) c.answer(tool_error(ai_connect::tools::ToolErrorCode::Off, off_message));
    if (!current_) return;
    // The user was being asked: switching off is their "Don't Allow", and the view closes.
    if (current_->asking) return decided(current_->generation, ApprovalDecision::Deny);
    // No spec means run has not got that far, and a held job means the tool has not started. A
    // spec without a job is read as work under way: only the slot is freed, so after switching on
    // again a new call can start beside the old job.
    if (current_->job || !current_->spec) {
        // Not yet running: the user's question goes away and the call is answered off.
        finish(tool_error(ai_connect::tools::ToolErrorCode::Off, off_message));
        return;
    }
    // A tool's job is under way: its answer still reaches its assistant (see go_ahead).
    current_.reset();
}

void CallRunner::drop_calls_of_gone_clients() {
    auto s = session_.lock();
    if (!s) return;
    auto gone = [&](const PendingCall& c) {
        return c.client_id != 0 && !s->has_client(c.client_id);
    };
    // These are erased without calling answer, as the connection it would go to is gone. Calls
    // with client_id 0 are kept.
    std::erase_if(queue_, gone);
    if (!current_ || !gone(current_->call)) return;
    // Finish sees asking still set and closes the view with its timer. A tool already under way
    // matches none of the three tests and runs to its end.
    if (current_->asking || current_->job || !current_->spec)
        finish(tool_error(ai_connect::tools::ToolErrorCode::Cancelled,
                          ai_connect::tools::closed_unanswered_message));
}

}  // namespace shell::ai
