// What Apply of the numeric sheet does. Sizes and the turn are step jobs on a snapshot; each is
// recorded into a running action, and counts for a guide, only once it went in, so a refused
// size leaves neither a recorded step nor a done guide step behind.
#include <cmath>

#include "corvel_app/actions/image_operations.h"
#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/editor/guides_snapping.h"
#include "corvel_app/editor/handlers/sheet_steps.h"
#include "corvel_app/editor/selection_tools.h"
#include "corvel_app/editor/sheets/num_command.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/masks.h"
#include "corvel_app/ops_live/live_layers.h"
#include "l10n/adjust_row_texts.h"
#include "l10n/l10n.h"
#include "l10n/sheet_texts.h"
#include "raster/morphology.h"
#include "raster/selection_shapes.h"

namespace corvel_app::editor {

namespace {

using sheets::NumCommand;

// An index past the values the sheet sent counts as no value at all, which `clamp_num_value`
// answers with its default. The range is applied here again, so args that did not come through
// `set_value` are clamped too.
double value_of(const sheets::NumCommandArgs& a, std::size_t i) {
    return sheets::clamp_num_value(a.command, i,
                                   i < a.values.size() ? std::optional(a.values[i]) : std::nullopt);
}

// Halves go away from zero, so 2.5 gives 3. The cast is undefined for a negative number or one
// past 32 bits, hence the clamp beforehand.
std::uint32_t whole(double v) {
    return std::uint32_t(std::round(v));  // v is clamped to the range of the command first
}

using Outcome = ops::EditResult<tasks::StepOutcome>;

tasks::StepOutcome without_selection() {
    tasks::StepOutcome o;
    o.selection.kind = tasks::SelectionChange::Kind::none;
    return o;
}

// Every pixel of `layer` outside the old picture's place gets `colour`.
void fill_outside(raster::TiledImage& image, const raster::Rect& canvas, const raster::Rect& old,
                  const std::vector<float>& colour) {
    // Bands of 256 rows keep the float buffer to a strip of the canvas, however tall the picture
    // is.
    for (std::int32_t y0 = canvas.y0; y0 < canvas.y1; y0 += 256) {
        const raster::Rect band{canvas.x0, y0, canvas.x1, std::min(canvas.y1, y0 + 256)};
        // A band wholly inside the old picture is neither read nor written, which needs the old
        // picture to span the full canvas width as well. With 1000 rows placed at 300 on a canvas
        // of 1600, the bands starting at 512, 768 and 1024 are skipped; those at 256 and 1280 hold
        // both old and new rows.
        if (band.y0 >= old.y0 && band.y1 <= old.y1 && canvas.x0 >= old.x0 && canvas.x1 <= old.x1)
            continue;
        raster::FloatBuffer b = image.read_rect(band);
        const std::size_t ch = b.channels;
        for (std::uint32_t y = 0; y < b.height; ++y)
            for (std::uint32_t x = 0; x < b.width; ++x) {
                // `old` is given in canvas coordinates and may start below zero, so the buffer
                // position is moved by the band's corner, in signed numbers, before the two are
                // compared.
                const std::int32_t px = band.x0 + std::int32_t(x), py = band.y0 + std::int32_t(y);
                if (px >= old.x0 && px < old.x1 && py >= old.y0 && py < old.y1) continue;
                // Stops at the shorter of the two, so a channel the colour has no component for
                // keeps what was read.
                for (std::size_t c = 0; c < ch && c < colour.size(); ++c)
                    b.data[(std::size_t(y) * b.width + x) * ch + c] = colour[c];
            }
        image.write_buffer(band.x0, band.y0, b);
    }
}

// The selection after one of the Change selection commands; an error where the change is too
// large to make.
common::Result<Selection, raster::RasterOpError> changed_selection(NumCommand command,
                                                                   const Selection& s,
                                                                   double amount,
                                                                   const raster::Rect& limit) {
    // Only a starting value: each case below replaces it or returns an error of its own.
    common::Result<Selection, raster::RasterOpError> out = s;
    switch (command) {
        case NumCommand::feather_selection:
            out = raster::feather_selection(s, float(amount), limit);
            break;
        case NumCommand::expand_selection:
            out = raster::expand_selection(s, whole(amount), limit);
            break;
        case NumCommand::contract_selection:
            out = raster::contract_selection(s, whole(amount), limit);
            break;
        case NumCommand::border_selection: {
            // The border straddles the outline: the larger half goes outwards and the rest
            // inwards, together exactly `w`. An amount of 5 grows by 3 and shrinks by 2; an amount
            // of 0 is raised to 1, which grows by 1 and shrinks by 0. Taking the shrunk shape from
            // the grown one leaves the ring.
            const std::uint32_t w = std::max<std::uint32_t>(whole(amount), 1);
            auto grown = raster::expand_selection(s, w - w / 2, limit);
            auto shrunk = raster::contract_selection(s, w / 2, limit);
            // Both results are checked before either `value()` is read.
            if (!grown.ok()) return grown;
            if (!shrunk.ok()) return shrunk;
            out = raster::combine_selection(grown.value(), shrunk.value(),
                                            raster::SelectionOp::subtract);
            break;
        }
        // Smoothing, the only other command the caller sends here. The feathering has to come
        // first, since the contrast step works on the soft edge it leaves.
        default: {
            auto soft = raster::feather_selection(s, float(amount), limit);
            if (!soft.ok()) return soft;
            out = ops::mask_edge_contrast(soft.value(), 1.0f);
            break;
        }
    }
    return out;
}

}  // namespace

}  // namespace corvel_app::editor

