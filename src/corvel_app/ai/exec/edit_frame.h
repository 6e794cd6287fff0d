#pragma once
// What every changing AI tool shares: the range check and the rounding of its arguments, and the
// frame of its job — the picture in view is still the one the call was made for, a refusal shows
// its toast and changes nothing, and a change is one history step "{step} (AI)".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "corvel_app/ai/tool_args.h"
#include "corvel_app/ai/tool_types.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/ops/refusal.h"
#include "records/layer_extra.h"

namespace corvel_app::ai::exec::frame {

using editor::Editor;

ToolError tool_error(ToolErrorCode code, std::string message);
ToolOutput output(std::string text, std::optional<common::Json> data = std::nullopt);

// "The {key} must be a number from {lo} to {hi}." unless lo <= v <= hi (a NaN never passes).
std::optional<ToolError> check_range(std::string_view key, double v, double lo, double hi);
// Nearest whole number, halves away from zero, saturating in 32 bits.
std::int32_t round_i32(double v);
// "{w} × {h} px"
std::string size_text(std::int64_t w, std::int64_t h);
// "{step} (AI)" in the UI language.
std::string step_label(std::string_view step);

ToolError stale_picture();
// The sticky toast of the refusal and the answer "Not changed: " with the same text.
ToolError refuse_edit(Editor& ed, ops::EditRefusal r);
// One history step, merged with nothing before or after it.
void commit_ai_step(Editor& ed, Editor::Tab& tab, std::string_view step, raster::Document doc,
                    editor::LayerAndSelection after, std::optional<editor::IntRect> changed);
// After a change of the canvas's size the picture is fitted into the view again.
void fit_picture(Editor& ed);

// A prepared change for the tab in view: `op(editor, tab, reply)` runs only while the editor
// lives (otherwise the reply goes unanswered: cancelled) and that tab is still the one in view
// (otherwise the stale-picture answer).
template <class Op>
AiEdit prepared_edit(Editor& ed, std::string summary, Op op) {
    Editor::Tab& tab = *ed.current_tab();
    AiEdit edit;
    edit.request.summary = std::move(summary);
    if (!tab.record.name.empty()) edit.request.document = tab.record.name;
    edit.job = [weak = ed.weak_from_this(), target = tab.id, op = std::move(op)](ToolReply reply) {
        auto editor = weak.lock();
        if (!editor) return;
        Editor::Tab* shown = editor->current_tab();
        if (!shown || shown->id != target) {
            reply.send(stale_picture());
            return;
        }
        op(*editor, *shown, reply);
    };
    return edit;
}

// An absent colour stays absent; "#f2711c", "f2711c" and "##F2711C" give three channels from 0 to
// 1; anything else is refused.
common::Result<std::optional<records::Rgb>, ToolError> read_colour(
    const std::optional<std::string>& text);

// The changing tools' preparations: their checks in the order assistants are told, then the
// prepared change. Each needs a picture in view.
AiToolResult prepare_crop(Editor& ed, const CropArgs& a);
AiToolResult prepare_adjustment(Editor& ed, const AdjustArgs& a);
AiToolResult prepare_filter(Editor& ed, const FilterArgs& a);
AiToolResult prepare_resize(Editor& ed, const SizeArgs& a, bool canvas);
AiToolResult prepare_text(Editor& ed, const TextArgs& a);
AiToolResult prepare_turn(Editor& ed, const TurnArgs& a);
AiToolResult prepare_export(Editor& ed, const ExportArgs& a);
AiToolResult prepare_select_subject(Editor& ed);

}  // namespace corvel_app::ai::exec::frame
