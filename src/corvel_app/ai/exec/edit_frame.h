#pragma once
// What every changing AI tool shares: the range check and the rounding of its arguments, and the
// frame of its job — the picture in view is still the one the call was made for, a refusal shows
// its toast and changes nothing, and a change is one history step "{step} (AI)".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ai_connect/tools/tool_args.h"
#include "ai_connect/tools/tool_types.h"
#include "corvel_app/editor/ai_editing.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/ops/refusal.h"
#include "records/layer_extra.h"

namespace corvel_app::ai::exec::frame {

using editor::AiEditing;
using editor::DocumentTab;
using editor::Editor;

ai_connect::tools::ToolError tool_error(ai_connect::tools::ToolErrorCode code, std::string message);
ai_connect::tools::ToolOutput output(std::string text,
                                     std::optional<common::Json> data = std::nullopt);

// "The {key} must be a number from {lo} to {hi}." unless lo <= v <= hi (a NaN never passes).
std::optional<ai_connect::tools::ToolError> check_range(std::string_view key, double v, double lo,
                                                        double hi);
// Nearest whole number, halves away from zero, saturating in 32 bits.
std::int32_t round_i32(double v);
// "{w} × {h} px"
std::string size_text(std::int64_t w, std::int64_t h);
// "{step} (AI)" in the UI language.
std::string step_label(std::string_view step);

ai_connect::tools::ToolError stale_picture();
// The sticky toast of the refusal and the answer "Not changed: " with the same text.
ai_connect::tools::ToolError refuse_edit(AiEditing& ed, ops::EditRefusal r);
// One history step, merged with nothing before or after it.
void commit_ai_step(AiEditing& ed, DocumentTab& tab, std::string_view step, raster::Document doc,
                    editor::LayerAndSelection after, std::optional<editor::IntRect> changed);
// After a change of the canvas's size the picture is fitted into the view again.
void fit_picture(AiEditing& ed);

// A prepared change for the tab `hub` shows: `op(hub, tab, reply)` runs only while `weak` (the
// hub as the change needs it) lives (otherwise the reply goes unanswered: cancelled) and that
// tab is still the one in view (otherwise the stale-picture answer).
template <class Hub, class Op>
ai_connect::tools::AiEdit prepared_edit_over(Hub& hub, std::weak_ptr<Hub> weak, std::string summary,
                                             Op op) {
    const auto& tab = *hub.current_tab();
    ai_connect::tools::AiEdit edit;
    edit.request.summary = std::move(summary);
    if (std::string name = hub.shown_document_name(); !name.empty())
        edit.request.document = std::move(name);
    edit.job = [weak = std::move(weak), target = tab.id,
                op = std::move(op)](ai_connect::tools::ToolReply reply) {
        auto held = weak.lock();
        if (!held) return;
        auto* shown = held->current_tab();
        if (!shown || shown->id != target) {
            reply.send(stale_picture());
            return;
        }
        op(*held, *shown, reply);
    };
    return edit;
}
template <class Op>
ai_connect::tools::AiEdit prepared_edit(AiEditing& ed, std::string summary, Op op) {
    return prepared_edit_over(ed, ed.ai_editing_handle(), std::move(summary), std::move(op));
}

// An absent colour stays absent; "#f2711c", "f2711c" and "##F2711C" give three channels from 0 to
// 1; anything else is refused.
common::Result<std::optional<records::Rgb>, ai_connect::tools::ToolError> read_colour(
    const std::optional<std::string>& text);

// The changing tools' preparations: their checks in the order assistants are told, then the
// prepared change. Each needs a picture in view. Select Subject's search runs on the editor's
// subject job (editor/tasks/subject_tasks.h), which marks the tab it searches.
ai_connect::tools::AiToolResult prepare_crop(AiEditing& ed, const ai_connect::tools::CropArgs& a);
ai_connect::tools::AiToolResult prepare_adjustment(AiEditing& ed,
                                                   const ai_connect::tools::AdjustArgs& a);
ai_connect::tools::AiToolResult prepare_filter(AiEditing& ed,
                                               const ai_connect::tools::FilterArgs& a);
ai_connect::tools::AiToolResult prepare_resize(AiEditing& ed, const ai_connect::tools::SizeArgs& a,
                                               bool canvas);
ai_connect::tools::AiToolResult prepare_text(AiEditing& ed, const ai_connect::tools::TextArgs& a);
ai_connect::tools::AiToolResult prepare_turn(AiEditing& ed, const ai_connect::tools::TurnArgs& a);
ai_connect::tools::AiToolResult prepare_export(AiEditing& ed,
                                               const ai_connect::tools::ExportArgs& a);
ai_connect::tools::AiToolResult prepare_select_subject(AiEditing& ed);

}  // namespace corvel_app::ai::exec::frame
