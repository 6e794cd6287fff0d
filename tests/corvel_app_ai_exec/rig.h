#pragma once
// An editor without a window for the AI tools' tests: calls go through the executor as the
// approval road hands them in, and a prepared change runs as if the user allowed it.
#include <gtest/gtest.h>

#include <string>

#include "corvel_app/ai/exec/executor.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/l10n.h"
#include "support/editor_fakes.h"

namespace corvel_app::ai::exec::test {

using test_support::NullCanvas;

struct Rig {
    NullCanvas canvas;
    std::shared_ptr<editor::Editor> editor = [this] {
        editor::EditorServices s;
        s.canvas = &canvas;
        return editor::Editor::create(s);
    }();
    Rig() { l10n::set_ui_language(0); }
    ~Rig() { l10n::set_ui_language(0); }

    ai_connect::tools::AiToolResult call(std::string_view tool,
                                         common::Json args = common::Json::object()) {
        return run_ai_tool(ai_editing(*editor).get(),
                           ai_connect::tools::AiToolCall{std::move(args), "1",
                                                         ai_connect::tools::find_ai_tool(tool)});
    }
    // What the assistant is told once the user allows the change; "<unanswered>" while the
    // reply is still open (it answers `cancelled` when dropped).
    struct Answer {
        std::string text = "<unanswered>";
        std::optional<common::Json> data;
    };
    static Answer run(ai_connect::tools::AiToolResult r) {
        auto* edit = std::get_if<ai_connect::tools::AiEdit>(&r);
        if (!edit) return {"<not an edit: " + text(r) + ">", std::nullopt};
        Answer answer;
        edit->job(ai_connect::tools::ToolReply([&](ai_connect::tools::ToolResult res) {
            if (auto* o = std::get_if<ai_connect::tools::ToolOutput>(&res))
                answer = {o->text, o->data};
            if (auto* e = std::get_if<ai_connect::tools::ToolError>(&res))
                answer.text = std::string(ai_connect::tools::tool_error_code_wire_name(e->code)) +
                              ": " + e->message;
        }));
        return answer;
    }
    static std::string text(const ai_connect::tools::AiToolResult& r) {
        if (const auto* o = std::get_if<ai_connect::tools::ToolOutput>(&r)) return o->text;
        if (const auto* e = std::get_if<ai_connect::tools::ToolError>(&r))
            return std::string(ai_connect::tools::tool_error_code_wire_name(e->code)) + ": " +
                   e->message;
        return "<edit>";
    }
    static std::string summary(const ai_connect::tools::AiToolResult& r) {
        const auto* e = std::get_if<ai_connect::tools::AiEdit>(&r);
        return e ? e->request.summary : "<not an edit: " + text(r) + ">";
    }
    editor::Editor::Tab& tab() { return *editor->current_tab(); }
    std::string last_label() { return tab().current_history_step().label; }
};

}  // namespace corvel_app::ai::exec::test
