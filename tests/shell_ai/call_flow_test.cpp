// Tool calls from assistants through the approval road: order, refusals, the session
// allowance, expiry, switching off and late answers, on a fake host, view and clock.
#include "shell/ai/call_flow.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace {

using namespace shell::ai;
namespace ai = ai_connect::tools;

ai_connect::tools::ToolOutput output(std::string text) {
    ai_connect::tools::ToolOutput o;
    o.text = std::move(text);
    return o;
}

common::Json no_schema() {
    return common::Json::object();
}
// One tool of each kind, because the kind decides the road: reading runs without a question, a
// picture change asks unless the session allows it, and an export asks each time.
const std::array<ai_connect::tools::AiToolSpec, 3> table{{
    {"app_status", "App status", "", no_schema, ai_connect::tools::AiToolKind::ReadOnly},
    {"apply_adjustment", "Apply adjustment", "", no_schema,
     ai_connect::tools::AiToolKind::ChangesPicture},
    {"export", "Export", "", no_schema, ai_connect::tools::AiToolKind::ExportsFile},
}};

// Counts preparing and running apart, so a test can tell a call refused before it reached the host
// from one whose prepared job was never allowed to run.
struct FakeHost : ai_connect::tools::AiToolHost {
    bool modal = false;
    int prepared = 0, ran = 0;
    std::vector<std::string> details = {"Levels"};
    std::vector<ai_connect::tools::AiEditArgument> arguments;
    // How the prepared job answers: at once, later (kept), or never (dropped).
    enum class Answer { now, later, drop } answer = Answer::now;
    // A reply held here counts as still to come, so the call stays open until the test sends it.
    std::vector<ai_connect::tools::ToolReply> kept;
    std::span<const ai_connect::tools::AiToolSpec> tool_table() const override { return table; }
    bool main_window_has_modal() override { return modal; }
    ai_connect::tools::AiToolResult host_call(ai_connect::tools::AiToolCall call) override {
        // Raised before the kind is looked at, so read-only calls count as prepared too.
        ++prepared;
        if (call.tool->kind == ai_connect::tools::AiToolKind::ReadOnly) return output("status");
        ai_connect::tools::AiEdit edit;
        edit.request.summary = "Apply levels";
        edit.request.details = details;
        edit.request.arguments = arguments;
        // The job holds a pointer to this host, so the host must outlive any job still waiting.
        edit.job = [this](ai_connect::tools::ToolReply reply) {
            ++ran;
            if (answer == Answer::now) reply.send(output("Applied levels."));
            // With drop, no branch touches the reply and it ends unsent when the job returns; the
            // runner has to notice that by itself.
            if (answer == Answer::later) kept.push_back(reply);
        };
        return edit;
    }
};

// Stands in for the approval window: it records what would be shown and lets the test play the
// user through decide.
struct FakeView : ApprovalPort {
    bool window = true;
    int opened = 0, closed = 0;
    bool open_now = false;
    std::optional<ApprovalContent> shown;
    // Kept after close, so a test can send a decision that comes too late.
    std::function<void(ApprovalDecision)> decide;
    bool open(ApprovalContent c, std::function<void(ApprovalDecision)> d) override {
        // False means that there was no window to ask in, which the runner answers with a busy
        // error.
        if (!window) return false;
        ++opened;
        open_now = true;
        shown = std::move(c);
        decide = std::move(d);
        return true;
    }
    void close() override {
        // Counts only the closing of an open question, so a repeated close does not raise the
        // number.
        if (open_now) ++closed;
        open_now = false;
    }
    bool has_open_dialog() override { return open_now; }
};

