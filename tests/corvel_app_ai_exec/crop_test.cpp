// The crop an assistant asks for: its range checks against the picture, the summary the user
// is asked with, and the one step its job commits on the picture that was in view.
#include <gtest/gtest.h>

#include "corvel_app/ai/exec/executor.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/l10n.h"
#include "support/editor_fakes.h"

namespace corvel_app::ai::exec {
namespace crop_test {
namespace {

using test_support::NullCanvas;

// canvas stands before editor because the initializer of editor stores its address: members are
// built in this order and destroyed in reverse, so the pointer is good for as long as the Rig
// holds the editor.
struct Rig {
    NullCanvas canvas;
    std::shared_ptr<editor::Editor> editor = [this] {
        editor::EditorServices s;
        s.canvas = &canvas;
        return editor::Editor::create(s);
    }();
    // Texts are compared in English, so the language is set first. The 800 × 600 picture is the
    // source of each limit the tests expect.
    Rig() {
        l10n::set_ui_language(0);
        editor->add_document_tab(ops_test::document(800, 600), std::string("p.png"), std::nullopt);
    }
    // Only prepares the crop: the result is a refusal or an AiEdit whose job waits until run()
    // calls it.
    ai_connect::tools::AiToolResult crop(double x, double y, double w, double h) {
        return run_ai_tool(
            ai_editing(*editor).get(),
            ai_connect::tools::AiToolCall{{{"x", x}, {"y", y}, {"width", w}, {"height", h}},
                                          "1",
                                          ai_connect::tools::find_ai_tool("crop")});
    }
    // The reply writes to a local by reference, so the job has to answer before this returns; a
    // job that has not answered yields "<unanswered>".
    static std::string run(ai_connect::tools::AiToolResult r) {
        auto* edit = std::get_if<ai_connect::tools::AiEdit>(&r);
        if (!edit) return "<not an edit>";
        std::string answer = "<unanswered>";
        edit->job(ai_connect::tools::ToolReply([&](ai_connect::tools::ToolResult res) {
            if (auto* o = std::get_if<ai_connect::tools::ToolOutput>(&res)) answer = o->text;
            if (auto* e = std::get_if<ai_connect::tools::ToolError>(&res)) answer = e->message;
        }));
        return answer;
    }
};

std::string refusal(const ai_connect::tools::AiToolResult& r) {
    const auto* e = std::get_if<ai_connect::tools::ToolError>(&r);
    return e ? e->message : "<not refused>";
}

TEST(AiCrop, RangesFollowThePicture) {
    Rig r;
    // The last column on its own: 799 + 1 = 800 just fits.
    EXPECT_TRUE(std::holds_alternative<ai_connect::tools::AiEdit>(r.crop(799, 0, 1, 600)));
    EXPECT_EQ(refusal(r.crop(800, 0, 1, 600)), "The x must be a number from 0 to 799.");
    // The upper limit depends on x: 800 - 100.5 = 699.5, so a width of 700 is refused.
    EXPECT_EQ(refusal(r.crop(100.5, 0, 700, 600)), "The width must be a number from 1 to 699.5.");
    EXPECT_EQ(refusal(r.crop(0, 0, 10, 0)), "The height must be a number from 1 to 600.");
}

TEST(AiCrop, OneStepOnThePictureInView) {
    Rig r;
    // 0.5 + 799.5 = 800 passes the range check, yet only 799 whole columns result; summary, answer
    // and document must agree on that number.
    auto prepared = r.crop(0.5, 0, 799.5, 600);
    ASSERT_TRUE(std::holds_alternative<ai_connect::tools::AiEdit>(prepared));
    // A reference into prepared, so it may only be read before the std::move below.
    const auto& request = std::get<ai_connect::tools::AiEdit>(prepared).request;
    EXPECT_EQ(request.summary, "Crop to 799 \u00d7 600 px");  // kept on the picture
    EXPECT_EQ(request.document.value_or(""), "p.png");
    EXPECT_TRUE(request.undoable);
    // Counted after preparing, so the + 1 below is the job's own step.
    const auto steps = r.editor->current_tab()->steps.size();
    EXPECT_EQ(Rig::run(std::move(prepared)), "Cropped to 799 \u00d7 600 px.");
    auto& tab = *r.editor->current_tab();
    EXPECT_EQ(tab.steps.size(), steps + 1);
    EXPECT_EQ(tab.current_history_step().label, "Crop (AI)");
    EXPECT_EQ(tab.document().width, 799u);
    // One undo brings back the full 800 columns, which shows the crop is a single step.
    r.editor->undo_redo(true, std::chrono::steady_clock::now());
    EXPECT_EQ(r.editor->current_tab()->document().width, 800u);

    // Prepared for one picture, run while another is in view: nothing changes.
    auto stale = r.crop(0, 0, 10, 10);
    r.editor->add_document_tab(ops_test::document(50, 50), std::string("q.png"), std::nullopt);
    EXPECT_EQ(Rig::run(std::move(stale)),
              "The picture named in the question is no longer the one in view; nothing was "
              "changed.");
    EXPECT_EQ(r.editor->current_tab()->document().width, 50u);
    // The one step is what a new tab starts with.
    EXPECT_EQ(r.editor->current_tab()->steps.size(), 1u);

    // The history label follows the user's language; the answer to the assistant stays English.
    l10n::set_ui_language(1);
    EXPECT_EQ(Rig::run(r.crop(0, 0, 10, 10)), "Cropped to 10 \u00d7 10 px.");
    EXPECT_EQ(r.editor->current_tab()->current_history_step().label, "Zuschneiden (KI)");
    // The setting outlives the Rig, which has no destructor to put it back.
    l10n::set_ui_language(0);
}

}  // namespace
}  // namespace crop_test
}  // namespace corvel_app::ai::exec
