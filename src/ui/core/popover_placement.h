#pragma once
// Where a floating card opens beside its trigger: under it when it fits there, over it when
// only that fits, and always inside the window (or, for a card bigger than the window, the
// screen) on every side. Rectangles are in one coordinate space, edges half-open.
namespace ui {

struct PlacementRect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    friend bool operator==(const PlacementRect&, const PlacementRect&) = default;
};

struct PopoverPlacement {
    int x = 0, y = 0;    // the card's top left corner
    bool above = false;  // opened over the trigger rather than under it
    friend bool operator==(const PopoverPlacement&, const PopoverPlacement&) = default;
};

// `card_width` by `card_height` is the card itself (without its shadow); `gap` the space kept
// between the trigger and the card. The window bounds the card in each direction it fits in;
// a card larger than the window in one direction is bounded there by the screen, and one larger
// than the screen keeps its top left corner on it. An empty window counts as the screen.
PopoverPlacement place_popover(const PlacementRect& trigger, int card_width, int card_height,
                               const PlacementRect& window, const PlacementRect& screen, int gap);

}  // namespace ui
