#include "ui/core/popover_placement.h"

#include <algorithm>

namespace ui {
namespace {

// The window clipped to the screen; a window wholly off the screen gives the screen.
PlacementRect visible_window(const PlacementRect& window, const PlacementRect& screen) {
    if (window.width <= 0 || window.height <= 0) return screen;
    const int x0 = std::max(window.x, screen.x), y0 = std::max(window.y, screen.y);
    const int x1 = std::min(window.right(), screen.right());
    const int y1 = std::min(window.bottom(), screen.bottom());
    if (x1 <= x0 || y1 <= y0) return screen;
    return {x0, y0, x1 - x0, y1 - y0};
}

// Moves [at, at + size) inside [lo, hi); when it cannot fit, its start stays at `lo`.
int keep_inside(int at, int size, int lo, int hi) {
    return std::max(std::min(at, hi - size), lo);
}

}  // namespace

PopoverPlacement place_popover(const PlacementRect& trigger, int card_width, int card_height,
                               const PlacementRect& window, const PlacementRect& screen, int gap) {
    const PlacementRect inside = visible_window(window, screen);
    const PlacementRect& across = card_width <= inside.width ? inside : screen;
    const PlacementRect& down = card_height <= inside.height ? inside : screen;

    PopoverPlacement p;
    p.x = keep_inside(trigger.x, card_width, across.x, across.right());

    const int below_at = trigger.bottom() + gap;
    const int above_at = trigger.y - gap - card_height;
    const int room_below = down.bottom() - below_at;
    const int room_above = trigger.y - gap - down.y;
    if (card_height <= room_below) {
        p.y = below_at;
    } else if (card_height <= room_above) {
        p.y = above_at;
        p.above = true;
    } else {
        // Neither side holds it whole: the roomier side, then pushed back inside, over the
        // trigger if need be, so that no edge of the card is cut off.
        p.above = room_above > room_below;
        p.y = keep_inside(p.above ? above_at : below_at, card_height, down.y, down.bottom());
    }
    return p;
}

}  // namespace ui
