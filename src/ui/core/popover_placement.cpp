/*
 * Places a card beside its trigger, and keeps a resized sheet in its window, by pure integer
 * arithmetic on rectangles. The bounds are chosen first, separately for each axis; then a side is
 * picked by the room left there, and the free coordinate is clamped into the bounds. The overload
 * with an area to keep clear runs the plain one first and looks for another place only when that
 * result overlaps the area. Nothing is stored between calls.
 */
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
    // The comparison includes equality, so a window that merely touches the screen's edge counts
    // as off it and the width and height returned below are at least 1.
    if (x1 <= x0 || y1 <= y0) return screen;
    return {x0, y0, x1 - x0, y1 - y0};
}

// Moves [at, at + size) inside [lo, hi); when it cannot fit, its start stays at `lo`.
int keep_inside(int at, int size, int lo, int hi) {
    // The outer max has the last word, which is why an oversized item starts at `lo`. In [0, 100),
    // size 30 at 90 moves to 70; size 120 gives min(90, -20) = -20 and then 0.
    return std::max(std::min(at, hi - size), lo);
}

}  // namespace

PopoverPlacement place_popover(const PlacementRect& trigger, int card_width, int card_height,
                               const PlacementRect& window, const PlacementRect& screen, int gap) {
    const PlacementRect inside = visible_window(window, screen);
    // Each axis picks its own bounds: a card too wide but not too tall for the window is held by
    // the screen across and still by the window down.
    const PlacementRect& across = card_width <= inside.width ? inside : screen;
    const PlacementRect& down = card_height <= inside.height ? inside : screen;

    PopoverPlacement p;
    const int below_at = trigger.bottom() + gap;
    const int above_at = trigger.y - gap - card_height;
    // Both rooms already have the gap taken off and turn negative when the trigger lies close to
    // or beyond that edge.
    const int room_below = down.bottom() - below_at;
    const int room_above = trigger.y - gap - down.y;
    const int right_at = trigger.right() + gap;
    const int left_at = trigger.x - gap - card_width;
    const bool fits_right = card_width <= across.right() - right_at;
    const bool fits_left = card_width <= trigger.x - gap - across.x;
    // With bounds 0 to 200, a trigger at y 100 of height 20, gap 4 and a card 80 high, the room
    // below is 200 - 124 = 76 and above 96, so the card goes above at y 16.
    if (card_height <= room_below || card_height <= room_above) {
        p.side = card_height <= room_below ? PopoverSide::below : PopoverSide::above;
        p.y = p.side == PopoverSide::below ? below_at : above_at;
        p.x = keep_inside(trigger.x, card_width, across.x, across.right());
    } else if (fits_right || fits_left) {
        // Too tall for either side of the trigger: beside it, level with its top as far as the
        // bounds allow.
        p.side = fits_right ? PopoverSide::right : PopoverSide::left;
        p.x = fits_right ? right_at : left_at;
        p.y = keep_inside(trigger.y, card_height, down.y, down.bottom());
    } else {
        // Equal rooms go below. The clamp may push the card over the trigger, yet `side` still
        // names the side chosen here.
        p.side = room_above > room_below ? PopoverSide::above : PopoverSide::below;
        p.y = keep_inside(p.side == PopoverSide::above ? above_at : below_at, card_height, down.y,
                          down.bottom());
        p.x = keep_inside(trigger.x, card_width, across.x, across.right());
    }
    return p;
}

PopoverPlacement place_popover(const PlacementRect& trigger, int card_width, int card_height,
                               const PlacementRect& window, const PlacementRect& screen, int gap,
                               const PlacementRect& keep_clear) {
    const PopoverPlacement usual =
        place_popover(trigger, card_width, card_height, window, screen, gap);
    // Half-open overlap test: a card that only shares an edge with the area does not cover it.
    const auto covers = [&](int x, int y) {
        return keep_clear.width > 0 && keep_clear.height > 0 && x < keep_clear.right() &&
               keep_clear.x < x + card_width && y < keep_clear.bottom() &&
               keep_clear.y < y + card_height;
    };
    if (!covers(usual.x, usual.y)) return usual;
    const PlacementRect inside = visible_window(window, screen);
    const PlacementRect& across = card_width <= inside.width ? inside : screen;
    const PlacementRect& down = card_height <= inside.height ? inside : screen;
    const auto whole = [&](int x, int y) {
        return x >= across.x && x + card_width <= across.right() && y >= down.y &&
               y + card_height <= down.bottom();
    };
    // Only the coordinate running along the trigger's edge is clamped. The other one stays exact
    // in the list below, so a side without enough room fails `whole` instead of sliding over the
    // trigger.
    const int along_x = keep_inside(trigger.x, card_width, across.x, across.right());
    const int along_y = keep_inside(trigger.y, card_height, down.y, down.bottom());
    const PopoverPlacement tries[] = {
        {along_x, trigger.bottom() + gap, PopoverSide::below},
        {along_x, trigger.y - gap - card_height, PopoverSide::above},
        {trigger.right() + gap, along_y, PopoverSide::right},
        {trigger.x - gap - card_width, along_y, PopoverSide::left},
    };
    // The order of the list is the order of preference, and the first match wins.
    for (const PopoverPlacement& t : tries)
        if (whole(t.x, t.y) && !covers(t.x, t.y)) return t;
    return usual;
}

PlacementRect place_resized_sheet(const PlacementRect& sheet, int width, int height,
                                  const PlacementRect& window) {
    if (window.width <= 0 || window.height <= 0) return {sheet.x, sheet.y, width, height};
    return {keep_inside(sheet.x, width, window.x, window.right()),
            keep_inside(sheet.y, height, window.y, window.bottom()), width, height};
}

}  // namespace ui
