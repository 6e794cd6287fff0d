/*
 * Trace lines from several threads go to one file, which is opened on first use and stays open. A
 * mutex shared by all callers keeps each line whole, and the thread's hash decides how it is
 * labelled.
 */
#include "corvel_app/editor/tasks/preview_trace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace corvel_app::editor::tasks {
namespace {

std::FILE* trace_file() {
    // The environment is read once, so setting the variable later has no effect; mode "w" empties
    // an existing file.
    static std::FILE* f = [] {
        const char* path = std::getenv("LUMARA_PREVIEW_TRACE");
        return path && *path ? std::fopen(path, "w") : nullptr;
    }();
    return f;
}

std::atomic<std::size_t>& ui_thread() {
    static std::atomic<std::size_t> id{0};
    return id;
}

std::size_t this_thread_hash() {
    return std::hash<std::thread::id>{}(std::this_thread::get_id());
}

}  // namespace

bool PreviewTrace::on() {
    static const bool wanted = trace_file() != nullptr;
    return wanted;
}

void PreviewTrace::set_ui_thread() {
    ui_thread().store(this_thread_hash());
}

void PreviewTrace::note(std::uint64_t request, Clock::time_point made, const char* phase,
                        Clock::time_point began) {
    std::FILE* f = trace_file();
    if (!f) return;
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    // Taken before the lock, so waiting for another thread's line is not counted in the phase.
    const Clock::time_point now = Clock::now();
    const std::size_t thread = this_thread_hash();
    static std::mutex lock;
    const std::lock_guard<std::mutex> hold(lock);
    // The remainder only shortens the hash: 25000 prints as 4986, and two threads can share a
    // number.
    if (thread == ui_thread().load())
        std::fprintf(f, "%llu %s %.3f %.3f ui\n", static_cast<unsigned long long>(request), phase,
                     ms(began - made), ms(now - began));
    else
        std::fprintf(f, "%llu %s %.3f %.3f %zu\n", static_cast<unsigned long long>(request), phase,
                     ms(began - made), ms(now - began), thread % 10007);
    std::fflush(f);
}

}  // namespace corvel_app::editor::tasks
