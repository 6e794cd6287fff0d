#pragma once
// The application's recently used colours: six slots, newest first. Where they live is the
// installer's business (the start routine keeps them in the shell preferences); every read goes
// through its load and every change through its store.
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "ui/core/color_value.h"

namespace ui {

using RecentColorSlots = std::array<std::optional<Rgb>, 6>;

struct RecentColorsStore {
    std::function<RecentColorSlots()> load;
    std::function<void(const RecentColorSlots&)> store;
};

// Installs (or, with none, removes) the application-wide store.
void install_recent_colors(std::optional<RecentColorsStore> store);

// The present slots in order; a gap does not end the list. Empty without a store.
std::vector<Rgb> recent_colors();
// Moves or adds `c` to the front; nothing without a store.
void push_recent_color(Rgb c);

// The slots after a push: `c` first, then the others in order without gaps or a second `c`.
RecentColorSlots pushed_recent_slots(const RecentColorSlots& slots, Rgb c);

}  // namespace ui
