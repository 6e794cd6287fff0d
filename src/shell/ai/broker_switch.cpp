/*
 * Builds the start and stop functions that tie a broker to the session, both sharing one Running
 * holder. While the broker runs, its wake-ups post drain to the main thread, which empties the
 * event queue and passes connections to the session and tool calls to the sink. Stop hands over
 * the remaining calls before it shuts the broker down.
 */
#include "shell/ai/broker_switch.h"

#include <variant>

#include "shell/log.h"

namespace shell::ai {

namespace {
struct Running {
    std::shared_ptr<ai_connect::Broker> broker;
};
}  // namespace

SessionSwitch broker_switch(ai_connect::AiConnectAppInfo app, PostToMain post,
                            std::function<std::shared_ptr<Session>()> session, CallSink calls) {
    auto running = std::make_shared<Running>();
    // The broker is given a callback that contains drain; a strong pointer in it could close a
    // ring of ownership from Running through the broker back to Running.
    std::weak_ptr<Running> weak = running;
    auto drain = [weak, session, calls] {
        auto r = weak.lock();
        if (!r || !r->broker) return;
        auto s = session();
        // One pass may take the events of several wake-ups; a drain posted for them later finds
        // the queue empty and ends.
        while (auto e = r->broker->events().try_receive()) {
            if (auto* c = std::get_if<ai_connect::Connected>(&*e)) {
                if (s) s->client_connected(c->client_id, c->client_name);
            } else if (auto* d = std::get_if<ai_connect::Disconnected>(&*e)) {
                if (s) s->client_disconnected(d->client_id);
            } else if (auto* call = std::get_if<ai_connect::ToolCallRequest>(&*e)) {
                if (calls) calls(std::move(*call));
            } else if (auto* n = std::get_if<ai_connect::Notice>(&*e)) {
                shell::log_info("shell::ai", n->text);
            }
        }
    };
    SessionSwitch sw;
    sw.start = [running, app, post, drain]() -> bool {
        auto config = ai_connect::broker_config_for(app, [post, drain] { post(drain); });
        if (!config.ok()) {
            shell::log_warn("shell::ai", "AI Connect could not start: " + config.error());
            return false;
        }
        auto broker = ai_connect::Broker::start(std::move(config).value());
        if (!broker.ok()) {
            shell::log_warn("shell::ai", "AI Connect could not start: " + broker.error());
            return false;
        }
        running->broker = std::move(broker).value();
        return true;
    };
    sw.stop = [running, calls] {
        if (running->broker) {
            // Calls already on their way reach the sink, which answers them as turned off,
            // before the connections go; the rest of the events no longer matter.
            while (auto e = running->broker->events().try_receive())
                if (auto* call = std::get_if<ai_connect::ToolCallRequest>(&*e))
                    if (calls) calls(std::move(*call));
            running->broker->shutdown();
        }
        // From here on a drain that was already posted finds no broker and returns, and start can
        // put a new one in place.
        running->broker.reset();
    };
    return sw;
}

}  // namespace shell::ai
