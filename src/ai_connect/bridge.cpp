#include "ai_connect/bridge.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <deque>
#include <list>
#include <map>
#include <thread>

#include "ai_connect/bridge_client.h"

namespace ai_connect {

namespace fs = std::filesystem;
using common::Json;
using Clock = std::chrono::steady_clock;
using corvel_app::ai::ToolErrorCode;

namespace {

constexpr std::size_t max_line_bytes = 16777216;
// Forwarded calls wait one behind the other; an assistant that floods us gets refusals rather
// than a thread each.
constexpr std::size_t max_calls_in_flight = 64;
// Arguments nest at most this deep in an MCP message, so they still fit a pipe frame.
constexpr std::size_t mcp_depth = 128;

constexpr const char* newest_protocol = "2026-07-28";
constexpr const char* known_protocols[] = {"2024-11-05", "2025-03-26", "2025-06-18", "2025-11-25",
                                           "2026-07-28"};

std::string instructions(const AiConnectAppInfo& app) {
    return "Tools that work in " + app.display_name +
           ", which must be running with AI Connect turned on. " +
           "The user approves every change in " + app.display_name +
           ", and every change can be undone there. The tools work on the picture the user is "
           "looking at.";
}

Json server_info(const McpBridge& b, const std::string& version) {
    Json r = Json::object();
    r["protocolVersion"] = version;
    r["capabilities"] = Json::object();
    r["capabilities"]["tools"] = Json::object();
    Json info = Json::object();
    info["name"] = b.app_info.server_name;
    info["title"] = b.app_info.display_name;
    info["version"] = b.app_info.version;
    r["serverInfo"] = std::move(info);
    r["instructions"] = instructions(b.app_info);
    return r;
}

Json tool_list(const McpBridge& b) {
    Json tools = Json::array();
    for (const auto& t : b.tools) {
        Json e = Json::object();
        e["name"] = std::string(t.name);
        e["title"] = std::string(t.title);
        e["description"] = std::string(t.description);
        e["inputSchema"] = t.schema();
        Json ann = Json::object();
        ann["title"] = std::string(t.title);
        ann["readOnlyHint"] = t.kind == corvel_app::ai::AiToolKind::ReadOnly;
        e["annotations"] = std::move(ann);
        tools.push_back(std::move(e));
    }
    Json r = Json::object();
    r["tools"] = std::move(tools);
    return r;
}

Json tool_result_to_mcp(ToolResult outcome) {
    Json r = Json::object();
    Json content = Json::array();
    auto text_item = [](std::string text) {
        Json item = Json::object();
        item["type"] = "text";
        item["text"] = std::move(text);
        return item;
    };
    if (auto* out = std::get_if<ToolOutput>(&outcome)) {
        content.push_back(text_item(std::move(out->text)));
        if (out->image) {
            Json img = Json::object();
            img["type"] = "image";
            img["data"] = std::move(out->image->data);
            img["mimeType"] = std::move(out->image->mime);
            content.push_back(std::move(img));
        }
        r["content"] = std::move(content);
        // MCP carries structured content only as an object; other data stays with the text.
        if (out->data && out->data->is_object()) r["structuredContent"] = std::move(*out->data);
        r["isError"] = false;
    } else {
        content.push_back(text_item(std::move(std::get<ToolError>(outcome).message)));
        r["content"] = std::move(content);
        r["isError"] = true;
    }
    return r;
}

class Server {
  public:
    Server(std::shared_ptr<McpBridge> bridge, int in, int out)
        : b_(std::move(bridge)), in_(in), out_(out) {}

    int run();

  private:
    struct Finished {
        std::uint64_t job;
        ToolResult result;
    };
    struct Pending {
        Json rpc_id;
        std::shared_ptr<CallToken> token;
    };
    struct Job {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void handle_line(std::string_view line);
    void handle_request(const Json& id, const std::string& method, const Json& params);
    void respond(const Json& id, Json result);
    void respond_error(const Json& id, int code, const std::string& message);
    void write_line(const std::string& text);
    void start_call(const Json& id, const std::string& tool, Json args);
    void collect_finished();
    void expire_due();
    void reap_jobs(bool all);
    int next_timeout_ms() const;

    std::shared_ptr<McpBridge> b_;
    int in_, out_;
    int wake_fd_ = -1;
    bool out_broken_ = false;
    bool init_answered_ = false;
    bool initialized_ = false;
    std::string client_name_ = "AI";

