// The canvas view's mapping and view operations.
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "canvas/view/tile_canvas.h"

namespace tile_canvas_test {

using namespace canvas::view;

namespace {

// Checks how a TileCanvas maps between view and picture points, and how zoom, turn and fit change
// its view. The operations compute a target transform and either apply it at once, when no start
// time is given, or store it as the animation's target and leave the current transform for the
// frames to move. Many tests pick the picture point under an anchor first, run the operation, and
// then require that point to show at the same place. The last tests cover tile footprints, tile
// keys and the clock. Each test builds its own canvas, so their order does not matter.
constexpr double nan_v = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_v = std::numeric_limits<double>::infinity();

// The default size puts the middle of the view at (500, 400), the point the turn tests use. The
// animation stays idle as in a new canvas, so a test that needs a running one must start it.
TileCanvas canvas_with(ViewTransform t, double w = 1000, double h = 800) {
    TileCanvas c;
    c.view.transform = t;
    c.view.view_width = w;
    c.view.view_height = h;
    return c;
}

// Where a picture point lands under a transform, computed from the formula and not the matrix.
Point shown_at(const ViewTransform& t, Point p) {
    // Turn, then scale, then pan. With y pointing down, a positive rotation turns clockwise: at a
    // quarter turn the picture point (1, 0) shows straight below the picture's origin.
    return {t.pan_x + t.zoom * (p.x * std::cos(t.rotation) - p.y * std::sin(t.rotation)),
            t.pan_y + t.zoom * (p.x * std::sin(t.rotation) + p.y * std::cos(t.rotation))};
}

void expect_near(Point got, Point want, double tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

}  // namespace

TEST(CanvasViewState, NewCanvasStartsIdleAtZoomOne) {
    const TileCanvas c;
    EXPECT_EQ(c.view.animation.kind, ViewAnimationKind::idle);
    EXPECT_EQ(c.view.transform, (ViewTransform{0, 0, 1, 0}));
    EXPECT_EQ(c.view.view_width, 1);
    EXPECT_EQ(c.view.view_height, 1);
    EXPECT_EQ(c.view.scale_factor, 1);
    // The zoom and fit tests below count on these two limits when they expect a request to be
    // clamped to 0.01 or 128.
    EXPECT_EQ(c.view.min_zoom, 0.01);
    EXPECT_EQ(c.view.max_zoom, 128);
    EXPECT_EQ(c.tile_side, 256u);
}

TEST(ViewMapping, ViewToPictureUndoesPictureToView) {
    // A fixed seed repeats the same draws on each run with a given library, so a failure can be
    // reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pan(-5000, 5000), zoom(0.01, 128), rot(-3.2, 3.2),
        pt(-10000, 10000);
    for (int i = 0; i < 200; ++i) {
        // The braces evaluate their members from left to right, so the order of the draws is fixed
        // too.
        const ViewTransform t{pan(rng), pan(rng), zoom(rng), rot(rng)};
        const TileCanvas c = canvas_with(t);
        const Point p{pt(rng), pt(rng)};
        const Point v = shown_at(t, p);
        // At zoom 0.01 this allows an error of about 1e-3 picture pixels, at zoom 100 about 1e-7.
        expect_near(c.picture_to_view_point(p.x, p.y), v, 1e-6, "forward");
        // The error of the inverse grows with the picture coordinate over the zoom.
        expect_near(c.view_to_picture_point(v.x, v.y), p, 1e-9 * (1 + 1e4 / t.zoom), "back");
    }
}

// The inverse divides by the determinant, which is the zoom squared: a zoom of 1e-151 leaves about
// 1e-302. Such views fall back to the identity, so the pan is not taken off either and the point
// comes back exactly as given.
TEST(ViewMapping, SingularOrBrokenViewMapsPointsToThemselves) {
    struct Case {
        const char* name;
        ViewTransform t;
    } cases[] = {
        {"zoom 0", {10, 20, 0, 0}},
        {"zoom below 1e-150", {10, 20, 1e-151, 0.3}},
        {"zoom not a number", {10, 20, nan_v, 0}},
        {"zoom infinite", {10, 20, inf_v, 0}},
        {"rotation not a number", {10, 20, 2, nan_v}},
    };
    for (const Case& k : cases) {
        const TileCanvas c = canvas_with(k.t);
        EXPECT_EQ(c.view_to_picture_point(123.5, -7), (Point{123.5, -7})) << k.name;
    }
}

// The result is the upright box around the view's four corners mapped back into the picture. For
// the plain view the left edge is (0 - 10) / 2 = -5 and the right one (200 - 10) / 2 = 95. At an
// eighth turn the box of a 100 x 100 view is as wide as its diagonal, 141.42.
TEST(ViewMapping, VisiblePictureRect) {
    struct Case {
        const char* name;
        ViewTransform t;
        double w, h;
        Box want;
    } cases[] = {
        {"plain view at zoom 2", {10, 20, 2, 0}, 200, 100, {-5, -10, 95, 40}},
        {"quarter turn", {100, 0, 1, pi / 2}, 100, 50, {0, 0, 50, 100}},
        {"an eighth turn grows the box",
         {0, 0, 1, pi / 4},
         100,
         100,
         {0, -70.710678, 141.421356, 70.710678}},
        {"singular view shows view points", {10, 20, 0, 0}, 30, 40, {0, 0, 30, 40}},
    };
    for (const Case& k : cases) {
        const Box b = canvas_with(k.t, k.w, k.h).visible_picture_rect();
        EXPECT_NEAR(b.left, k.want.left, 1e-5) << k.name;
        EXPECT_NEAR(b.top, k.want.top, 1e-5) << k.name;
        EXPECT_NEAR(b.right, k.want.right, 1e-5) << k.name;
        EXPECT_NEAR(b.bottom, k.want.bottom, 1e-5) << k.name;
    }
}

// Finite requests are clamped, negative ones included, while a request that is not finite keeps
// the current zoom: plus infinity gives 1.25 here and not the maximum of 128.
TEST(ZoomAboutPoint, ClampsToLimitsAndKeepsThePointUnderTheCursor) {
    struct Case {
        const char* name;
        double requested, want;
    } cases[] = {
        {"inside the limits", 3, 3},
        {"above the maximum", 1000, 128},
        {"below the minimum", 0.001, 0.01},
        {"negative", -2, 0.01},
        {"not a number keeps the zoom", nan_v, 1.25},
        {"infinity keeps the zoom", inf_v, 1.25},
        {"minus infinity keeps the zoom", -inf_v, 1.25},
    };
    const ViewTransform start{-40, 75, 1.25, 0.7};
    const TileCanvas c = canvas_with(start);
    const Point anchor{321, 123};
    // Taken before the zoom, this is the picture point that the returned transform must still show
    // at the anchor.
    const Point under = c.view_to_picture_point(anchor.x, anchor.y);
    for (const Case& k : cases) {
        const ViewTransform t = c.zoom_about_point(k.requested, anchor.x, anchor.y);
        EXPECT_EQ(t.zoom, k.want) << k.name;
        EXPECT_EQ(t.rotation, start.rotation) << k.name;
        expect_near(shown_at(t, under), anchor, 1e-9, k.name);
        EXPECT_EQ(c.view.transform, start) << k.name << ": the canvas is left as it is";
    }
}

// A view of zoom 0 has no inverse, yet the requested zoom is still taken, so zooming leads out of
// the singular view.
TEST(ZoomAboutPoint, SingularViewTakesTheViewPointAsThePicturePoint) {
    const TileCanvas c = canvas_with({10, 20, 0, 0});
    const ViewTransform t = c.zoom_about_point(2, 50, 60);
    // p = (50, 60) itself, so pan = (50, 60) - 2 * (50, 60).
    EXPECT_EQ(t, (ViewTransform{-50, -60, 2, 0}));
}

// A step goes to the next preset above or below the current zoom. A zoom within a small relative
// distance of a preset counts as standing on it: 0.9995 steps in to 1.5, whereas 0.999 is far
// enough off to step to 1 first. Without that slack, a zoom a rounding error below 1 would spend a
// step on an invisible change.
TEST(ZoomStep, MovesToTheNextPreset) {
    struct Case {
        const char* name;
        double zoom;
        int direction;
        double want;
    } cases[] = {
        {"1 in", 1, +1, 1.5},
        {"1 out", 1, -1, 0.6667},
        {"0.7 in", 0.7, +1, 1},
        {"0.7 out", 0.7, -1, 0.6667},
        {"0.6667 out", 0.6667, -1, 0.5},
        {"0 counts as out", 1, 0, 0.6667},
        {"just below a preset counts as the preset", 0.9995, +1, 1.5},
        {"0.1 % below a preset does not", 0.999, +1, 1},
        {"just above a preset counts as the preset going out", 1.0005, -1, 0.6667},
        {"largest preset in does nothing", 128, +1, 128},
        {"smallest preset out does nothing", 0.01, -1, 0.01},
        {"second-largest in", 96, +1, 128},
    };
    const Point anchor{300, 200};
    for (const Case& k : cases) {
        TileCanvas c = canvas_with({15, -30, k.zoom, 0.4});
        const Point under = c.view_to_picture_point(anchor.x, anchor.y);
        c.zoom_step(k.direction, anchor.x, anchor.y, std::nullopt);
        // Compared exactly, because a step lands on the preset itself and not on a product of
        // factors that could drift.
        EXPECT_EQ(c.view.transform.zoom, k.want) << k.name;
        EXPECT_EQ(c.view.animation.kind, ViewAnimationKind::idle) << k.name;
        expect_near(c.picture_to_view_point(under.x, under.y), anchor, 1e-9, k.name);
    }
}

TEST(ZoomStep, WithAStartTimeAnimatesAboutTheAnchor) {
    TileCanvas c = canvas_with({15, -30, 1, 0.4});
    const ViewTransform before = c.view.transform;
    const MonoTime t0{42, 5};
    c.zoom_step(+1, 300, 200, t0);
    const ViewAnimation& a = c.view.animation;
    EXPECT_EQ(a.kind, ViewAnimationKind::about_anchor);
    EXPECT_EQ(a.anchor, (Point{300, 200}));
    EXPECT_EQ(a.start, t0);
    EXPECT_EQ(a.easing, (Easing{0.2, 0.0, 0.0, 1.0}));
    EXPECT_EQ(a.duration, (MonoDuration{0, 160'000'000}));
    EXPECT_EQ(a.from, before);
    // The expected target can be computed after the step only because the current transform has
    // not moved yet.
    EXPECT_EQ(a.to, c.zoom_about_point(1.5, 300, 200));
    EXPECT_EQ(c.view.transform, before) << "the frames move the view, not the step";
}

// Quick repeated steps must add up. The first step aims at 1.5, so the second goes on to 2 even
// though the view has only reached 1.22, from where the next preset would be 1.5 again.
TEST(ZoomStep, DuringAnAnimationAdvancesFromItsTarget) {
    TileCanvas c = canvas_with({15, -30, 1, 0.4});
    c.zoom_step(+1, 300, 200, MonoTime{1, 0});
    // Halfway there, as a frame would leave it.
    c.view.transform = c.zoom_about_point(1.22, 300, 200);
    // The new animation starts from what is shown now and not from the old target, so the view
    // does not jump. The new target is also worked out from this transform, about the new anchor.
    const ViewTransform halfway = c.view.transform;
    c.zoom_step(+1, 310, 190, MonoTime{1, 50'000'000});
    EXPECT_EQ(c.view.animation.to, c.zoom_about_point(2, 310, 190));
    EXPECT_EQ(c.view.animation.to.zoom, 2);
    EXPECT_EQ(c.view.animation.from, halfway);
    EXPECT_EQ(c.view.animation.anchor, (Point{310, 190}));

    // Beyond the last preset a step leaves the running animation alone.
    c.view.animation.to.zoom = 128;
    const ViewAnimation running = c.view.animation;
    // The later start time is what would give a restart away: had the step begun a new animation,
    // its start would be 2 seconds.
    c.zoom_step(+1, 0, 0, MonoTime{2, 0});
    EXPECT_EQ(c.view.animation.kind, running.kind);
    EXPECT_EQ(c.view.animation.to, running.to);
    EXPECT_EQ(c.view.animation.start, running.start);

    // A target that is not a number finds no preset either way.
    c.view.animation.to.zoom = nan_v;
    // Comparisons with NaN are false, so neither a larger nor a smaller preset is found and the
    // running animation keeps its start.
    c.zoom_step(-1, 0, 0, MonoTime{3, 0});
    EXPECT_EQ(c.view.animation.start, running.start);
}

// The cases fix which rule goes first. A transform that is not finite is refused before anything
// else, even the end of the running animation. A target equal to the current transform, or a
// missing start time, leaves the view idle. Otherwise an animation starts, and whether an anchor
// was given decides its kind.
TEST(ChangeView, AppliesAtOnceOrAnimates) {
    const ViewTransform now{1, 2, 3, 0.5}, other{4, 5, 6, -0.5};
    struct Case {
        const char* name;
        ViewTransform to;
        std::optional<MonoTime> start;
        std::optional<Point> anchor;
        ViewAnimationKind kind;
        ViewTransform after;
    } cases[] = {
        {"no start time applies at once", other, std::nullopt, Point{1, 1}, ViewAnimationKind::idle,
         other},
        {"the same transform stays idle", now, MonoTime{9, 0}, std::nullopt,
         ViewAnimationKind::idle, now},
        {"about the middle without an anchor", other, MonoTime{9, 0}, std::nullopt,
         ViewAnimationKind::about_middle, now},
        {"about the anchor", other, MonoTime{9, 0}, Point{7, 8}, ViewAnimationKind::about_anchor,
         now},
        {"a transform that is not finite changes nothing",
         {nan_v, 0, 1, 0},
         std::nullopt,
         std::nullopt,
         ViewAnimationKind::about_middle,
         now},
        {"an infinite zoom changes nothing",
         {0, 0, inf_v, 0},
         MonoTime{9, 0},
         std::nullopt,
         ViewAnimationKind::about_middle,
         now},
    };
    for (const Case& k : cases) {
        TileCanvas c = canvas_with(now);
        // A running animation, so that ending it shows.
        c.view.animation.kind = ViewAnimationKind::about_middle;
        // This target differs from those in the cases, so one left over from here cannot pass for
        // a newly set one below.
        c.view.animation.to = {0, 0, 9, 0};
        c.change_view(k.to, k.start, k.anchor);
        EXPECT_EQ(c.view.animation.kind, k.kind) << k.name;
        EXPECT_EQ(c.view.transform, k.after) << k.name;
        // Idle cases have no target to check, and the refused ones still carry the target set
        // above. The two broken transforms have their bad value in pan_x or in zoom, so testing
        // those two fields is enough.
        if (k.kind != ViewAnimationKind::idle && std::isfinite(k.to.pan_x) &&
            std::isfinite(k.to.zoom)) {
            EXPECT_EQ(c.view.animation.to, k.to) << k.name;
            EXPECT_EQ(c.view.animation.from, now) << k.name;
        }
    }
}

// The room is the view less the margin on both sides, at least one pixel, and the smaller of the
// two ratios becomes the zoom. For the landscape picture that is min(904 / 4000, 704 / 3000) =
// 0.226, and the pan is 500 - 0.226 * 2000 = 48 across and 400 - 0.226 * 1500 = 61 down. A quarter
// turn swaps the picture's sides, so 704 / 4000 = 0.176 decides.
TEST(FitToView, ShowsTheRectangleAsLargeAsFits) {
    struct Case {
        const char* name;
        Box rect;
        double w, h, margin, rotation;
        double zoom;
        Point pan;
    } cases[] = {
        {"landscape picture", {0, 0, 4000, 3000}, 1000, 800, 48, 0, 0.226, {48, 61}},
        {"quarter turn fits the turned size",
         {0, 0, 4000, 3000},
         1000,
         800,
         48,
         pi / 2,
         0.176,
         {764, 48}},
        {"view narrower than the margins has a room of one pixel",
         {0, 0, 0.5, 0.5},
         80,
         800,
         48,
         0,
         2,
         {39.5, 399.5}},
        {"an empty rectangle takes the largest zoom",
         {10, 20, 10, 20},
         1000,
         800,
         48,
         0,
         128,
         {500 - 1280, 400 - 2560}},
        {"a huge rectangle takes the smallest zoom",
         {0, 0, 1e9, 1e9},
         1000,
         800,
         48,
         0,
         0.01,
         {500 - 5e6, 400 - 5e6}},
        {"a reversed rectangle fits as its box",
         {4000, 3000, 0, 0},
         1000,
         800,
         48,
         0,
         0.226,
         {48, 61}},
    };
    for (const Case& k : cases) {
        // The rotation is an input to the fit and must come out unchanged; the starting zoom and
        // pan have no part in the result.
        TileCanvas c = canvas_with({0, 0, 1, k.rotation}, k.w, k.h);
        c.fit_to_view(k.rect, k.margin, std::nullopt);
        const ViewTransform& t = c.view.transform;
        EXPECT_NEAR(t.zoom, k.zoom, 1e-12) << k.name;
        EXPECT_NEAR(t.pan_x, k.pan.x, 1e-6) << k.name;
        EXPECT_NEAR(t.pan_y, k.pan.y, 1e-6) << k.name;
        EXPECT_EQ(t.rotation, k.rotation) << k.name;
        EXPECT_EQ(c.view.animation.kind, ViewAnimationKind::idle) << k.name;
        // The rectangle's middle is in the middle of the view.
        expect_near(
            shown_at(t, {(k.rect.left + k.rect.right) / 2, (k.rect.top + k.rect.bottom) / 2}),
            {k.w / 2, k.h / 2}, 1e-6, k.name);
    }
}

// At these angles the size to fit is that of the box around the turned picture. The test states no
// zoom but measures where the corners land.
TEST(FitToView, TurnedPictureStaysInsideTheMargins) {
    for (double rotation : {0.3, -1.1, 2.5, pi}) {
        TileCanvas c = canvas_with({0, 0, 1, rotation}, 1200, 700);
        c.fit_to_view({0, 0, 640, 480}, 56, std::nullopt);
        const ViewTransform& t = c.view.transform;
        double x0 = inf_v, y0 = inf_v, x1 = -inf_v, y1 = -inf_v;
        // The transform is affine, so the shown picture's outermost points are among its four
        // corners.
        for (Point p : {Point{0, 0}, Point{640, 0}, Point{0, 480}, Point{640, 480}}) {
            const Point v = shown_at(t, p);
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
        // Touches the margin on one axis and stays inside it on the other.
        EXPECT_GE(x0, 56 - 1e-6) << rotation;
        EXPECT_LE(x1, 1200 - 56 + 1e-6) << rotation;
        EXPECT_GE(y0, 56 - 1e-6) << rotation;
        EXPECT_LE(y1, 700 - 56 + 1e-6) << rotation;
        // The left and top margins suffice here: the picture is centred, so touching one margin
        // means touching the opposite one as well.
        EXPECT_TRUE(std::abs(x0 - 56) < 1e-6 || std::abs(y0 - 56) < 1e-6) << rotation;
    }
}

TEST(FitToView, AnimatesAboutTheMiddleAndStaysIdleWhenAlreadyThere) {
    TileCanvas c = canvas_with({0, 0, 1, 0});
    c.fit_to_view({0, 0, 4000, 3000}, 48, MonoTime{5, 0});
    EXPECT_EQ(c.view.animation.kind, ViewAnimationKind::about_middle);
    EXPECT_EQ(c.view.transform, (ViewTransform{0, 0, 1, 0}));

    // At the fitted view, a zoom step starts an animation; fitting again with a start time
    // targets the current transform, so it ends the animation and stays idle.
    c.fit_to_view({0, 0, 4000, 3000}, 48, std::nullopt);
    const ViewTransform fitted = c.view.transform;
    c.zoom_step(+1, 10, 10, MonoTime{6, 0});
    // Without a running animation, the idle state expected after the next fit would prove nothing.
    ASSERT_EQ(c.view.animation.kind, ViewAnimationKind::about_anchor);
    // The zoom step left the transform, the view size and the rotation alone, so this fit arrives
    // at the same transform again.
    c.fit_to_view({0, 0, 4000, 3000}, 48, MonoTime{6, 1});
    EXPECT_EQ(c.view.animation.kind, ViewAnimationKind::idle);
    EXPECT_EQ(c.view.transform, fitted);
}

// No start time is given, so a result would be applied at once and show in the transform. The
// infinite rectangle has no usable middle either, since minus infinity plus infinity is NaN.
TEST(FitToView, UnusableInputChangesNothing) {
    struct Case {
        const char* name;
        Box rect;
        double margin;
    } cases[] = {
        {"rectangle not a number", {0, 0, nan_v, 10}, 48},
        {"infinite rectangle", {-inf_v, 0, inf_v, 10}, 48},
        {"margin not a number", {0, 0, 10, 10}, nan_v},
    };
    for (const Case& k : cases) {
        TileCanvas c = canvas_with({3, 4, 2, 0.5});
        c.fit_to_view(k.rect, k.margin, std::nullopt);
        EXPECT_EQ(c.view.transform, (ViewTransform{3, 4, 2, 0.5})) << k.name;
    }
}

// The range runs from -pi, excluded, to pi, included, which leaves one value for each direction.
// The half turn lies on the seam: 7 pi is three full turns and a half, and rounding must not tip
// it over to -pi. Angles that are not finite become 0.
TEST(Rotation, NormalizeKeepsAnglesInTheHalfOpenTurn) {
    struct Case {
        const char* name;
        double in, want;
    } cases[] = {
        {"zero", 0, 0},
        {"pi stays", pi, pi},
        {"minus pi becomes pi", -pi, pi},
        {"three quarter turns", 3 * pi / 2, -pi / 2},
        {"minus three quarter turns", -3 * pi / 2, pi / 2},
        {"a full turn", two_pi, 0},
        {"three and a half turns", 7 * pi, pi},
        {"a small angle", 0.25, 0.25},
        {"not a number", nan_v, 0},
        {"infinity", inf_v, 0},
    };
    for (const Case& k : cases) EXPECT_NEAR(normalize_rotation(k.in), k.want, 1e-12) << k.name;
    EXPECT_EQ(normalize_rotation(-pi), pi) << "exactly, not just near";
}

// A step is pi / 8, so sixteen make a full turn. Nine right turns reach 9 pi / 8, which wraps to
// -7 pi / 8; a hundred make 12.5 pi, six full turns and a quarter.
TEST(Rotation, RepeatedTurnsStayInRangeAndOnTheGrid) {
    struct Case {
        const char* name;
        int direction, turns;
        double want;
    } cases[] = {
        {"sixteen left turns come back to 0", -1, 16, 0},
        {"eight right turns end at pi", +1, 8, pi},
        {"eight left turns end at pi", -1, 8, pi},
        {"nine right turns pass over to the negative side", +1, 9, -7 * pi / 8},
        {"a hundred right turns", +1, 100, pi / 2},
    };
    for (const Case& k : cases) {
        TileCanvas c = canvas_with({0, 0, 1, 0});
        for (int i = 0; i < k.turns; ++i) {
            c.turn_step(k.direction, 500, 400, std::nullopt);
            const double r = c.view.transform.rotation;
            EXPECT_TRUE(r > -pi && r <= pi) << k.name << " after turn " << i + 1 << ": " << r;
        }
        // Exact equality shows that rounding errors do not add up over the turns, not even over a
        // hundred.
        EXPECT_EQ(c.view.transform.rotation, k.want) << k.name;
    }
}

TEST(Rotation, TurnsAboutTheViewPoint) {
    TileCanvas c = canvas_with({-20, 35, 0.8, 0.1});
    const Point anchor{410, 270};
    const Point under = c.view_to_picture_point(anchor.x, anchor.y);
    c.turn_step(+1, anchor.x, anchor.y, std::nullopt);
    // A step adds pi / 8 to the angle it finds: 0.1 lies off the grid and is not pulled onto it.
    EXPECT_NEAR(c.view.transform.rotation, 0.1 + pi / 8, 1e-15);
    EXPECT_EQ(c.view.transform.zoom, 0.8);
    expect_near(c.picture_to_view_point(under.x, under.y), anchor, 1e-9, "turn");

    // Reset: rotation 0 about the middle of the view.
    const Point mid = c.view_to_picture_point(500, 400);
    // rotate_about_point only returns a transform; change_view puts it in place.
    c.change_view(c.rotate_about_point(0, 500, 400), std::nullopt, std::nullopt);
    EXPECT_EQ(c.view.transform.rotation, 0);
    expect_near(c.picture_to_view_point(mid.x, mid.y), {500, 400}, 1e-9, "reset");

    EXPECT_EQ(c.rotate_about_point(nan_v, 1, 1).rotation, 0) << "not finite keeps the rotation";
    // A requested angle is brought into range as well: three quarter turns one way become a
    // quarter turn the other way.
    EXPECT_NEAR(c.rotate_about_point(3 * pi / 2, 1, 1).rotation, -pi / 2, 1e-15);
}

// As with zoom steps, turns build on the target: pi / 8 + pi / 8 = pi / 4. Counting from the shown
// pi / 16 would give 3 pi / 16 and lose part of the first turn.
TEST(Rotation, TurnDuringAnAnimationAdvancesFromItsTarget) {
    TileCanvas c = canvas_with({0, 0, 1, 0});
    c.turn_step(+1, 500, 400, MonoTime{1, 0});
    EXPECT_EQ(c.view.animation.kind, ViewAnimationKind::about_anchor);
    EXPECT_EQ(c.view.animation.to.rotation, pi / 8);
    c.view.transform.rotation = pi / 16;  // a frame halfway
    c.turn_step(+1, 500, 400, MonoTime{1, 80'000'000});
    EXPECT_EQ(c.view.animation.to.rotation, pi / 4);
    EXPECT_EQ(c.view.transform.rotation, pi / 16);
}

// A tile covers 256 / 2^level picture pixels a side: 128 at level 1 and 512 at level -1, where
// column 1 spans 512 to 1024. Sharing just an edge counts as a miss, and so does a rectangle with
// a NaN in it. At a quarter turn, row 0 and column 0 cover x from 0 to 256 and y from -256 to 0.
TEST(TileFootprint, MissesOnlyRectanglesItDoesNotOverlap) {
    struct Case {
        const char* name;
        // The key's fields are rotation, level, column and row, in that order.
        TileKey key;
        Box rect;
        bool misses;
    } cases[] = {
        {"inside", {0, 0, 0, 0}, {10, 10, 20, 20}, false},
        {"covering", {0, 0, 0, 0}, {-1e6, -1e6, 1e6, 1e6}, false},
        {"touching the right edge", {0, 0, 0, 0}, {256, 0, 300, 10}, true},
        {"one pixel over the right edge", {0, 0, 0, 0}, {255, 0, 300, 10}, false},
        {"touching the bottom edge", {0, 0, 0, 0}, {0, 256, 10, 300}, true},
        {"touching the left edge", {0, 0, 1, 0}, {200, 0, 256, 10}, true},
        {"next column", {0, 0, 1, 0}, {300, 0, 310, 10}, false},
        {"a finer level covers half", {0, 1, 0, 0}, {128, 0, 200, 10}, true},
        {"a finer level, just inside", {0, 1, 0, 0}, {127, 0, 200, 10}, false},
        {"a coarser level covers twice", {0, -1, 1, 0}, {1000, 0, 1100, 10}, false},
        {"a coarser level, past its end", {0, -1, 1, 0}, {1024, 0, 1100, 10}, true},
        {"negative row", {0, 0, 0, -1}, {0, -10, 10, -5}, false},
        {"quarter turn puts row 0 above the picture", {pi / 2, 0, 0, 0}, {0, -10, 10, -5}, false},
        {"quarter turn, below", {pi / 2, 0, 0, 0}, {0, 1, 10, 5}, true},
        {"rectangle not a number", {0, 0, 0, 0}, {nan_v, 0, 10, 10}, true},
        {"a line along the edge", {0, 0, 0, 0}, {256, 10, 256, 20}, true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(TileCanvas::tile_misses_rect(k.key, 256, k.rect), k.misses) << k.name;
}

TEST(TileFootprint, TileMatrixPlacesTheTileSquare) {
    // Brute force: picture points inside the footprint map into [0, N) of tile space.
    const TileKey key{0.6, 2, -3, 5};
    const Affine m = tile_matrix(key, 256);
    // Going back through the inverse gives the picture point under each tile point; the level
    // coordinates are then worked out by hand, independently of the matrix.
    const Affine inv = m.inverse();
    for (Point q : {Point{0, 0}, Point{256, 0}, Point{256, 256}, Point{0, 256}, Point{100, 17}}) {
        const Point p = inv.apply(q);
        // Two to the power of the key's level, 2. The tile's own corner (0, 0) must then come out
        // at (-768, 1280), which is 256 times column -3 and row 5.
        const double k = 4;
        const Point level{k * (p.x * std::cos(0.6) - p.y * std::sin(0.6)),
                          k * (p.x * std::sin(0.6) + p.y * std::cos(0.6))};
        expect_near(level, {q.x + 256 * key.col, q.y + 256 * key.row}, 1e-9, "level space");
    }
}

// Compared by value, a NaN rotation would not equal itself and a hash map could not find its own
// entry again. Bit patterns avoid that, at the price that 0.0 and -0.0 are different keys.
TEST(TileKeyEquality, ComparesRotationBitPatterns) {
    EXPECT_EQ((TileKey{nan_v, 1, 2, 3}), (TileKey{nan_v, 1, 2, 3}));
    EXPECT_FALSE((TileKey{0.0, 1, 2, 3}) == (TileKey{-0.0, 1, 2, 3}));
    EXPECT_FALSE((TileKey{0.5, 1, 2, 3}) == (TileKey{0.5, 1, 2, 4}));
}

TEST(MonoClock, NeverGoesBack) {
    // The two declarators are evaluated in order, so a is read before b. Equal readings are
    // allowed, as the clock may not have ticked in between.
    const MonoTime a = mono_now(), b = mono_now();
    EXPECT_LE(a, b);
    // The nanoseconds stay below one second, so each time has a single form as seconds and
    // nanoseconds.
    EXPECT_LT(a.nanos, 1'000'000'000u);
}

}  // namespace tile_canvas_test
