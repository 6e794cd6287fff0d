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
#include <vector>

#include "ai_connect/bridge_client.h"
#include "ai_connect/mcp_server.h"

namespace ai_connect {

namespace fs = std::filesystem;
using common::Json;
using Clock = std::chrono::steady_clock;
using ai_connect::tools::ToolErrorCode;

namespace {

// Forwarded calls wait one behind the other; an assistant that floods us gets refusals rather
// than a thread each.
constexpr std::size_t max_calls_in_flight = 64;

class Server {
  public:
    Server(std::shared_ptr<McpBridge> bridge, int in, int out)
        : b_(std::move(bridge)),
          in_(in),
          out_(out),
          mcp_(b_->app_info, b_->tools, mcp_max_line_bytes) {}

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

    void write(const std::string& lines);
    void start_call(ForwardCall call);
    void collect_finished();
    void expire_due();
    void reap_jobs(bool all);
    void abandon_calls();
    int next_timeout_ms() const;

    std::shared_ptr<McpBridge> b_;
    int in_, out_;
    int wake_fd_ = -1;
    bool out_broken_ = false;
    McpServer mcp_;

    std::mutex finished_mutex_;  // guards finished_, filled by the call threads
    std::deque<Finished> finished_;
    std::map<std::uint64_t, Pending> pending_;
    std::list<Job> jobs_;
    std::uint64_t next_job_ = 1;
};

void Server::write(const std::string& lines) {
    std::size_t done = 0;
    while (!out_broken_ && done < lines.size()) {
        ssize_t w = ::write(out_, lines.data() + done, lines.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            out_broken_ = true;
            return;
        }
        done += static_cast<std::size_t>(w);
    }
}

void Server::start_call(ForwardCall call) {
    if (jobs_.size() >= max_calls_in_flight)
        return write(mcp_result_line(
            call.rpc_id, tool_result_to_mcp(ToolError{
                             ToolErrorCode::RateLimited,
                             "Too many requests in a short time. Wait a moment and try again."})));
    auto token = std::make_shared<CallToken>();
    token->id = next_job_++;
    token->deadline = Clock::now() + b_->options.call_timeout;
    std::uint64_t job = token->id;
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto bridge = b_;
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
        std::thread t([bridge, client = std::move(call.client_name), tool = std::move(call.tool),
                       args = std::move(call.args), token, done, post] {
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
        pending_[job] = Pending{call.rpc_id, token};
    } catch (const std::system_error&) {
        write(mcp_result_line(
            call.rpc_id, tool_result_to_mcp(ToolError{ToolErrorCode::Failed,
                                                      "The request failed inside the bridge."})));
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
        write(mcp_result_line(it->second.rpc_id, tool_result_to_mcp(std::move(f.result))));
        pending_.erase(it);
    }
}

void Server::expire_due() {
    auto now = Clock::now();
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.token->deadline <= now) {
            b_->hang_up(*it->second.token);
            write(mcp_result_line(
                it->second.rpc_id,
                tool_result_to_mcp(
                    ToolError{ToolErrorCode::Expired,
                              "The app did not answer in time. Ask the user to check the app."})));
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

// Nobody is left to read an answer: calls not yet sent are never sent, and the one on the
// socket is cut (the editor copes with a client that vanished). Every job then ends within
// moments, whatever it was waiting for.
void Server::abandon_calls() {
    for (auto& [_, p] : pending_) p.token->cancelled.store(true);
    pending_.clear();
    b_->abandon_all();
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
    std::vector<char> chunk(65536);
    std::string out;
    std::vector<ForwardCall> calls;
    // Ends when standard input ends or fails, or when standard output breaks: either way the
    // assistant is gone.
    while (!out_broken_) {
        // Standard output is watched too: a reader that went away shows as an error there, so
        // the bridge ends even while it has nothing to write.
        pollfd fds[3] = {{wake_fd_, POLLIN, 0}, {in_, POLLIN, 0}, {out_, 0, 0}};
        int n = ::poll(fds, 3, next_timeout_ms());
        if (n < 0 && errno != EINTR) break;
        if (n < 0) continue;
        if (fds[2].revents & (POLLERR | POLLHUP | POLLNVAL)) out_broken_ = true;
        if (fds[0].revents & POLLIN) collect_finished();
        expire_due();
        reap_jobs(false);
        if (out_broken_) break;
        if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
        ssize_t r = ::read(in_, chunk.data(), chunk.size());
        if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (r <= 0) break;
        out.clear();
        calls.clear();
        mcp_.feed(std::string_view(chunk.data(), static_cast<std::size_t>(r)), out, calls);
        write(out);
        for (auto& c : calls) {
            if (out_broken_) break;
            start_call(std::move(c));
        }
    }
    abandon_calls();
    reap_jobs(true);
    ::close(wake_fd_);
    return mcp_.initialized() ? 0 : 1;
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
    bridge->tools = ai_connect::tools::ai_tool_table();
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
