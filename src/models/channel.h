#pragma once
// A bounded channel with counted senders and receivers: a receive waits until a value arrives
// or every sender is gone; a send to a full or receiver-less channel can be refused at once.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace models {

template <class T>
class Channel {
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        std::deque<T> queue;
        std::size_t capacity;
        std::size_t senders = 0;
        std::size_t receivers = 0;
    };

  public:
    class Sender;
    class Receiver;

    // A channel holding at most `capacity` values, with one sender and one receiver.
    static std::pair<Sender, Receiver> make(std::size_t capacity) {
        auto s = std::make_shared<State>();
        s->capacity = capacity;
        return {Sender(s), Receiver(s)};
    }

    class Sender {
      public:
        Sender() = default;
        Sender(const Sender& o) : Sender(o.s_) {}
        Sender(Sender&& o) noexcept : s_(std::move(o.s_)) {}
        Sender& operator=(Sender o) {
            release();
            s_ = std::move(o.s_);
            return *this;
        }
        ~Sender() { release(); }

        // Offers a value without waiting; false when the channel is full or nobody receives.
        bool try_send(T v) {
            if (!s_) return false;
            {
                std::lock_guard g(s_->lock);
                if (s_->receivers == 0 || s_->queue.size() >= s_->capacity) return false;
                s_->queue.push_back(std::move(v));
            }
            s_->changed.notify_one();
            return true;
        }
        // Waits while the channel is full; false when nobody receives.
        bool send(T v) {
            if (!s_) return false;
            std::unique_lock g(s_->lock);
            s_->changed.wait(g,
                             [&] { return s_->receivers == 0 || s_->queue.size() < s_->capacity; });
            if (s_->receivers == 0) return false;
            s_->queue.push_back(std::move(v));
            g.unlock();
            s_->changed.notify_all();
            return true;
        }
        explicit operator bool() const { return s_ != nullptr; }

      private:
        friend class Channel;
        explicit Sender(std::shared_ptr<State> s) : s_(std::move(s)) {
            if (s_) {
                std::lock_guard g(s_->lock);
                ++s_->senders;
            }
        }
        void release() {
            if (!s_) return;
            {
                std::lock_guard g(s_->lock);
                --s_->senders;
            }
            s_->changed.notify_all();
            s_.reset();
        }
        std::shared_ptr<State> s_;
    };

    class Receiver {
      public:
        Receiver() = default;
        Receiver(const Receiver& o) : Receiver(o.s_) {}
        Receiver(Receiver&& o) noexcept : s_(std::move(o.s_)) {}
        Receiver& operator=(Receiver o) {
            release();
            s_ = std::move(o.s_);
            return *this;
        }
        ~Receiver() { release(); }

        // Waits for a value; none once the channel is empty and every sender is gone.
        std::optional<T> receive() {
            if (!s_) return std::nullopt;
            std::unique_lock g(s_->lock);
            s_->changed.wait(g, [&] { return !s_->queue.empty() || s_->senders == 0; });
            return pop(g);
        }
        // As receive, giving up after `timeout`.
        std::optional<T> receive_for(std::chrono::milliseconds timeout) {
            if (!s_) return std::nullopt;
            std::unique_lock g(s_->lock);
            s_->changed.wait_for(g, timeout,
                                 [&] { return !s_->queue.empty() || s_->senders == 0; });
            return pop(g);
        }
        std::optional<T> try_receive() {
            if (!s_) return std::nullopt;
            std::unique_lock g(s_->lock);
            return pop(g);
        }
        // A sender for this channel (the store keeps one so the channel never closes).
        Sender sender() const { return Sender(s_); }
        std::size_t pending() const {
            if (!s_) return 0;
            std::lock_guard g(s_->lock);
            return s_->queue.size();
        }

      private:
        friend class Channel;
        explicit Receiver(std::shared_ptr<State> s) : s_(std::move(s)) {
            if (s_) {
                std::lock_guard g(s_->lock);
                ++s_->receivers;
            }
        }
        std::optional<T> pop(std::unique_lock<std::mutex>& g) {
            if (s_->queue.empty()) return std::nullopt;
            T v = std::move(s_->queue.front());
            s_->queue.pop_front();
            g.unlock();
            s_->changed.notify_all();
            return v;
        }
        void release() {
            if (!s_) return;
            {
                std::lock_guard g(s_->lock);
                --s_->receivers;
            }
            s_->changed.notify_all();
            s_.reset();
        }
        std::shared_ptr<State> s_;
    };
};

}  // namespace models
