#pragma once
// An unbounded multi-producer channel. Senders are counted: when the last one is gone the
// receiver learns that nothing more will come; when the receiver is gone a send fails.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace shell {

template <class T>
class Channel {
    struct State {
        // Guards everything below; a channel carries few, small messages, so one lock is enough.
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<T> queue;
        int senders = 0;
        bool receiver_alive = true;
        // Called after every successful send (outside the lock), to wake an event loop.
        std::function<void()> on_send;
    };

  public:
    class Sender {
      public:
        Sender() = default;
        explicit Sender(std::shared_ptr<State> s) : s_(std::move(s)) { attach(); }
        Sender(const Sender& o) : s_(o.s_) { attach(); }
        Sender(Sender&& o) noexcept : s_(std::move(o.s_)) {}
        Sender& operator=(Sender o) noexcept {
            std::swap(s_, o.s_);
            return *this;
        }
        ~Sender() { reset(); }

        // False when the receiver is gone (or this sender is empty).
        bool send(T value) {
            if (!s_) return false;
            std::function<void()> wake;
            {
                std::lock_guard lock(s_->mutex);
                if (!s_->receiver_alive) return false;
                s_->queue.push_back(std::move(value));
                wake = s_->on_send;
            }
            s_->ready.notify_one();
            if (wake) wake();
            return true;
        }
        bool receiver_alive() const {
            if (!s_) return false;
            std::lock_guard lock(s_->mutex);
            return s_->receiver_alive;
        }
        void reset() {
            if (!s_) return;
            std::function<void()> wake;
            {
                std::lock_guard lock(s_->mutex);
                if (--s_->senders == 0) wake = s_->on_send;
            }
            s_->ready.notify_all();
            if (wake) wake();
            s_.reset();
        }

      private:
        void attach() {
            if (!s_) return;
            std::lock_guard lock(s_->mutex);
            ++s_->senders;
        }
        std::shared_ptr<State> s_;
    };

    class Receiver {
      public:
        Receiver() = default;
        explicit Receiver(std::shared_ptr<State> s) : s_(std::move(s)) {}
        Receiver(Receiver&&) noexcept = default;
        Receiver& operator=(Receiver&& o) noexcept {
            close();
            s_ = std::move(o.s_);
            return *this;
        }
        ~Receiver() { close(); }

        // The next message, waiting for it; none once every sender is gone and the queue is empty.
        std::optional<T> recv() {
            std::unique_lock lock(s_->mutex);
            s_->ready.wait(lock, [&] { return !s_->queue.empty() || s_->senders == 0; });
            return pop_locked();
        }
        std::optional<T> recv_for(std::chrono::milliseconds timeout) {
            std::unique_lock lock(s_->mutex);
            s_->ready.wait_for(lock, timeout,
                               [&] { return !s_->queue.empty() || s_->senders == 0; });
            return pop_locked();
        }
        std::optional<T> try_recv() {
            std::lock_guard lock(s_->mutex);
            return pop_locked();
        }
        // True when no sender is left and nothing is queued: the channel is finished.
        bool finished() const {
            std::lock_guard lock(s_->mutex);
            return s_->senders == 0 && s_->queue.empty();
        }
        void set_on_send(std::function<void()> wake) {
            std::lock_guard lock(s_->mutex);
            s_->on_send = std::move(wake);
        }
        void close() {
            if (!s_) return;
            std::lock_guard lock(s_->mutex);
            s_->receiver_alive = false;
            s_->queue.clear();
            s_->on_send = nullptr;
        }
        explicit operator bool() const { return s_ != nullptr; }

      private:
        std::optional<T> pop_locked() {
            if (s_->queue.empty()) return std::nullopt;
            T v = std::move(s_->queue.front());
            s_->queue.pop_front();
            return v;
        }
        std::shared_ptr<State> s_;
    };

    static std::pair<Sender, Receiver> make() {
        auto s = std::make_shared<State>();
        return {Sender(s), Receiver(s)};
    }
};

}  // namespace shell
