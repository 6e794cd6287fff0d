/*
 * Keeps one process-wide store and routes reads and pushes through its callbacks; no colours are
 * cached here, so each read calls `load` again.
 */
#include "ui/core/recent_colors.h"

namespace ui {
namespace {
std::optional<RecentColorsStore>& installed() {
    static std::optional<RecentColorsStore> s;
    return s;
}
}  // namespace

void install_recent_colors(std::optional<RecentColorsStore> store) {
    installed() = std::move(store);
}

std::vector<Rgb> recent_colors() {
    std::vector<Rgb> out;
    auto& s = installed();
    if (!s || !s->load) return out;
    for (const auto& slot : s->load())
        if (slot) out.push_back(*slot);
    return out;
}

void push_recent_color(Rgb c) {
    auto& s = installed();
    if (!s || !s->load || !s->store) return;
    // A push rewrites the whole list: load, reorder, store.
    s->store(pushed_recent_slots(s->load(), c));
}

RecentColorSlots pushed_recent_slots(const RecentColorSlots& slots, Rgb c) {
    RecentColorSlots out{};
    out[0] = c;
    std::size_t next = 1;
    for (const auto& slot : slots) {
        // With six other colours present, the last one falls off here. Pushing B onto A, B, C
        // gives B, A, C.
        if (next == out.size()) break;
        if (!slot || *slot == c) continue;
        out[next++] = *slot;
    }
    return out;
}

}  // namespace ui