// A runner with its host, view, event loop and timers all driven by hand. Nothing posted runs
// before drain, and no question expires before expire, so each test sets the exact order of
// events.
struct Rig {
    std::shared_ptr<Session> session = std::make_shared<Session>();
    FakeHost host;
    FakeView view;
    std::vector<std::function<void()>> posted;
    std::map<int, std::function<void()>> timers;
    int next_timer = 0;
    std::vector<std::string> log;
    std::vector<std::pair<std::string, ai_connect::tools::ToolResult>> answers;  // (tool, result)
    // Declared last, so this reference is released before the host, view and queues that the
    // runner's services point to.
    std::shared_ptr<CallRunner> runner;

    Rig() {
        session->set_on(true);
        CallServices s;
        s.host = &host;
        s.approval = &view;
        s.post = [this](std::function<void()> f) { posted.push_back(std::move(f)); };
        s.start_timer = [this](std::chrono::milliseconds d, std::function<void()> f) {
            // The time the user has to answer: 120000 ms, or two minutes.
            EXPECT_EQ(d, std::chrono::milliseconds(120000));
            const int id = next_timer++;
            timers[id] = std::move(f);
            // The runner gets back a function that cancels the timer by erasing it, so an empty
            // map means that no expiry is pending.
            return std::function<void()>([this, id] { timers.erase(id); });
        };
        s.log_info = [this](const std::string& l) { log.push_back(l); };
        runner = CallRunner::create(session, s);
    }
    void call(std::string tool, std::string client = "Claude", std::uint64_t client_id = 0) {
        runner->enqueue(PendingCall{tool, common::Json::object(), client,
                                    [this, tool](ai_connect::tools::ToolResult r) {
                                        answers.emplace_back(tool, std::move(r));
                                    },
                                    client_id});
    }
    void drain() {
        while (!posted.empty()) {
            auto f = std::move(posted.front());
            // The entry is taken out before it runs, because f may post more work and so change
            // the vector; the loop then runs that work too.
            posted.erase(posted.begin());
            f();
        }
    }
    void expire() {
        // The map is moved out first: a callback may cancel its own timer, and erasing from the
        // map being walked would break the loop.
        auto t = std::move(timers);
        for (auto& [id, f] : t) f();
    }
    // Gives the latest answer as one string: the text of a success, or the error's wire name, a
    // colon and its message.
    std::string last() const {
        if (answers.empty()) return "<none>";
        const auto& r = answers.back().second;
        if (const auto* o = std::get_if<ai_connect::tools::ToolOutput>(&r)) return o->text;
        const auto& e = std::get<ai_connect::tools::ToolError>(r);
        return std::string(ai_connect::tools::tool_error_code_wire_name(e.code)) + ": " + e.message;
    }
};

TEST(AiCallFlow, RefusalsComeInTheirOrder) {
    Rig r;
    r.host.modal = true;
    r.call("no_such_tool");
    r.call("app_status");  // read-only: never gated
    r.call("apply_adjustment");
    // The unknown name is reported as such even though a modal window is open, so the name is
    // checked before the gate.
    r.drain();
    ASSERT_EQ(r.answers.size(), 3u);
    EXPECT_EQ(std::get<ai_connect::tools::ToolError>(r.answers[0].second).message,
              "There is no tool of that name.");
    EXPECT_EQ(std::get<ai_connect::tools::ToolOutput>(r.answers[1].second).text, "status");
    EXPECT_EQ(r.last(),
              "busy: The app is waiting for the user in another window. Ask them to finish or "
              "close it, then try again.");
    EXPECT_EQ(r.host.prepared, 1);  // the gated call never reached the executor
    EXPECT_EQ(r.view.opened, 0);
    EXPECT_EQ(r.log.back(), "AI Connect: Claude asked for apply_adjustment: Busy");

    r.host.modal = false;
    // The gate is passed now, but open returns false: still a busy error, with another text.
    r.view.window = false;
    r.call("apply_adjustment");
    r.drain();
    EXPECT_EQ(r.last(), "busy: The app has no window open to ask the user in.");
    EXPECT_EQ(r.host.ran, 0);
}