namespace corvel_app::editor::sheets {

// Five commands go through `launch` as jobs: both sizes, the turn, the outline and the transform.
// The selection changes and the new guide act on the editor directly. Each case checks what it
// needs before it starts anything, so leaving early changes nothing in the picture.
void apply_num_command(SheetHosting& host, NumCommandArgs a) {
    // The commands run the editor's own roads (guides, selection, recording, the view's fit).
    std::shared_ptr<Editor> bound = host.sheet_editor().lock();
    // `bound` also keeps the editor alive to the end of this call, so the reference taken from it
    // stays valid.
    if (!bound) return;
    Editor& editor = *bound;
    // May be null when no picture is open. `launch` reads `tab->id` without a check, so every case
    // that calls it has to test `tab` first.
    Editor::Tab* tab = editor.current_tab();
    const auto& t = l10n::sheets();
    const std::string label = num_command_label(a.command);
    // Turning and resizing change the whole picture: the view fits it again afterwards; an
    // outline or a moved layer leaves the view where the user put it.
    auto launch = [&](tasks::StepOperation op, std::function<void(Editor&)> committed,
                      bool fit = true) {
        // Tested before the toast is made, so no progress shows for a step that cannot run.
        tasks::StepJobs* jobs = sheet_step_jobs(editor);
        if (!jobs) return;
        auto applied = show_progress_toast(
            editor, l10n::fill_placeholders(l10n::adjust_rows().applying_step, {{"step", label}}));
        // The callback may run after this call has ended, so it holds the editor weakly and does
        // nothing once the editor is gone.
        std::weak_ptr<Editor> weak = editor.weak_from_this();
        jobs->launch(
            tab->id, label, std::move(op),
            [weak, committed, fit] {
                if (auto e = weak.lock()) {
                    // Some commands pass no callback, and calling an empty `std::function` throws.
                    if (committed) committed(*e);
                    if (fit) e->fit_on_screen(std::nullopt);
                }
            },
            std::move(applied));
    };
    // A size past the pixel limit is refused, and the view fits the picture as it is.
    const auto size_allowed = [&](std::uint32_t w, std::uint32_t h) {
        if (actions::image_size_allowed(w, h)) return true;
        editor.fit_on_screen(std::nullopt);
        show_refusal(editor, ops::EditRefusal::too_large);
        return false;
    };
    switch (a.command) {
        case NumCommand::image_size: {
            const std::uint32_t w = whole(value_of(a, 0)), h = whole(value_of(a, 1));
            // `tab` is tested first, so without a picture the command ends silently instead of
            // showing a size refusal.
            if (!tab || !size_allowed(w, h)) return;
            const actions::ResizeMethod method = a.choice == 1   ? actions::ResizeMethod::lanczos3
                                                 : a.choice == 2 ? actions::ResizeMethod::nearest
                                                                 : actions::ResizeMethod::bicubic;
            // With proportions kept the recording holds the side the user gave and lets the
            // other follow each picture it is played on; the size is recorded beside it.
            std::optional<actions::KeptSide> kept;
            if (a.kept_field)
                kept = *a.kept_field == 0 ? actions::KeptSide::width : actions::KeptSide::height;
            // Everything the operation needs is captured by value, because the locals here are
            // gone once this call returns.
            auto op = std::make_shared<const tasks::StepFunction>(
                [w, h, method](raster::Document& d, const tasks::StepContext&) -> Outcome {
                    LUMARA_TRY(actions::ImageOperations{}.resize_image(d, w, h, method));
                    return without_selection();
                });
            return launch(std::move(op), [w, h, method, kept](Editor& e) {
                e.add_to_recording(actions::step::ImageSize{w, h, method, kept});
                e.guide_step_done("size");
            });
        }
        case NumCommand::canvas_size: {
            // The same pixel limit as a picture size: a canvas of 300,000 × 300,000 would
            // never fit in memory.
            const std::uint32_t w = whole(value_of(a, 0)), h = whole(value_of(a, 1));
            if (!tab || !size_allowed(w, h)) return;
            // Columns and rows 0, 1 and 2 become 0, 0.5 and 1: the share of the added or removed
            // space that lies to the left of or above the old picture.
            const float ax = float(std::min<std::uint8_t>(a.anchor_col, 2)) * 0.5f,
                        ay = float(std::min<std::uint8_t>(a.anchor_row, 2)) * 0.5f;
            // Taken when Apply is pressed, so choosing another second colour while the job runs
            // does not change the fill.
            std::optional<std::vector<float>> colour;
            if (a.choice == 1) {
                colour = editor.canvas_tools().mode_colours().second;
                // The fill is opaque: 1 follows the colour's own components as its alpha.
                colour->push_back(1.0f);
            }
            auto op = std::make_shared<const tasks::StepFunction>(
                [w, h, ax, ay, colour](raster::Document& d, const tasks::StepContext&) -> Outcome {
                    // Read before `resize_canvas` replaces them, and as signed 64-bit numbers, so
                    // that a shrinking canvas gives a negative difference instead of wrapping
                    // round.
                    const std::int64_t w0 = d.width, h0 = d.height;
                    d.resize_canvas(w, h, ax, ay);
                    // Where the old picture's left edge lands on the new canvas. From 1000 to 1600
                    // wide with the middle anchor it is 300; from 1000 to 800 it is -100, so the
                    // old picture covers the whole width and nothing is filled at the sides.
                    const auto dx = std::int32_t(std::round(double(std::int64_t(w) - w0) * ax));
                    const auto dy = std::int32_t(std::round(double(std::int64_t(h) - h0) * ay));
                    ops::transform_vector_layers(d, dx, dy, 1, 1);
                    // Only the first layer in the list takes the colour, and only if it holds
                    // pixels. This runs after the resize because `fill_outside` works in the new
                    // canvas's coordinates.
                    if (colour && !d.layers.empty())
                        if (auto* px = std::get_if<raster::PixelContent>(&d.layers.front().kind))
                            fill_outside(px->image, {0, 0, std::int32_t(w), std::int32_t(h)},
                                         {dx, dy, dx + std::int32_t(w0), dy + std::int32_t(h0)},
                                         *colour);
                    return without_selection();
                });
            return launch(std::move(op), {});
        }
        case NumCommand::rotate_arbitrary: {
            // The second direction flips the sign, so 15 becomes -15 and a typed -15 becomes 15.
            // From here on the signed angle alone carries the direction, in the job and in the
            // recording.
            const double degrees = a.choice == 0 ? value_of(a, 0) : -value_of(a, 0);
            if (!tab) return;
            auto op = std::make_shared<const tasks::StepFunction>(
                [degrees](raster::Document& d, const tasks::StepContext&) -> Outcome {
                    LUMARA_TRY(ops::rotate_by_degrees(d, degrees));
                    return without_selection();
                });
            return launch(std::move(op), [degrees](Editor& e) {
                e.add_to_recording(actions::step::Rotate{degrees});
            });
        }
        case NumCommand::feather_selection:
        case NumCommand::expand_selection:
        case NumCommand::contract_selection:
        case NumCommand::border_selection:
        case NumCommand::smooth_selection: {
            if (!tab || !tab->selection)
                return show_refusal(editor, ops::EditRefusal::select_area_first);
            const raster::Document* shown = editor.shown_document();
            // The changed selection is bounded by the picture, so growing it cannot reach past the
            // edges.
            const raster::Rect limit{0, 0, std::int32_t(shown->width), std::int32_t(shown->height)};
            const double amount = value_of(a, 0);
            common::Result<Selection, raster::RasterOpError> out =
                changed_selection(a.command, *tab->selection, amount, limit);
            // Whatever the operation's error was, the user is told that the change is too large.
            // The tab's selection is still untouched here, since the change was made on a separate
            // result.
            if (!out.ok()) return show_refusal(editor, ops::EditRefusal::too_large);
            return apply_selection_change(editor, std::string(t.num_change_selection),
                                          std::move(out.value()));
        }
        case NumCommand::new_guide:
            // The position is passed on unrounded and may be negative.
            return add_guide(editor, a.choice == 0, value_of(a, 0));
        case NumCommand::stroke: {
            // Without a layer there is nothing to paint on, and nothing to say about it.
            if (!tab || !tab->active_layer) return;
            if (!tab->selection) return show_refusal(editor, ops::EditRefusal::select_area_first);
            // A copy, so adding the alpha below leaves the tool's own colour alone.
            std::vector<float> colour = editor.canvas_tools().mode_colours().first;
            colour.push_back(1.0f);
            // The choice is cast straight to the enum, so a number above 2 is brought down to the
            // last position first.
            const auto position = raster::StrokePosition(std::min(a.choice, 2u));
            return launch(handlers::stroke_step_operation(float(value_of(a, 0)), position,
                                                          std::move(colour), editor.mask_editing()),
                          {}, false);
        }
        case NumCommand::numeric_transform: {
            if (!tab || !tab->active_layer) return;
            const raster::Document* shown = editor.shown_document();
            // Scaling and turning need a fixed point, taken from the active layer as the shown
            // document has it.
            const auto [cx, cy] = handlers::move_and_turn_centre(*shown, *tab->active_layer);
            // Values 0 and 1 are the offsets, 2 and 3 the scales in per cent, 4 the angle. The
            // untouched 100 becomes a factor of 1, and the lower limit of 0.1 % keeps a factor
            // from reaching zero.
            return launch(handlers::transform_step_operation(handlers::move_and_turn_matrix(
                              cx, cy, value_of(a, 0), value_of(a, 1), value_of(a, 2) / 100,
                              value_of(a, 3) / 100, value_of(a, 4))),
                          {}, false);
        }
    }
}

}  // namespace corvel_app::editor::sheets
