// The navigator's press and drag: where in its picture the pointer is decides the picture point
// the view centres on, kept within the picture; the drag flag follows the left button.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "canvas_rig.h"
#include "corvel_app/editor/handlers/navigator_handlers.h"
#include "corvel_app/editor/refresh.h"

namespace corvel_app::editor {
namespace navigator_handlers_test {
namespace {

// A canvas of 800 x 600 at (100, 50) in the window, zoomed to 50 %, showing a 1600 x 1200
// picture whose navigator picture is 180 x 135: the navigator box spans (702, 497) to
// (882, 632).
struct NavRig : test::CanvasRig {
    canvas::view::TileCanvas view;
    NavRig() {
        view.view.view_width = 800;
        view.view.view_height = 600;
        view.view.transform.zoom = 0.5;
        *view.bounds = canvas::view::CanvasBounds{100, 50, 800, 600};
        editor->canvas_refresh().attach_canvas(view);
        editor->panels_view_part().set_navigator_picture_size(std::pair<double, double>(180, 135));
        white(1600, 1200);
    }
    ~NavRig() { editor->canvas_refresh().detach_canvas(view); }
    canvas::view::Point centre() const { return view.view_to_picture_point(400, 300); }
    HandlersPart& drag() { return editor->handlers_part(); }
};

TEST(Navigator, ThePointerPlaceInItsPictureIsTheCentredPicturePoint) {
    struct Case {
        const char* name;
        double x, y;    // window pixels
        double px, py;  // the picture point at the view's centre afterwards
    };
    const Case cases[] = {
        {"top-left corner", 702, 497, 0, 0},
        {"bottom-right corner", 882, 632, 1600, 1200},
        {"middle", 792, 564.5, 800, 600},
        {"a quarter in", 747, 530.75, 400, 300},
        {"above and left of it: clamped to the corner", 10, 5, 0, 0},
        {"far below and right: clamped to the corner", 5000, 4000, 1600, 1200},
        {"right of it, halfway down: the right edge", 950, 564.5, 1600, 600},
    };
    for (const Case& c : cases) {
        NavRig r;
        handlers::navigator_press(r.editor->canvas_view(), r.drag(), c.x, c.y);
        EXPECT_TRUE(r.editor->handlers_part().navigator_dragging()) << c.name;
        EXPECT_NEAR(r.centre().x, c.px, 1e-6) << c.name;
        EXPECT_NEAR(r.centre().y, c.py, 1e-6) << c.name;
    }
}

TEST(Navigator, TheDragFollowsTheLeftButtonAndEndsOnRelease) {
    NavRig r;
    handlers::navigator_press(r.editor->canvas_view(), r.drag(), 702, 497);
    handlers::navigator_move(r.editor->canvas_view(), r.drag(), 882, 632, true);
    EXPECT_NEAR(r.centre().x, 1600, 1e-6) << "a held move keeps centring";
    // Past the box's edge the view stays at the picture's edge.
    handlers::navigator_move(r.editor->canvas_view(), r.drag(), 900, 700, true);
    EXPECT_NEAR(r.centre().x, 1600, 1e-6);
    EXPECT_NEAR(r.centre().y, 1200, 1e-6);

    // A move without the button ends the drag and leaves the view; later held moves do nothing.
    handlers::navigator_move(r.editor->canvas_view(), r.drag(), 702, 497, false);
    EXPECT_FALSE(r.editor->handlers_part().navigator_dragging());
    handlers::navigator_move(r.editor->canvas_view(), r.drag(), 702, 497, true);
    EXPECT_NEAR(r.centre().x, 1600, 1e-6) << "no drag: the view stays";

    handlers::navigator_press(r.editor->canvas_view(), r.drag(), 792, 564.5);
    handlers::navigator_release(r.drag());
    EXPECT_FALSE(r.editor->handlers_part().navigator_dragging()) << "the release ends the drag";
    handlers::navigator_move(r.editor->canvas_view(), r.drag(), 702, 497, true);
    EXPECT_NEAR(r.centre().x, 800, 1e-6);
}

TEST(Navigator, WithoutATabPictureOrCanvasTheViewStays) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        void (*prepare)(NavRig&);
        double x, y;
    };
    const Case cases[] = {
        {"no tab", [](NavRig& r) { r.editor->active_tab.reset(); }, 792, 564.5},
        {"no navigator picture",
         [](NavRig& r) { r.editor->panels_view_part().set_navigator_picture_size(std::nullopt); },
         792, 564.5},
        {"an empty navigator picture",
         [](NavRig& r) {
             r.editor->panels_view_part().set_navigator_picture_size(
                 std::pair<double, double>(0, 0));
         },
         792, 564.5},
        {"no canvas bounds", [](NavRig& r) { r.view.bounds->reset(); }, 792, 564.5},
        {"a pointer that is not a number", [](NavRig&) {}, nan, 564.5},
    };
    for (const Case& c : cases) {
        NavRig r;
        c.prepare(r);
        const canvas::view::ViewTransform before = r.view.view.transform;
        handlers::navigator_press(r.editor->canvas_view(), r.drag(), c.x, c.y);
        EXPECT_TRUE(r.editor->handlers_part().navigator_dragging())
            << c.name << ": the flag follows the press";
        handlers::navigator_move(r.editor->canvas_view(), r.drag(), c.x, c.y, true);
        EXPECT_EQ(r.view.view.transform, before) << c.name;
    }
    // No canvas at all: nothing to move and nothing breaks.
    NavRig r;
    r.editor->canvas_refresh().detach_canvas(r.view);
    handlers::navigator_press(r.editor->canvas_view(), r.drag(), 792, 564.5);
    EXPECT_EQ(r.view.view.transform.pan_x, 0);
}

}  // namespace
}  // namespace navigator_handlers_test
}  // namespace corvel_app::editor
