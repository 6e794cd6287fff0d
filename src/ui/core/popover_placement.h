#pragma once
// Where a floating card opens by its trigger: under it when it fits there, over it when only
// that fits, else beside it (right, then left) so the trigger stays in view, and always inside
// the window (or, for a card bigger than the window, the screen) on every side. Rectangles are
// in one coordinate space, edges half-open.
namespace ui {

struct PlacementRect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    friend bool operator==(const PlacementRect&, const PlacementRect&) = default;
};

enum class PopoverSide { below, above, right, left };

struct PopoverPlacement {
    int x = 0, y = 0;  // the card's top left corner
    PopoverSide side = PopoverSide::below;
    friend bool operator==(const PopoverPlacement&, const PopoverPlacement&) = default;
};

// `card_width` by `card_height` is the card itself (without its shadow); `gap` the space kept
// between the trigger and the card. A card that fits neither under nor over the trigger, nor
// beside it, takes the roomier of under and over and is pushed back inside, over the trigger. The
// window bounds the card in each direction it fits in; a card larger than the window in one
// direction is bounded there by the screen, and one larger than the screen keeps its top left
// corner on it. An empty window counts as the screen.
PopoverPlacement place_popover(const PlacementRect& trigger, int card_width, int card_height,
                               const PlacementRect& window, const PlacementRect& screen, int gap);

// The same, but clear of `keep_clear` (the buttons of the sheet the trigger stands in, say):
// when the usual place would cover it, the first of under, over, right and left of the trigger
// where the card fits whole and covers none of it; when there is no such place, the usual one.
// An empty `keep_clear` changes nothing.
PopoverPlacement place_popover(const PlacementRect& trigger, int card_width, int card_height,
                               const PlacementRect& window, const PlacementRect& screen, int gap,
                               const PlacementRect& keep_clear);

// Where a sheet stands once its size changed, given where it stood (`sheet`, the old size) and
// the window it belongs to: it grows in place, its top left corner kept while the new size
// fits the window below and right of it, and moves up or left only as far as it must to stay
// inside; a sheet larger than the window keeps its top and left edges on the window's. An
// empty window keeps the corner where it was.
PlacementRect place_resized_sheet(const PlacementRect& sheet, int width, int height,
                                  const PlacementRect& window);

}  // namespace ui
