/*
 * Turns the numbers an assistant sends into checked whole pixels, and gives every change the same
 * way of ending. A preparation passes each argument through check_range, rounds it with round_i32
 * and hands back a job. When the job runs, it edits a clone of the document and finishes either
 * with refuse_edit, which leaves the tab alone, or with commit_ai_step, followed by fit_picture
 * when the canvas changed. prepare_crop shows the whole sequence.
 */
#include "corvel_app/ai/exec/edit_frame.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "corvel_app/editor/picture_geometry.h"
#include "l10n/ai_tool_texts.h"
#include "l10n/l10n.h"
#include "ui/core/text_format.h"

namespace corvel_app::ai::exec::frame {

ai_connect::tools::ToolError tool_error(ai_connect::tools::ToolErrorCode code,
                                        std::string message) {
    return ai_connect::tools::ToolError{code, std::move(message)};
}

ai_connect::tools::ToolOutput output(std::string text, std::optional<common::Json> data) {
    ai_connect::tools::ToolOutput o;
    o.text = std::move(text);
    o.data = std::move(data);
    return o;
}

namespace {
// The shortest decimal form that reads back: 799, 0.05, 700.5.
std::string shortest(double v) {
    // The shortest form of any double takes at most 24 characters, so the buffer cannot run out
    // and the error code needs no test. to_chars writes no terminator, hence the length from
    // r.ptr.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
}  // namespace

std::optional<ai_connect::tools::ToolError> check_range(std::string_view key, double v, double lo,
                                                        double hi) {
    if (std::isfinite(v) && v >= lo && v <= hi) return std::nullopt;
    return tool_error(ai_connect::tools::ToolErrorCode::InvalidArguments,
                      "The " + std::string(key) + " must be a number from " + shortest(lo) +
                          " to " + shortest(hi) + ".");
}

std::int32_t round_i32(double v) {
    const double r = std::round(v);
    // NaN has to go first, as it fails both comparisons below and would reach the cast. The limits
    // come before the cast too, because converting a double outside the 32-bit range is undefined.
    if (std::isnan(r)) return 0;
    if (r >= double(INT32_MAX)) return INT32_MAX;
    if (r <= double(INT32_MIN)) return INT32_MIN;
    return std::int32_t(r);
}

std::string size_text(std::int64_t w, std::int64_t h) {
    return std::to_string(w) + " \u00d7 " + std::to_string(h) + " px";
}

std::string step_label(std::string_view step) {
    return l10n::fill_placeholders(l10n::ai_tool_texts().step_label, {{"step", step}});
}

ai_connect::tools::ToolError stale_picture() {
    return tool_error(ai_connect::tools::ToolErrorCode::Failed,
                      "The picture named in the question is no longer the one in view; nothing "
                      "was changed.");
}

ai_connect::tools::ToolError refuse_edit(AiEditing& ed, ops::EditRefusal r) {
    ed.notice(editor::ToastRequest{std::string(ops::edit_refusal_text(r)), true, {}, {}});
    return tool_error(ai_connect::tools::ToolErrorCode::Failed,
                      "Not changed: " + std::string(ops::edit_refusal_text(r)));
}

// The commit names no tab, so tab must be the one in view; prepared_edit ensures that for its
// jobs.
void commit_ai_step(AiEditing& ed, DocumentTab& tab, std::string_view step, raster::Document doc,
                    editor::LayerAndSelection after, std::optional<editor::IntRect> changed) {
    // A slider moved right after an assistant's change starts a step of its own.
    tab.coalesce_key = 0;
    tab.coalesce_time.reset();
    ed.commit_document(step_label(step), std::move(doc), std::move(after), changed);
    tab.coalesce_key = 0;
    tab.coalesce_time.reset();
}

void fit_picture(AiEditing& ed) {
    ed.fit_picture_in_view();
}

ai_connect::tools::AiToolResult prepare_crop(AiEditing& ed, const ai_connect::tools::CropArgs& a) {
    const auto& doc = ed.current_tab()->document();
    const double w = doc.width, h = doc.height;
    // The order matters: the bound for width uses x, and the one for height uses y. In an 800 px
    // wide picture, x 700 leaves a width of 1 to 100.
    if (auto e = check_range("x", a.x, 0, w - 1)) return *e;
    if (auto e = check_range("y", a.y, 0, h - 1)) return *e;
    if (auto e = check_range("width", a.width, 1, w - a.x)) return *e;
    if (auto e = check_range("height", a.height, 1, h - a.y)) return *e;
    // Rounded each on its own, x 0.5 and width 799.5 would reach past an 800 px picture:
    // the far edges stay on the picture.
    const std::int32_t left = round_i32(a.x), top = round_i32(a.y);
    // With x 0.5 and width 799.5 on 800 px, left is 1 and the sum 1 + 800 = 801 is capped at 800,
    // giving a crop 799 px wide. The sum is made in 64 bits so it cannot overflow.
    const std::int32_t right =
        std::min<std::int64_t>(std::int64_t(left) + round_i32(a.width), doc.width);
    const std::int32_t bottom =
        std::min<std::int64_t>(std::int64_t(top) + round_i32(a.height), doc.height);
    // Taken from the rounded and capped edges, so the question and the answer name the size that
    // is really cut.
    const std::string size = size_text(right - left, bottom - top);
    return prepared_edit(
        ed, l10n::fill_placeholders(l10n::ai_tool_texts().crop_to, {{"size", size}}),
        [left, top, right, bottom, size](AiEditing& ed, DocumentTab& tab,
                                         ai_connect::tools::ToolReply& reply) {
            const raster::Rect rect{left, top, right, bottom};
            if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0) {
                reply.send(refuse_edit(ed, ops::EditRefusal::nothing_to_change));
                return;
            }
            raster::Document doc = tab.document().shallow_clone();
            editor::cut_picture_canvas(doc, rect, true);
            commit_ai_step(ed, tab, l10n::ai_tool_texts().step_crop, std::move(doc),
                           {tab.active_layer, std::nullopt}, std::nullopt);
            reply.send(output("Cropped to " + size + "."));
            fit_picture(ed);
        });
}

}  // namespace corvel_app::ai::exec::frame
