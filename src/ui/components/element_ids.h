#pragma once
// The element ids (objectName) set by the widget library's components, for the tests, scripts and
// guides that find their controls. A part in angle brackets stands for a number, a key or an id the
// caller gives. tests/integration/element_ids.sh checks each against the code here.

namespace ui::components::ids {

// Slider (its parts, inside the slider's own id).
inline constexpr const char* slider[] = {"label", "reset", "value", "track"};
// SegmentedControl.
inline constexpr const char* segmented_control[] = {"segment-<i>"};
// Section.
inline constexpr const char* section[] = {"header", "title", "reset",
                                          "body",   "badge", "description"};
// EmptyState.
inline constexpr const char* empty_state[] = {"<id>-action"};
// OverflowRow.
inline constexpr const char* overflow_row[] = {"<id>-group", "<id>-more-button", "<id>-more"};
// ToolRail (the editor names it "rail").
inline constexpr const char* tool_rail[] = {"<id>-<primary id>", "<id>-<primary id>-flyout",
                                            "<id>-scroll"};
// ContextBar (the editor names it "context").
inline constexpr const char* context_bar[] = {"context-controls", "context-hint", "context",
                                              "context-hint-area"};
// TabStrip: a tab is its strip's id and its key.
inline constexpr const char* tab_strip[] = {"<strip id>-<key>", "close"};
// LayerList: a row carries its key; the rename field, the row's buttons (a group's fold, the
// effects badge).
inline constexpr const char* layer_list[] = {
    "<list id>-renaming", "visible", "lock", "<row id>-fold", "<row id>-effects", "marker", "name"};
// Tour.
inline constexpr const char* tour[] = {"coach", "tour-skip", "tour-back", "tour-next", "tour"};
// Checklist.
inline constexpr const char* checklist[] = {"step-<n>", "close", "<id>-done", "<id>-step-<key>",
                                            "<id>-step-<key>-road"};
// SheetCard and SheetScrim.
inline constexpr const char* sheet_frame[] = {"sheet-frame", "sheet-scrim"};

// The ring a scroller of text shows round itself, in its parent (show_focus_ring).
inline constexpr const char* scroll_ring[] = {"scroll-ring"};

// The program's style, as the style sheets name it.
inline constexpr const char* program_style[] = {"lumara-style"};
// ToastView: the layer over the window, the card, its sign, text, action and close button.
inline constexpr const char* toast[] = {"toast-layer", "toast-card",   "toast-alert",
                                        "toast-text",  "toast-action", "toast-close"};
// Tooltip: the card, its key cap, the key cap beside a title.
inline constexpr const char* tooltip[] = {"tip", "kbd", "tip-kbd"};
}  // namespace ui::components::ids
