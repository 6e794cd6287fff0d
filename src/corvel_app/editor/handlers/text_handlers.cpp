// The text properties panel's controls: each changes one field of a text layer's spec, renders
// the layer again and commits one step (merged per layer and field while a slider is dragged or
// the box typed into), or refuses with one sticky message.
#include "corvel_app/editor/handlers/text_handlers.h"

#include <algorithm>
#include <array>

#include "corvel_app/editor/layer_queue_part.h"
#include "corvel_app/editor/tasks/text_style_update.h"
#include "l10n/text_panel_texts.h"

namespace corvel_app::editor::handlers {
namespace {

namespace control = tasks::text_control;

// Longest text a layer keeps, in characters; the box itself keeps what was typed.
constexpr std::size_t max_text_chars = 20000;
// Narrower boxes than this keep each line as typed; wider ones than the cap are capped.
constexpr double min_box_width = 8;
constexpr double max_box_width = 1'000'000;

std::string style_label() {
    return std::string(l10n::text_panel().text_style_step);
}

float narrow(double v) {
    // Out-of-range doubles would be undefined in a float; the sliders never send them.
    return float(std::clamp(v, -1e30, 1e30));
}

}  // namespace

void edit_layer_text(DocumentEditing& editor, std::uint32_t layer_id, std::string text) {
    if (editor.current_tab()) {
        records::truncate_chars(text, max_text_chars);
        tasks::restyle_text_layer(
            editor, layer_id, [&](records::TextSpec& s) { s.text = text; }, control::text,
            std::string(l10n::text_panel().edit_text_step));
    }
    editor.guide_step_done("text");
}

void set_text_colour(DocumentEditing& editor, std::uint32_t layer_id, std::uint8_t r,
                     std::uint8_t g, std::uint8_t b) {
    if (editor.current_tab())
        tasks::restyle_text_layer(
            editor, layer_id,
            [&](records::TextSpec& s) {
                s.color = {r / 255.0f, g / 255.0f, b / 255.0f};
            },
            std::nullopt, style_label());
    editor.guide_step_done("style");
}

void set_text_size(DocumentEditing& editor, std::uint32_t layer_id, double value) {
    if (editor.current_tab())
        tasks::restyle_text_layer(
            editor, layer_id, [&](records::TextSpec& s) { s.size = narrow(value); }, control::size,
            style_label());
    editor.guide_step_done("style");
}

void set_text_tracking(DocumentEditing& editor, std::uint32_t layer_id, double value) {
    if (!editor.current_tab()) return;
    tasks::restyle_text_layer(
        editor, layer_id, [&](records::TextSpec& s) { s.tracking = narrow(value); },
        control::tracking, style_label());
}

void set_text_leading(DocumentEditing& editor, std::uint32_t layer_id, double value) {
    if (!editor.current_tab()) return;
    tasks::restyle_text_layer(
        editor, layer_id, [&](records::TextSpec& s) { s.leading = narrow(value); },
        control::leading, style_label());
}

void set_text_box_width(DocumentEditing& editor, std::uint32_t layer_id, double value) {
    if (!editor.current_tab()) return;
    tasks::restyle_text_layer(
        editor, layer_id,
        [&](records::TextSpec& s) {
            // Not-a-number counts as no box.
            if (value >= min_box_width)
                s.width = std::min(value, max_box_width);
            else
                s.width.reset();
        },
        control::box_width, style_label());
}

void set_shape_colour(LayerQueuePart& queue, std::uint32_t layer_id, std::uint64_t slot,
                      std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Queued rather than applied here: the chip's picker may send several colours within one
    // frame, and the queue applies them in order after it.
    queue.queue_layer_op(layer_op::SetShapeColour{
        layer_id, slot, std::array<float, 3>{r / 255.0f, g / 255.0f, b / 255.0f}});
}

}  // namespace corvel_app::editor::handlers