TEST(AiCallFlow, CallsRunOneAtATimeAndTheUserDecides) {
    Rig r;
    // One more detail than the view may get: 9 go in and 8 lines come out.
    r.host.details.assign(9, "detail");
    r.call("apply_adjustment", "Claude");
    r.call("app_status", "Codex");
    r.drain();
    ASSERT_EQ(r.view.opened, 1);
    EXPECT_TRUE(r.answers.empty());  // the second waits behind the question
    EXPECT_EQ(r.session->tool_title().value_or(""), "Apply adjustment");
    EXPECT_EQ(r.view.shown->lines.size(), 8u);
    EXPECT_TRUE(r.view.shown->offer_session);
    EXPECT_EQ(r.view.shown->client, "Claude");

    r.view.decide(ApprovalDecision::AllowOnce);
    r.view.decide(ApprovalDecision::Deny);  // a dismissal after the answer changes nothing
    // Both decisions were made before the queue ran, and the first one counts.
    r.drain();
    ASSERT_EQ(r.answers.size(), 2u);
    EXPECT_EQ(std::get<ai_connect::tools::ToolOutput>(r.answers[0].second).text, "Applied levels.");
    EXPECT_EQ(r.answers[1].first, "app_status");
    EXPECT_EQ(r.view.closed, 1);
    EXPECT_TRUE(r.timers.empty());  // the expiry ended with the answer
    EXPECT_FALSE(r.session->tool_title());
    // The queue is empty again, so the runner must not stay marked as busy, or later calls would
    // wait for ever.
    EXPECT_FALSE(r.runner->call_running());

    // Allow Once asks again next time; Deny runs nothing.
    r.call("apply_adjustment");
    r.drain();
    EXPECT_EQ(r.view.opened, 2);
    r.view.decide(ApprovalDecision::Deny);
    r.drain();
    EXPECT_EQ(r.last(), "denied: The user did not allow this.");
    // Still the one run from the call that was allowed before.
    EXPECT_EQ(r.host.ran, 1);
}

TEST(AiCallFlow, SessionAllowanceCoversPictureChangesOnly) {
    Rig r;
    r.call("apply_adjustment");
    r.drain();
    r.view.decide(ApprovalDecision::AllowForSession);
    r.drain();
    EXPECT_TRUE(r.session->allowed_for_session());
    r.call("apply_adjustment", "Codex");
    r.drain();
    // The allowance belongs to the session and not to the client that was asked about, so another
    // client's call passes as well.
    EXPECT_EQ(r.view.opened, 1);  // no question for any assistant
    EXPECT_EQ(r.last(), "Applied levels.");
    // An export still asks, and offers no session allowance.
    r.call("export");
    r.drain();
    EXPECT_EQ(r.view.opened, 2);
    // Offering it here would promise something the runner does not honour for exports.
    EXPECT_FALSE(r.view.shown->offer_session);
    r.view.decide(ApprovalDecision::AllowOnce);
    r.drain();
    // Still gated while allowed.
    r.host.modal = true;
    r.call("apply_adjustment");
    r.drain();
    EXPECT_EQ(r.last().substr(0, 5), "busy:");
    // Off and on again: it asks again.
    r.host.modal = false;
    // Switching off takes the allowance away, so the same tool raises the third question: one for
    // the first change, one for the export and this one.
    r.session->set_on(false);
    r.session->set_on(true);
    r.call("apply_adjustment");
    r.drain();
    EXPECT_EQ(r.view.opened, 3);
}

TEST(AiCallFlow, ExpiryAndTheGateAfterTheQuestion) {
    Rig r;
    r.call("apply_adjustment");
    r.drain();
    // Fires the pending timer in place of two minutes of waiting.
    r.expire();
    r.drain();
    EXPECT_EQ(r.last(), "expired: Nobody answered in the app in time, so nothing was changed.");
    EXPECT_EQ(r.view.closed, 1);
    EXPECT_EQ(r.host.ran, 0);

    // A sheet opened while the user was asked: the re-check refuses.
    r.call("apply_adjustment");
    r.drain();
    r.host.modal = true;
    // The gate was open when the question came up and is shut now. Allowing it is not enough: the
    // state is checked again just before the job would run.
    r.view.decide(ApprovalDecision::AllowOnce);
    r.drain();
    EXPECT_EQ(r.last().substr(0, 5), "busy:");
    EXPECT_EQ(r.host.ran, 0);
}

