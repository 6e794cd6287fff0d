#pragma once
// The program's one thread-safe queue between threads: many senders, one or more receivers,
// unbounded or holding at most `capacity` values. Senders and receivers are counted: when the
// last sender is gone a receive learns that nothing more will come; when the last receiver is
// gone a send fails and whatever was still queued is dropped.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace common {

template <class T>
class Channel {
    struct State {
        // Guards everything below; a channel carries few, small messages, so one lock is enough.
        std::mutex mutex;
        // Receivers wait for a value or the last sender; senders of a full channel for room.
        std::condition_variable changed;
        std::deque<T> queue;
        std::size_t capacity = unbounded;
        std::size_t senders = 0;
        std::size_t receivers = 0;
        // Called after every successful send and when the last sender goes (outside the lock),
        // to wake an event loop that does not wait on the channel itself.
        std::function<void()> on_send;
    };

  public:
    class Sender;
    class Receiver;

    static constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

    // One sender and one receiver of a new channel.
    static std::pair<Sender, Receiver> make(std::size_t capacity = unbounded) {
        auto s = std::make_shared<State>();
        s->capacity = capacity == 0 ? 1 : capacity;
        return {Sender(s), Receiver(s)};
    }

    class Sender {
      public:
        Sender() = default;
        Sender(const Sender& o) : Sender(o.s_) {}
        Sender(Sender&& o) noexcept : s_(std::move(o.s_)) {}
        Sender& operator=(Sender o) noexcept {
            std::swap(s_, o.s_);
            return *this;
        }
        ~Sender() { reset(); }

        // Waits while the channel is full (never when it is unbounded); false when no receiver
        // is left or this sender is empty.
        bool send(T value) {
            if (!s_) return false;
            std::function<void()> wake;
            {
                std::unique_lock lock(s_->mutex);
                s_->changed.wait(
                    lock, [&] { return s_->receivers == 0 || s_->queue.size() < s_->capacity; });
                if (s_->receivers == 0) return false;
                s_->queue.push_back(std::move(value));
                wake = s_->on_send;
            }
            s_->changed.notify_all();
            if (wake) wake();
            return true;
        }
        // As send, but refuses at once when the channel is full.
        bool try_send(T value) {
            if (!s_) return false;
            std::function<void()> wake;
            {
                std::lock_guard lock(s_->mutex);
                if (s_->receivers == 0 || s_->queue.size() >= s_->capacity) return false;
                s_->queue.push_back(std::move(value));
                wake = s_->on_send;
            }
            s_->changed.notify_all();
            if (wake) wake();
            return true;
        }
        bool receiver_alive() const {
            if (!s_) return false;
            std::lock_guard lock(s_->mutex);
            return s_->receivers > 0;
        }
        // This sender lets go; the last one to do so ends the channel for its receivers.
        void reset() {
            if (!s_) return;
            std::function<void()> wake;
            {
                std::lock_guard lock(s_->mutex);
                if (--s_->senders == 0) wake = s_->on_send;
            }
            s_->changed.notify_all();
            if (wake) wake();
            s_.reset();
        }
        explicit operator bool() const { return s_ != nullptr; }

      private:
        friend class Channel;
        explicit Sender(std::shared_ptr<State> s) : s_(std::move(s)) {
            if (!s_) return;
            std::lock_guard lock(s_->mutex);
            ++s_->senders;
        }
        std::shared_ptr<State> s_;
    };

    class Receiver {
      public:
        Receiver() = default;
        Receiver(const Receiver& o) : Receiver(o.s_) {}
        Receiver(Receiver&& o) noexcept : s_(std::move(o.s_)) {}
        Receiver& operator=(Receiver o) noexcept {
            std::swap(s_, o.s_);
            return *this;
        }
        ~Receiver() { close(); }

        // The next value, waiting for it; none once every sender is gone and the queue is empty.
        std::optional<T> receive() {
            if (!s_) return std::nullopt;
            std::unique_lock lock(s_->mutex);
            s_->changed.wait(lock, [&] { return !s_->queue.empty() || s_->senders == 0; });
            return pop(lock);
        }
        // As receive, giving up after `timeout`.
        std::optional<T> receive_for(std::chrono::milliseconds timeout) {
            if (!s_) return std::nullopt;
            std::unique_lock lock(s_->mutex);
            s_->changed.wait_for(lock, timeout,
                                 [&] { return !s_->queue.empty() || s_->senders == 0; });
            return pop(lock);
        }
        std::optional<T> try_receive() {
            if (!s_) return std::nullopt;
            std::unique_lock lock(s_->mutex);
            return pop(lock);
        }
        // True when every sender is gone, whether or not values are still queued.
        bool senders_gone() const {
            if (!s_) return true;
            std::lock_guard lock(s_->mutex);
            return s_->senders == 0;
        }
        // True when no sender is left and nothing is queued: the channel is finished.
        bool finished() const {
            if (!s_) return true;
            std::lock_guard lock(s_->mutex);
            return s_->senders == 0 && s_->queue.empty();
        }
        std::size_t pending() const {
            if (!s_) return 0;
            std::lock_guard lock(s_->mutex);
            return s_->queue.size();
        }
        void set_on_send(std::function<void()> wake) {
            if (!s_) return;
            std::lock_guard lock(s_->mutex);
            s_->on_send = std::move(wake);
        }
        // A new sender of this channel (a store keeps one so that the channel never ends).
        Sender sender() const { return Sender(s_); }
        // This receiver lets go. When it was the last, later sends fail and the queued values
        // are dropped, outside the lock, so a value whose destructor does work (a call that
        // answers "cancelled") cannot deadlock on the channel.
        void close() {
            if (!s_) return;
            std::deque<T> dropped;
            {
                std::lock_guard lock(s_->mutex);
                if (--s_->receivers == 0) {
                    dropped.swap(s_->queue);
                    s_->on_send = nullptr;
                }
            }
            s_->changed.notify_all();
            s_.reset();
        }
        explicit operator bool() const { return s_ != nullptr; }

      private:
        friend class Channel;
        explicit Receiver(std::shared_ptr<State> s) : s_(std::move(s)) {
            if (!s_) return;
            std::lock_guard lock(s_->mutex);
            ++s_->receivers;
        }
        std::optional<T> pop(std::unique_lock<std::mutex>& lock) {
            if (s_->queue.empty()) return std::nullopt;
            T v = std::move(s_->queue.front());
            s_->queue.pop_front();
            lock.unlock();
            s_->changed.notify_all();  // a sender may wait for room
            return v;
        }
        std::shared_ptr<State> s_;
    };
};

}  // namespace common
