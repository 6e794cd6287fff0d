#pragma once
// The UI framework as the model store sees it, faked: posted tasks wait in a line the test
// runs, toasts, redraws and questions are recorded, and windows are flags the test clears.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "models/store/store.h"

namespace test_ml {

struct Toast {
    std::string text;
    bool sticky = false;
    models::store::WindowRef window = nullptr;  // where it was asked to show
};

struct Question {
    models::store::QuestionRequest request;
    std::function<void(std::optional<std::size_t>)> answer;
};

class FakeUi {
  public:
    // The host that reaches this fake; the test adds its catalogue and folder.
    models::store::MlHost host() {
        models::store::MlHost h;
        h.post = [this](std::function<void()> task) {
            std::lock_guard g(lock_);
            tasks_.push_back(std::move(task));
            changed_.notify_all();
        };
        h.redraw_all_windows = [this] { ++redraws; };
        h.toast = [this](const models::store::WindowRef& window, std::string text, bool sticky) {
            toasts.push_back({std::move(text), sticky, window});
        };
        h.ask = [this](const models::store::WindowRef&, models::store::QuestionRequest q,
                       std::function<void(std::optional<std::size_t>)> answer) {
            questions.push_back({std::move(q), std::move(answer)});
        };
        h.pick_window = [this]() -> std::optional<models::store::WindowRef> {
            if (!window_open) return std::nullopt;
            return window();
        };
        h.user_agent = "Lumara/1.2.1 models";
        return h;
    }

    // A window that stays open while `*open` holds.
    struct Window : models::store::WindowHandle {
        std::shared_ptr<bool> open;
        bool alive() const override { return *open; }
    };
    models::store::WindowRef window(std::shared_ptr<bool> open = nullptr) {
        auto w = std::make_shared<Window>();
        w->open = open ? open : std::make_shared<bool>(true);
        return w;
    }

    // Runs the posted tasks until `done` holds (checked after each), waiting for the job
    // threads in between; false after 20 s.
    bool run_until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            std::function<void()> task;
            {
                std::unique_lock g(lock_);
                if (!changed_.wait_until(g, end, [&] { return !tasks_.empty(); })) return false;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
        return true;
    }
    // Runs what is posted now and what that posts, without waiting.
    void run_pending() {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard g(lock_);
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    std::vector<Toast> toasts;
    std::vector<Question> questions;
    int redraws = 0;
    bool window_open = true;

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace test_ml