TEST(AiCallFlow, SwitchingOffAnswersOffAndLateAnswersStillArrive) {
    Rig r;
    r.call("apply_adjustment", "Claude");
    r.call("app_status", "Codex");
    r.drain();
    // At this point one call waits for the user and another is queued behind it.
    r.session->set_on(false);
    r.drain();
    // The user's question goes as a "Don't Allow"; the call behind it was never started.
    ASSERT_EQ(r.answers.size(), 2u);
    // The queued call is answered first, although it was enqueued second, and with another code:
    // Off for the one never started, Denied for the one being asked about.
    EXPECT_EQ(r.answers[0].first, "app_status");
    EXPECT_EQ(std::get<ai_connect::tools::ToolError>(r.answers[0].second).code,
              ai_connect::tools::ToolErrorCode::Off);
    EXPECT_EQ(r.answers[1].first, "apply_adjustment");
    EXPECT_EQ(std::get<ai_connect::tools::ToolError>(r.answers[1].second).code,
              ai_connect::tools::ToolErrorCode::Denied);
    EXPECT_EQ(r.view.closed, 1);
    EXPECT_FALSE(r.runner->call_running());
    EXPECT_FALSE(r.session->tool_title());
    r.call("app_status");  // off: answered at once
    // No drain before this check: while the session is off, the answer comes from within enqueue.
    EXPECT_EQ(r.last(),
              "off: AI Connect was turned off in the app. Ask the user to turn it on "
              "again.");

    // A job still running when AI Connect goes off answers its own assistant later.
    r.session->set_on(true);
    // Lets the job start without a question, so that it is the job and not the dialog that is
    // pending at the switch.
    r.session->set_allowed_for_session(true);
    r.host.answer = FakeHost::Answer::later;
    r.call("apply_adjustment");
    r.drain();
    ASSERT_EQ(r.host.kept.size(), 1u);
    r.session->set_on(false);
    // The runner lets go of the call at once, so the next session is not blocked by a job that may
    // take long.
    EXPECT_FALSE(r.runner->call_running());
    const auto before = r.answers.size();
    // The reply still has its own way back to the caller, independent of the runner's current
    // call.
    r.host.kept.front().send(output("late"));
    r.drain();
    ASSERT_EQ(r.answers.size(), before + 1);
    EXPECT_EQ(r.last(), "late");
}

