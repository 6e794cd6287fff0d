// The assistants' changes over the narrow road they take into the editor, driven here by a fake
// hub: what a change commits, when it is refused, and that the picture in view and the hub's
// lifetime decide whether it runs at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "corvel_app/ai/exec/edit_frame.h"
#include "corvel_app/editor/commands/commands_state.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/l10n.h"

namespace corvel_app::ai::exec::frame {
namespace ai_editing_test {
namespace {

struct FakeHub final : editor::AiEditing, std::enable_shared_from_this<FakeHub> {
    std::optional<editor::DocumentTab> tab;
    std::vector<std::string> commits;
    std::vector<editor::ToastRequest> notices;
    int fits = 0;
    editor::commands::CommandsState commands;

    FakeHub() {
        raster::Document d = ops_test::document(16, 8);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 16, 8}, {1, 0, 0, 1}));
        tab.emplace(std::move(d), "opened");
        tab->id = 7;
    }
    editor::DocumentTab* current_tab() override { return tab ? &*tab : nullptr; }
    std::string shown_document_name() override { return "river.psd"; }
    bool shown_mask_edited() override { return false; }
    std::pair<std::vector<float>, std::vector<float>> shown_mode_colours() const override {
        return {{0, 0, 0}, {1, 1, 1}};
    }
    void commit_document(std::string label, raster::Document document, editor::LayerAndSelection,
                         std::optional<editor::IntRect>) override {
        commits.push_back(label + " " + std::to_string(document.width) + "x" +
                          std::to_string(document.height));
    }
    void notice(editor::ToastRequest toast) override { notices.push_back(std::move(toast)); }
    void fit_picture_in_view() override { ++fits; }
    void export_shown_picture(editor::ExportOptions,
                              std::shared_ptr<editor::ExportReply>) override {}
    editor::commands::CommandsState& commands_keeping() override { return commands; }
    std::weak_ptr<editor::AiEditing> ai_editing_handle() override {
        return std::static_pointer_cast<editor::AiEditing>(shared_from_this());
    }
    // The prepared edits never list the tabs nor choose a layer.
    editor::FilesPart& files_part() override { std::abort(); }
    void set_active_layer(std::uint32_t) override {}
    // No search ever begins on this fake, so none ends through it.
    editor::SubjectSearchPart& subject_editing() override { std::abort(); }
    editor::ExecutorPort* executor() const override { return nullptr; }
};

// The assistant's answer once the change is allowed: "cancelled" when the change dropped its
// reply unanswered.
std::string allow(ai_connect::tools::AiToolResult& r) {
    auto* edit = std::get_if<ai_connect::tools::AiEdit>(&r);
    if (!edit) return "<not an edit>";
    std::string answer = "<unanswered>";
    edit->job(ai_connect::tools::ToolReply([&](ai_connect::tools::ToolResult res) {
        if (auto* o = std::get_if<ai_connect::tools::ToolOutput>(&res)) answer = o->text;
        if (auto* e = std::get_if<ai_connect::tools::ToolError>(&res))
            answer = e->code == ai_connect::tools::ToolErrorCode::Cancelled
                         ? "cancelled"
                         : "error: " + e->message;
    }));
    return answer;
}

TEST(AiEditingRoad, AChangeCommitsOneStepFitsAndAnswers) {
    l10n::set_ui_language(0);
    auto hub = std::make_shared<FakeHub>();
    ai_connect::tools::AiToolResult r =
        prepare_turn(*hub, ai_connect::tools::TurnArgs{"rotate_cw"});
    ASSERT_TRUE(std::holds_alternative<ai_connect::tools::AiEdit>(r));
    EXPECT_EQ(std::get<ai_connect::tools::AiEdit>(r).request.document,
              std::optional<std::string>("river.psd"));
    EXPECT_TRUE(hub->commits.empty()) << "committed before the user allowed it";
    EXPECT_EQ(allow(r), "Done.");
    ASSERT_EQ(hub->commits.size(), 1u);
    EXPECT_TRUE(hub->commits[0].ends_with("(AI) 8x16")) << hub->commits[0];
    EXPECT_EQ(hub->fits, 1);
}

TEST(AiEditingRoad, ARefusedFilterSaysWhyChangesNothingAndIsStillRepeated) {
    l10n::set_ui_language(0);
    auto hub = std::make_shared<FakeHub>();
    hub->tab->active_layer.reset();
    ai_connect::tools::AiToolResult r =
        prepare_filter(*hub, ai_connect::tools::FilterArgs{"gaussian_blur", {3}});
    const std::string answer = allow(r);
    EXPECT_TRUE(answer.starts_with("error: Not changed: ")) << answer;
    EXPECT_TRUE(hub->commits.empty());
    ASSERT_FALSE(hub->notices.empty());
    EXPECT_TRUE(hub->notices[0].sticky);
    const auto& last = hub->commands_keeping().last_filter();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->values.at(0), 3.0f);
}

TEST(AiEditingRoad, AnotherPictureInViewOrAHubGoneLeavesTheChangeUndone) {
    l10n::set_ui_language(0);
    auto hub = std::make_shared<FakeHub>();
    ai_connect::tools::AiToolResult moved =
        prepare_turn(*hub, ai_connect::tools::TurnArgs{"rotate_180"});
    hub->tab->id = 8;  // another tab is shown by the time the user allows it
    EXPECT_TRUE(allow(moved).starts_with("error: The picture named in the question"));
    ai_connect::tools::AiToolResult gone =
        prepare_turn(*hub, ai_connect::tools::TurnArgs{"rotate_180"});
    hub.reset();
    EXPECT_EQ(allow(gone), "cancelled");
}

}  // namespace
}  // namespace ai_editing_test
}  // namespace corvel_app::ai::exec::frame
