#pragma once
// The element ids (objectName) set by the inspector and its pages, for the tests, scripts and
// guides that find their controls. A part in angle brackets stands for a number, a key or an id the
// caller gives. tests/integration/element_ids.sh checks each against the code here.

namespace corvel_app::editor::panels::qt::ids {

// Inspector: the root, the tab buttons, the pages, the edge.
inline constexpr const char* inspector[] = {"inspector-view",       "inspector-tabs-<i>",
                                            "inspector-page-<key>", "inspector-body",
                                            "panel-edge",           "inspector-tabs"};
// AdjustPage: the automatic buttons, the sections of adjustments.
inline constexpr const char* adjust_page[] = {"auto-improve",   "auto-tone",  "auto-contrast",
                                              "auto-color",     "adj-<name>", "auto-corrections",
                                              "histogram-block"};
// HistogramView.
inline constexpr const char* histogram_view[] = {"histogram", "histogram-box", "histogram-average",
                                                 "histogram-pixels"};
// ChannelsPathsView.
inline constexpr const char* channels_paths[] = {
    "channels-all",   "channels-c<n>", "channels-a<n>", "channel-load",     "channel-save",
    "channel-delete", "path-new",      "path-save",     "path-delete",      "paths-work",
    "paths-p<n>",     "paths-select",  "paths-fill",    "paths-stroke",     "paths-from-selection",
    "no-paths",       "channels-view", "channels",      "channels-toolbar", "paths-view",
    "paths-toolbar",  "paths",         "paths-actions", "channels-paths"};
// HistoryPage: the steps, the Actions section.
inline constexpr const char* history_page[] = {
    "history-<i>",     "history-brush-<i>", "history-delete-<i>",
    "actions",         "action-record",     "action-stop",
    "action-name-<i>", "action-rename",     "action-step-delete-<i>-<j>",
    "action-play-<i>", "action-batch-<i>",  "action-delete-<i>",
    "batch-format",    "history-list",      "actions-intro",
    "action-<n>",      "batch-format-row",  "history-tab"};
// LayersPanel: the blend and opacity row, the buttons, the list and its rows, the Picture section.
inline constexpr const char* layers_panel[] = {
    "layers-view",  "blend-trigger",  "blend-menu",     "blend-<n>",        "layer-opacity",
    "layer-fill",   "clip",           "lock-pixels",    "lock-position",    "new-layer",
    "new-group",    "add-mask",       "add-special",    "add-layer-menu",   "duplicate-layer",
    "delete-layer", "layers",         "layers-<id>",    "document",         "layers-scroll",
    "picture-size", "layer-controls", "mix-mode-label", "no-layer-selected"};
// CurveEditor under the layers list.
inline constexpr const char* curve_editor[] = {"layer-curve"};
// TextPanel.
inline constexpr const char* text_panel[] = {"text-properties", "text",      "text-input",
                                             "text-colour",     "text-size", "text-tracking",
                                             "text-leading",    "text-box"};
// PropertiesPanel: the sections (shape, adjustment, fill, text-fixed, mask) and their controls.
inline constexpr const char* properties_panel[] = {
    "section-<key>",     "shape-kind-layer", "shape-fill-on",
    "shape-fill-colour", "shape-stroke-on",  "shape-stroke-colour",
    "shape-width",       "shape-sides",      "shape-radius",
    "adj-<row>",         "adj-toggle",       "adj-reset",
    "fill-colour",       "grad-a",           "grad-b",
    "grad-angle",        "grad-kind",        "pattern-checker",
    "pattern-stripes",   "pattern-dots",     "pattern-grid",
    "pattern-scale",     "rasterize",        "mask-reveal",
    "mask-hide",         "mask-edit",        "mask-on",
    "mask-select",       "mask-apply",       "mask-delete",
    "no-mask-note",      "grad-a-label",     "grad-b-label"};

}  // namespace corvel_app::editor::panels::qt::ids