// Switching off while the user is asked: the waiting call hears the user's refusal, every
// call queued behind it that AI Connect is off, the view closes, nothing runs, and all of it
// happens before the switch stops the connections the answers travel on.
TEST(AiCallFlow, SwitchingOffWhileAskedDeniesTheWaitingCallBeforeTheConnectionsGo) {
    // Filled from within the stop callback, to show what had already been answered at that moment.
    struct Seen {
        std::size_t answers_at_stop = 0;
        int stops = 0;
    };
    auto seen = std::make_shared<Seen>();
    std::vector<std::pair<std::string, ai_connect::tools::ToolResult>> answers;
    SessionSwitch sw;
    sw.start = [] { return true; };
    sw.stop = [seen, &answers] {
        ++seen->stops;
        seen->answers_at_stop = answers.size();
    };
    auto session = std::make_shared<Session>(sw);
    session->set_on(true);
    FakeHost host;
    FakeView view;
    std::vector<std::function<void()>> posted;
    CallServices services;
    services.host = &host;
    services.approval = &view;
    services.post = [&posted](std::function<void()> f) { posted.push_back(std::move(f)); };
    // The services have no timer here, as the switch and not an expiry ends the question.
    auto runner = CallRunner::create(session, services);
    auto drain = [&posted] {
        while (!posted.empty()) {
            auto f = std::move(posted.front());
            posted.erase(posted.begin());
            f();
        }
    };
    auto call = [&](std::string tool, std::string client) {
        runner->enqueue(PendingCall{tool, common::Json::object(), client,
                                    [&answers, tool](ai_connect::tools::ToolResult r) {
                                        answers.emplace_back(tool, std::move(r));
                                    },
                                    0});
    };
    // The first call opens the question; the other two stay queued, even the read-only one.
    call("apply_adjustment", "Claude");
    call("export", "Codex");
    call("app_status", "Codex");
    drain();
    ASSERT_EQ(view.opened, 1);
    ASSERT_TRUE(view.open_now);

    session->set_on(false);
    drain();
    EXPECT_EQ(seen->stops, 1);
    // All three answers were there when stop ran, before drain was called again, so they were
    // given inside set_on and not posted for later.
    EXPECT_EQ(seen->answers_at_stop, 3u);
    EXPECT_FALSE(view.open_now);
    EXPECT_EQ(view.closed, 1);
    EXPECT_EQ(host.ran, 0);
    // Keyed by tool, because this test cares about who gets which answer and not about their
    // order.
    std::map<std::string, std::pair<ai_connect::tools::ToolErrorCode, std::string>> got;
    for (const auto& [tool, result] : answers) {
        const auto& e = std::get<ai_connect::tools::ToolError>(result);
        got[tool] = {e.code, e.message};
    }
    const std::string off =
        "AI Connect was turned off in the app. Ask the user to turn it on again.";
    EXPECT_EQ(got["apply_adjustment"], std::make_pair(ai_connect::tools::ToolErrorCode::Denied,
                                                      std::string("The user did not allow this.")));
    EXPECT_EQ(got["export"], std::make_pair(ai_connect::tools::ToolErrorCode::Off, off));
    EXPECT_EQ(got["app_status"], std::make_pair(ai_connect::tools::ToolErrorCode::Off, off));
    EXPECT_EQ(answers.size(), 3u);
    // The view's own dismissal after the close reaches nobody.
    view.decide(ApprovalDecision::AllowOnce);
    drain();
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_EQ(host.ran, 0);
}

TEST(AiCallFlow, AJobThatDropsItsReplyIsCancelled) {
    Rig r;
    // Skips the question, so the job runs and loses its reply.
    r.session->set_allowed_for_session(true);
    r.host.answer = FakeHost::Answer::drop;
    r.call("apply_adjustment");
    r.call("app_status");
    r.drain();
    // The second answer shows that the lost reply also freed the queue; otherwise app_status would
    // wait for ever.
    ASSERT_EQ(r.answers.size(), 2u);
    EXPECT_EQ(std::get<ai_connect::tools::ToolError>(r.answers[0].second).message,
              "The user closed it without finishing.");
    EXPECT_EQ(r.log.front(), "AI Connect: Claude asked for apply_adjustment: Cancelled");
}

