// Fill from Surroundings on the night launch photo that Debian's python3-skimage ships, after
// the rocket was selected by painting and the edge grown: the road a user takes, from the
// canvas drag through Refine edge to the Edit command.
#include "canvas_rig.h"
#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app/editor/sheets/refine_sheet.h"
#include "corvel_app_ops/photo.h"
#include "support/canvas_tools_testing.h"

namespace corvel_app::editor::test {
namespace fill_road_test {
namespace {

void run(Editor& e, std::string_view name) {
    for (const auto& [n, h] : commands::command_handlers())
        if (n == name) return h(e, commands::Command{std::string(name), std::nullopt});
    FAIL() << "no handler for " << name;
}

// The mean colour, in 8-bit steps, of the pixels of `r` whose selection value passes `keep`.
std::array<double, 3> mean_where(const raster::TiledImage& img, const Selection& sel,
                                 raster::Rect r, bool (*keep)(float)) {
    const raster::FloatBuffer px = img.read_rect(r), s = sel.read_rect(r);
    std::array<double, 3> m{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.data.size(); ++i)
        if (keep(s.data[i])) {
            for (unsigned c = 0; c < 3; ++c) m[c] += px.data[i * 4 + c] * 255.0;
            ++n;
        }
    EXPECT_GT(n, 500u);
    for (double& v : m) v /= double(std::max<std::size_t>(n, 1));
    return m;
}

TEST(FillFromSurroundingsRoad, APaintedAndGrownRocketGoesIntoTheSky) {
    auto d = ops_test::open_photo(ops_test::rocket_photo);
    if (!d) GTEST_SKIP() << "no " << ops_test::rocket_photo << " (Debian's python3-skimage)";
    CanvasRig r;
    r.layer = d->layers[0].id;
    r.add(std::move(*d), r.layer);

    // Select by painting at 12 px with smooth edges, down the rocket from nose to pad.
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::paint_select);
    CanvasToolsTesting::tool_settings(*r.editor).brush_size = 12;
    CanvasToolsTesting::tool_settings(*r.editor).anti_alias = true;
    std::vector<std::pair<double, double>> down;
    for (int y = 130; y <= 400; y += 3) down.push_back({322, y});
    r.drag(down);
    ASSERT_TRUE(r.tab().selection);

    // Refine edge (the window opens its sheet for the command), grown by 5 px.
    r.editor->sheets_host().open_refine_sheet();
    auto* refine = dynamic_cast<sheets::RefineSheet*>(r.editor->sheets_host().shown_sheet().get());
    ASSERT_TRUE(refine);
    refine->set_value(3, 5);
    r.editor->sheets_host().confirm_sheet();
    ASSERT_EQ(r.last_label(), "Refine edge");
    const Selection sel = *r.tab().selection;

    run(*r.editor, commands::names::ContentAwareFill);
    ASSERT_EQ(r.last_label(), "Fill from surroundings");
    const raster::TiledImage& img =
        *raster::find_layer_by_id(r.tab().document(), r.layer)->content_image();
    // Where the selection is full, down the rocket's body, the sky of the same rows.
    const auto filled = mean_where(img, sel, {300, 140, 345, 320}, [](float v) { return v >= 1; });
    const auto left = mean_where(img, sel, {260, 140, 296, 320}, [](float v) { return v == 0; });
    const auto right = mean_where(img, sel, {350, 140, 386, 320}, [](float v) { return v == 0; });
    for (unsigned c = 0; c < 3; ++c)
        EXPECT_NEAR(filled[c], 0.5 * (left[c] + right[c]), 4.0) << "channel " << c;
}

}  // namespace
}  // namespace fill_road_test
}  // namespace corvel_app::editor::test