    std::mutex finished_mutex_;
    std::deque<Finished> finished_;
    std::map<std::uint64_t, Pending> pending_;
    std::list<Job> jobs_;
    std::uint64_t next_job_ = 1;
};

void Server::write_line(const std::string& text) {
    if (out_broken_) return;
    std::string line = text + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
        ssize_t w = ::write(out_, line.data() + done, line.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            out_broken_ = true;
            return;
        }
        done += static_cast<std::size_t>(w);
    }
}

void Server::respond(const Json& id, Json result) {
    Json m = Json::object();
    m["jsonrpc"] = "2.0";
    m["id"] = id;
    m["result"] = std::move(result);
    write_line(common::write_json(m, common::JsonWriter::Layout::compact));
}

void Server::respond_error(const Json& id, int code, const std::string& message) {
    Json m = Json::object();
    m["jsonrpc"] = "2.0";
    m["id"] = id;
    m["error"] = Json::object();
    m["error"]["code"] = code;
    m["error"]["message"] = message;
    write_line(common::write_json(m, common::JsonWriter::Layout::compact));
}

void Server::handle_line(std::string_view line) {
    common::JsonReadOptions opts;
    opts.max_depth = mcp_depth;
    auto parsed = common::parse_json_strict(line, opts);
    if (!parsed.ok()) return respond_error(nullptr, -32700, "Parse error: " + parsed.error());
    const Json& m = parsed.value();
    if (!m.is_object())
        return respond_error(nullptr, -32600, "Invalid Request: a message is a JSON object");
    auto idit = m.find("id");
    bool has_id = idit != m.end();
    Json id = has_id ? *idit : Json(nullptr);
    if (has_id && !id.is_string() && !id.is_number_integer())
        return respond_error(nullptr, -32600, "Invalid Request: the id is a string or an integer");
    auto jr = m.find("jsonrpc");
    if (jr == m.end() || *jr != "2.0") {
        if (has_id) respond_error(id, -32600, "Invalid Request: jsonrpc must be \"2.0\"");
        return;
    }
    auto mit = m.find("method");
    if (mit == m.end()) return;  // a response to us; we send no requests
    if (!mit->is_string()) {
        if (has_id) respond_error(id, -32600, "Invalid Request: the method is a string");
        return;
    }
    std::string method = mit->get<std::string>();
    Json params = m.contains("params") ? m["params"] : Json(nullptr);
    if (!has_id) {
        // Notifications: the initialised one completes the start; the rest need nothing.
        if (method == "notifications/initialized" && init_answered_) initialized_ = true;
        return;
    }
    handle_request(id, method, params);
}

void Server::handle_request(const Json& id, const std::string& method, const Json& params) {
    if (method == "ping") return respond(id, Json::object());
    if (method == "initialize") {
        if (init_answered_)
            return respond_error(id, -32600, "Invalid Request: already initialized");
        if (!params.is_object() || !params.contains("protocolVersion") ||
            !params["protocolVersion"].is_string())
            return respond_error(id, -32602, "Invalid params: protocolVersion is required");
        std::string asked = params["protocolVersion"].get<std::string>();
        std::string version = newest_protocol;
        for (const char* v : known_protocols)
            if (asked == v) version = v;
        if (auto ci = params.find("clientInfo"); ci != params.end() && ci->is_object()) {
            auto title = ci->find("title");
            auto name = ci->find("name");
            if (title != ci->end() && title->is_string())
                client_name_ = title->get<std::string>();
            else if (name != ci->end() && name->is_string())
                client_name_ = name->get<std::string>();
        }
        init_answered_ = true;
        return respond(id, server_info(*b_, version));
    }
    if (!init_answered_)
        return respond_error(id, -32600, "Invalid Request: the server is not initialized yet");
    if (method == "tools/list") return respond(id, tool_list(*b_));
    if (method == "tools/call") {
        if (!params.is_object() || !params.contains("name") || !params["name"].is_string())
            return respond_error(id, -32602, "Invalid params: the tool name is required");
        Json args = Json::object();
        if (auto a = params.find("arguments"); a != params.end() && !a->is_null()) {
            if (!a->is_object())
                return respond_error(id, -32602, "Invalid params: arguments must be an object");
            args = *a;
        }
        std::string name = params["name"].get<std::string>();
        const corvel_app::ai::AiToolSpec* found = nullptr;
        for (const auto& t : b_->tools)
            if (t.name == name) found = &t;
        if (!found)
            return respond(id, tool_result_to_mcp(ToolError{ToolErrorCode::UnknownTool,
                                                            "There is no tool of that name."}));
        return start_call(id, std::string(found->name), std::move(args));
    }
    respond_error(id, -32601, "Method not found: " + method);
}

void Server::start_call(const Json& id, const std::string& tool, Json args) {
    if (jobs_.size() >= max_calls_in_flight)
        return respond(id, tool_result_to_mcp(ToolError{
                               ToolErrorCode::RateLimited,
                               "Too many requests in a short time. Wait a moment and try again."}));
    auto token = std::make_shared<CallToken>();
    token->id = next_job_++;
    token->deadline = Clock::now() + b_->options.call_timeout;
    std::uint64_t job = token->id;
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto bridge = b_;
    std::string client = client_name_;
    int wake = wake_fd_;
    auto post = [this, job, wake](ToolResult r) {
        {
            std::lock_guard lock(finished_mutex_);
            finished_.push_back(Finished{job, std::move(r)});
        }
        std::uint64_t one = 1;
        (void)!::write(wake, &one, sizeof one);
    };
    try {
        std::thread t([bridge, client, tool, args = std::move(args), token, done, post] {
            ToolResult r =
                ToolError{ToolErrorCode::Failed, "The request failed inside the bridge."};
            try {
                r = forward_tool_call(*bridge, client, tool, args, *token);
            } catch (...) {
            }
            post(std::move(r));
            done->store(true);
        });
        jobs_.push_back(Job{std::move(t), done});
        pending_[job] = Pending{id, token};
    } catch (const std::system_error&) {
        respond(id, tool_result_to_mcp(
                        ToolError{ToolErrorCode::Failed, "The request failed inside the bridge."}));
    }
}

void Server::collect_finished() {
    std::uint64_t n;
    (void)!::read(wake_fd_, &n, sizeof n);
    std::deque<Finished> got;
    {
        std::lock_guard lock(finished_mutex_);
        got.swap(finished_);
    }
    for (auto& f : got) {
        auto it = pending_.find(f.job);
        if (it == pending_.end()) continue;  // already answered as expired
        respond(it->second.rpc_id, tool_result_to_mcp(std::move(f.result)));
        pending_.erase(it);
    }
}

void Server::expire_due() {
    auto now = Clock::now();
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.token->deadline <= now) {
            b_->hang_up(*it->second.token);
            respond(it->second.rpc_id,
                    tool_result_to_mcp(ToolError{
                        ToolErrorCode::Expired,
                        "The app did not answer in time. Ask the user to check the app."}));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

void Server::reap_jobs(bool all) {
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (all || it->done->load()) {
            it->thread.join();
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
}

int Server::next_timeout_ms() const {
    if (pending_.empty()) return -1;
    auto next = Clock::time_point::max();
    for (const auto& [_, p] : pending_) next = std::min(next, p.token->deadline);
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count() + 1;
    return static_cast<int>(std::clamp<long long>(ms, 0, 60000));
}

int Server::run() {
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) return 1;
    std::string buf;
    bool discarding = false;  // inside a line over the limit
    bool input_open = true;
    char chunk[65536];
    while (input_open || !jobs_.empty()) {
        pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {in_, POLLIN, 0}};
        int n = ::poll(fds, input_open && !out_broken_ ? 2 : 1, next_timeout_ms());
        if (n < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) collect_finished();
        expire_due();
        reap_jobs(false);
        if (out_broken_) input_open = false;
        if (!input_open || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t r = ::read(in_, chunk, sizeof chunk);
        if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (r <= 0) {
            input_open = false;
            continue;
        }
        std::size_t start = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(r); ++i) {
            if (chunk[i] != '\n') continue;
            if (discarding) {
                discarding = false;
            } else {
                buf.append(chunk + start, i - start);
                if (!buf.empty() && buf.back() == '\r') buf.pop_back();
                if (!buf.empty()) handle_line(buf);
            }
            buf.clear();
            start = i + 1;
        }
        if (!discarding) buf.append(chunk + start, static_cast<std::size_t>(r) - start);
        if (buf.size() > max_line_bytes) {
            buf.clear();
            buf.shrink_to_fit();
            discarding = true;
            respond_error(nullptr, -32700, "Parse error: a message is longer than 16777216 bytes");
        }
    }
    // Every job has returned; answer what is left and end.
    collect_finished();
    reap_jobs(true);
    ::close(wake_fd_);
    return initialized_ ? 0 : 1;
}

}  // namespace

int mcp_bridge_main(const AiConnectAppInfo& app, const BridgeOptions& options) {
    // The assistant may go away mid-answer; a write error is handled, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    auto endpoint = ai_connect_pipe_name(app.identity);
    if (!endpoint) return 1;
    auto identity = build_program_identity();
    if (!identity.ok()) return 1;
    auto bridge = std::make_shared<McpBridge>();
    bridge->app_info = app;
    bridge->endpoint = *endpoint;
    bridge->identity = identity.value();
    bridge->tools = corvel_app::ai::ai_tool_table();
    bridge->options = options;
    if (bridge->options.editor_executable.empty()) {
        std::error_code ec;
        bridge->options.editor_executable = fs::read_symlink("/proc/self/exe", ec);
        if (ec) return 1;
    }
    Server server(bridge, options.input_fd, options.output_fd);
    return server.run();
}

}  // namespace ai_connect
