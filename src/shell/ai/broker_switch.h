#pragma once
// The session's switch in the program: turning on starts the broker (socket and secret file),
// turning off hands the calls still on their way to the sink, then shuts it down (both
// removed). Connections reach the session on the main thread;
// tool calls are answered by whoever serves them, and until something does they are answered
// as cancelled.
#include <functional>
#include <memory>

#include "ai_connect/app_info.h"
#include "ai_connect/broker.h"
#include "shell/ai/session.h"

namespace shell::ai {

using PostToMain = std::function<void(std::function<void()>)>;
// Receives each accepted call on the main thread; none drops it, which answers it as cancelled.
using CallSink = std::function<void(ai_connect::ToolCallRequest)>;

SessionSwitch broker_switch(ai_connect::AiConnectAppInfo app, PostToMain post,
                            std::function<std::shared_ptr<Session>()> session, CallSink calls = {});

}  // namespace shell::ai