TEST(AiCallFlow, ADisconnectedAssistantsCallsGo) {
    Rig r;
    r.session->client_connected(7, "Claude");
    r.session->client_connected(8, "Codex");
    // The last argument ties each call to a connection, which is how a disconnect finds the calls
    // that go with it.
    r.call("apply_adjustment", "Claude", 7);
    r.call("export", "Claude", 7);
    r.call("app_status", "Codex", 8);
    r.drain();
    ASSERT_EQ(r.view.opened, 1);
    // Claude goes while asked: its question closes, its queued export goes, Codex runs on.
    r.session->client_disconnected(7);
    r.drain();
    EXPECT_EQ(r.view.closed, 1);
    // Two answers for three calls: the one being asked about is cancelled, the queued export of
    // the same client goes without an answer, and the other client's call runs.
    ASSERT_EQ(r.answers.size(), 2u);
    EXPECT_EQ(r.answers[0].first, "apply_adjustment");
    EXPECT_EQ(std::get<ai_connect::tools::ToolError>(r.answers[0].second).code,
              ai_connect::tools::ToolErrorCode::Cancelled);
    EXPECT_EQ(r.answers[1].first, "app_status");
    EXPECT_EQ(r.host.ran, 0);
    // A job already under way finishes for its (gone) assistant.
    r.session->set_allowed_for_session(true);
    r.host.answer = FakeHost::Answer::later;
    r.call("apply_adjustment", "Codex", 8);
    r.drain();
    ASSERT_EQ(r.host.kept.size(), 1u);
    r.session->client_disconnected(8);
    // Unlike switching off, a disconnect leaves a started job as the current call until it
    // replies.
    EXPECT_TRUE(r.runner->call_running());
    r.host.kept.front().send(output("done"));
    r.drain();
    EXPECT_EQ(r.last(), "done");
}

TEST(AiCallFlow, ApprovalTextsAreCut) {
    const std::string two_hundred(200, 'a');
    EXPECT_EQ(cut_approval_text(two_hundred), two_hundred);
    // 200 characters pass uncut; the 201st is replaced by an ellipsis, so a cut text has 201
    // characters.
    EXPECT_EQ(cut_approval_text(two_hundred + "b"), two_hundred + "\u2026");
    std::string wide;
    // Each letter takes two bytes in UTF-8, so the 200 characters kept are 400 bytes. A cut by
    // bytes would keep only 100 letters.
    for (int i = 0; i < 250; ++i) wide += "\u00e9";
    EXPECT_EQ(cut_approval_text(wide), wide.substr(0, 400) + "\u2026");
}

// The arguments reach the view in their order: at most 12 rows, the rest counted, each label
// and value cut like the other texts.
TEST(AiCallFlow, ArgumentsReachTheViewBoundedAndCut) {
    struct Case {
        std::size_t sent;
        std::size_t shown;
        std::size_t left_out;
    };
    // Both sides of the limit: 12 arguments all fit, 13 leave 1 out and 40 leave 28 out. Zero must
    // still open the question, with an empty list.
    for (const Case c :
         {Case{0, 0, 0}, Case{3, 3, 0}, Case{12, 12, 0}, Case{13, 12, 1}, Case{40, 12, 28}}) {
        SCOPED_TRACE(c.sent);
        Rig r;
        for (std::size_t i = 0; i < c.sent; ++i)
            r.host.arguments.push_back(
                {"k" + std::to_string(i), "Label " + std::to_string(i), std::to_string(i)});
        r.call("apply_adjustment");
        r.drain();
        ASSERT_TRUE(r.view.shown);
        const ApprovalContent& shown = *r.view.shown;
        // Stops the test on a wrong size, as the loop below indexes up to the expected count.
        ASSERT_EQ(shown.arguments.size(), c.shown);
        EXPECT_EQ(shown.arguments_left_out, c.left_out);
        for (std::size_t i = 0; i < c.shown; ++i)
            EXPECT_EQ(shown.arguments[i], r.host.arguments[i]);
    }
    Rig r;
    const std::string long_value(300, 'v');
    // A label one character over the limit and a value 100 over it; both come out as 200
    // characters and an ellipsis, while the short key stays as it is.
    r.host.arguments = {{"text", std::string(201, 'l'), long_value}};
    r.call("apply_adjustment");
    r.drain();
    ASSERT_TRUE(r.view.shown);
    ASSERT_EQ(r.view.shown->arguments.size(), 1u);
    EXPECT_EQ(r.view.shown->arguments[0].key, "text");
    EXPECT_EQ(r.view.shown->arguments[0].label, std::string(200, 'l') + "\u2026");
    EXPECT_EQ(r.view.shown->arguments[0].value, std::string(200, 'v') + "\u2026");
}

}  // namespace
