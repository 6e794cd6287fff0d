#pragma once
// A child process with its standard streams on pipes, for driving the bridge as an assistant
// does.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"

extern char** environ;

namespace test_ai {

struct Child {
    pid_t pid = -1;
    int in = -1, out = -1, err = -1;
    std::string out_buf, err_buf;

    static Child spawn(const std::vector<std::string>& args) {
        // A child that has already ended must not take the test down with it: writing to its
        // closed input is an error to report, as it is for any assistant.
        static const bool sigpipe_ignored = [] {
            ::signal(SIGPIPE, SIG_IGN);
            return true;
        }();
        (void)sigpipe_ignored;
        Child c;
        int pin[2], pout[2], perr[2];
        if (::pipe2(pin, O_CLOEXEC) || ::pipe2(pout, O_CLOEXEC) || ::pipe2(perr, O_CLOEXEC))
            return c;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, pin[0], 0);
        posix_spawn_file_actions_adddup2(&fa, pout[1], 1);
        posix_spawn_file_actions_adddup2(&fa, perr[1], 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (::posix_spawn(&c.pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) c.pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(pin[0]);
        ::close(pout[1]);
        ::close(perr[1]);
        c.in = pin[1];
        c.out = pout[0];
        c.err = perr[0];
        return c;
    }
    Child() = default;
    Child(Child&& o) noexcept { *this = std::move(o); }
    Child& operator=(Child&& o) noexcept {
        std::swap(pid, o.pid);
        std::swap(in, o.in);
        std::swap(out, o.out);
        std::swap(err, o.err);
        std::swap(out_buf, o.out_buf);
        std::swap(err_buf, o.err_buf);
        return *this;
    }
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            int st;
            ::waitpid(pid, &st, 0);
        }
        for (int fd : {in, out, err})
            if (fd >= 0) ::close(fd);
    }
    // False when the child's input is closed or gone.
    bool send(const std::string& line) { return send_bytes(line + "\n"); }
    bool send_bytes(const std::string& bytes) {
        std::size_t done = 0;
        while (in >= 0 && done < bytes.size()) {
            ssize_t w = ::write(in, bytes.data() + done, bytes.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += static_cast<std::size_t>(w);
        }
        return in >= 0;
    }
    void close_in() {
        if (in >= 0) ::close(in);
        in = -1;
    }
    // As an assistant that stopped reading: the child's output has no reader any more.
    void close_out() {
        if (out >= 0) ::close(out);
        out = -1;
    }
    // The next line of standard output, parsed, or none after `timeout_ms`.
    std::optional<common::Json> read_message(int timeout_ms = 10000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            auto nl = out_buf.find('\n');
            if (nl != std::string::npos) {
                std::string line = out_buf.substr(0, nl);
                out_buf.erase(0, nl + 1);
                auto j = common::parse_json_strict(line);
                if (!j.ok()) return common::Json("unparsable: " + line);
                return j.value();
            }
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                               until - std::chrono::steady_clock::now())
                               .count());
            if (left <= 0) return std::nullopt;
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) return std::nullopt;
            char buf[65536];
            ssize_t n = ::read(out, buf, sizeof buf);
            if (n <= 0) return std::nullopt;
            out_buf.append(buf, static_cast<std::size_t>(n));
        }
    }
    // The exit status after the process ends (-1 when it was killed or timed out).
    int wait(int timeout_ms = 10000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        int st = 0;
        for (;;) {
            drain_err();
            pid_t r = ::waitpid(pid, &st, WNOHANG);
            if (r == pid) break;
            if (std::chrono::steady_clock::now() > until) return -1;
            ::usleep(10000);
        }
        pid = -1;
        drain_err();
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    void drain_err() {
        ::fcntl(err, F_SETFL, O_NONBLOCK);
        char buf[4096];
        ssize_t n;
        while ((n = ::read(err, buf, sizeof buf)) > 0)
            err_buf.append(buf, static_cast<std::size_t>(n));
    }
    std::string rest_of_output() {
        ::fcntl(out, F_SETFL, O_NONBLOCK);
        char buf[4096];
        ssize_t n;
        while ((n = ::read(out, buf, sizeof buf)) > 0)
            out_buf.append(buf, static_cast<std::size_t>(n));
        return out_buf;
    }
};

}  // namespace test_ai
