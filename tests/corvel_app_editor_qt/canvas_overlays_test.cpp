// The overlays above the picture, painted into an image and probed: grids, the brush outline and
// the rulers follow the zoom and the view's turn.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "corvel_app/editor/picture_geometry.h"
#include "corvel_app/editor/qt/canvas_area.h"
#include "shell_qt/qt_app.h"

namespace corvel_app::editor::qt {
namespace canvas_overlays_test {
namespace {

namespace cv = canvas::view;
// Paints the overlays onto a flat image of this grey and looks for pixels that no longer have it.
// A test sets up overlay state and a view, has both painted into an image of the view's size, then
// counts changed pixels or probes single ones. The view has no pan, so in an unturned view the
// picture point (x, y) lies at image pixel (x * zoom, y * zoom). The cursor test at the end paints
// nothing and checks only the choice of shape.
const QRgb grey = qRgb(128, 128, 128);

// The rotation is in radians. At zoom 2, for example, the picture's x = 50 falls on image column
// 100.
cv::TileCanvas view_at(double zoom, double rotation = 0, double w = 400, double h = 300) {
    cv::TileCanvas c;
    c.view.view_width = w;
    c.view.view_height = h;
    c.view.transform = {0, 0, zoom, rotation};
    return c;
}

// Marks a document as present and places the picture at the origin; a test then switches on just
// the overlay it probes.
CanvasOverlay picture(double w, double h) {
    CanvasOverlay o;
    o.has_document = true;
    o.picture = {0, 0, w, h};
    return o;
}

QImage paint(const CanvasOverlay& o, const cv::TileCanvas& c) {
    test_support::qt_app();
    QImage img(int(c.view.view_width), int(c.view.view_height),
               QImage::Format_ARGB32_Premultiplied);
    // Has to be the same colour as the constant the probes compare with. It is opaque, so the
    // premultiplied format gives it back unchanged.
    img.fill(QColor(128, 128, 128));  // white and black outlines both show on grey
    QPainter p(&img);
    paint_canvas_overlays(p, o, c, false);
    return img;
}

// The comparison is exact: a faint antialiased edge counts as much as a solid line.
int changed_pixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != grey;
    return n;
}

TEST(CanvasOverlays, GridOnlyWhenItsLinesAreSixPixelsApart) {
    struct Case {
        double zoom;
        bool drawn;
    };
    // With a spacing of 48, zoom 0.125 puts the lines exactly 6 pixels apart, which is still
    // drawn; zoom 0.1 gives 4.8, which is not.
    for (const Case& k : {Case{0.125, true}, Case{0.1, false}}) {
        CanvasOverlay o = picture(3000, 2000);
        o.grid = 48;
        EXPECT_EQ(changed_pixels(paint(o, view_at(k.zoom))) > 0, k.drawn) << k.zoom;
    }
    // A picture 100 wide with a spacing of 50 has one vertical line, at x = 50.
    CanvasOverlay o = picture(100, 40);
    o.grid = 50;
    const QImage img = paint(o, view_at(2));
    int columns = 0;
    // Row 20 crosses the picture, which is 200 x 80 pixels in this view, away from its top and
    // bottom edges.
    for (int x = 0; x < 400; ++x) columns += img.pixel(x, 20) != grey;
    EXPECT_GE(columns, 1);
    // A line on the border between two pixels may colour both columns.
    EXPECT_LE(columns, 2);
    EXPECT_NE(img.pixel(100, 20), grey);
}

TEST(CanvasOverlays, PixelGridFromZoomEightInAnUnturnedViewOnly) {
    struct Case {
        double zoom, rotation;
        bool drawn;
    };
    // The limit of 8 is inclusive. A half turn is refused as well, although its lines would still
    // be upright and level.
    for (const Case& k :
         {Case{8, 0, true}, Case{7.9, 0, false}, Case{8, 0.1, false}, Case{8, cv::pi, false}}) {
        CanvasOverlay o = picture(100, 100);
        o.pixel_grid = true;
        const QImage img = paint(o, view_at(k.zoom, k.rotation));
        EXPECT_EQ(changed_pixels(img) > 0, k.drawn) << k.zoom << " turned " << k.rotation;
        if (k.drawn) {
            // At zoom 8 the lines fall on multiples of 8. Row 3 lies between two level lines, so
            // column 8 meets an upright one and column 12 is the middle of a cell.
            EXPECT_NE(img.pixel(8, 3), grey) << "a line at every picture pixel";
            EXPECT_EQ(img.pixel(12, 3), grey);
        }
    }
}

TEST(CanvasOverlays, BrushOutlineFromARadiusOfTwoWithAThirdCircleForSoftBrushes) {
    // Pixels changed along a ray from the middle outwards: one run per circle.
    auto circles = [](double size, float hardness) {
        CanvasOverlay o = picture(400, 300);
        o.brush_outline = true;
        // The middle of the 400 x 300 view; at zoom 1 without pan, picture and view positions
        // agree.
        o.pointer = cv::Point{200, 150};
        o.brush_size = size;
        o.brush_hardness = hardness;
        const QImage img = paint(o, view_at(1));
        int runs = 0;
        bool in = false;
        for (int x = 200; x < 400; ++x) {
            const bool on = img.pixel(x, 150) != grey;
            // Counts only the change from clear to drawn, so a circle several pixels thick is one
            // run, but circles that touch would also merge into one.
            runs += on && !in;
            in = on;
        }
        return std::pair{runs, changed_pixels(img)};
    };
    EXPECT_EQ(circles(3, 0.5f).second, 0) << "R = 1.5 shows nothing";
    EXPECT_GT(circles(4, 0.5f).second, 0) << "R = 2 shows";
    EXPECT_EQ(circles(12, 0.5f).first, circles(12, 1.0f).first) << "R = 6: no third circle";
    // At R = 30 the extra circle is far enough from the outline to form a run of its own. A
    // hardness of exactly 0.95 counts as hard.
    const int hard = circles(60, 0.95f).first, soft = circles(60, 0.5f).first;
    EXPECT_GT(soft, hard) << "a third circle below 0.95 hardness";
}

TEST(CanvasOverlays, AStraightenedCropFrameTurnsWithItsThirdsAndShadesWhatItThrowsAway) {
    for (const double angle : {15.0, -15.0}) {
        // Centred on (200, 150), which is the point the checks below turn about; change the box
        // and those numbers must follow.
        const CropBox box{100, 80, 300, 220, angle};
        CanvasOverlay o = picture(400, 300);
        o.crop = box;
        const auto corners = turned_crop_corners(box);
        for (std::size_t i = 0; i < 4; ++i) o.crop_frame[i] = {corners[i].x, corners[i].y};
        const auto thirds = turned_crop_thirds(box);
        for (std::size_t i = 0; i < 4; ++i)
            o.crop_thirds[i] = {
                {{thirds[i][0].x, thirds[i][0].y}, {thirds[i][1].x, thirds[i][1].y}}};
        const QImage img = paint(o, view_at(1));
        // Inside the turned frame: the box's point turned back lies within the box.
        auto in_frame = [&](double x, double y) {
            // Turns the point by the opposite angle, so the test against the box can be done with
            // its plain, unturned sides.
            const double a = -angle * cv::pi / 180, cx = 200, cy = 150;
            const double u = cx + std::cos(a) * (x - cx) - std::sin(a) * (y - cy);
            const double v = cy + std::sin(a) * (x - cx) + std::cos(a) * (y - cy);
            return u > box.left && u < box.right && v > box.top && v < box.bottom;
        };
        auto grey_level = [&](cv::Point p) { return qRed(img.pixel(int(p.x), int(p.y))); };
        // Just inside the turned corner 0, outside the unturned box: shown as it is.
        const cv::Point inside{corners[0].x + (200 - corners[0].x) * 0.06,
                               corners[0].y + (150 - corners[0].y) * 0.06};
        // These checks guard the probe itself: if the point were also inside the unturned box, a
        // frame that ignored the angle would pass.
        ASSERT_TRUE(in_frame(inside.x, inside.y));
        ASSERT_FALSE(inside.x > box.left && inside.x < box.right && inside.y > box.top &&
                     inside.y < box.bottom);
        EXPECT_EQ(grey_level(inside), 128) << angle;
        // Inside the unturned box near its corner, outside the turned frame: shaded.
        const cv::Point thrown{108, angle > 0 ? 88.0 : 212.0};
        // At 15 degrees (108, 88) turns back to about (95, 114), left of the box's edge at 100, so
        // it is thrown away. The other angle mirrors this at y = 212.
        ASSERT_FALSE(in_frame(thrown.x, thrown.y));
        EXPECT_LT(grey_level(thrown), 90) << angle;
        // The thirds, lighter than the picture, halfway along each line.
        for (const auto& t : thirds) {
            const cv::Point mid{(t[0].x + t[1].x) / 2, (t[0].y + t[1].y) / 2};
            // The midpoint is cut to whole pixels and can miss a thin line by one, so the lightest
            // of the nine pixels around it decides.
            int lightest = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    lightest = std::max(lightest, grey_level({mid.x + dx, mid.y + dy}));
            EXPECT_GT(lightest, 150) << angle;
        }
        // Away from the lines inside the frame nothing is drawn.
        EXPECT_EQ(grey_level({200 + 16, 150 + 9}), 128) << angle;
    }
}

TEST(CanvasOverlays, NothingWithoutADocumentButTheRulers) {
    CanvasOverlay o;
    o.grid = 10;
    o.pixel_grid = true;
    EXPECT_EQ(changed_pixels(paint(o, view_at(16))), 0);
    o.rulers = true;
    const QImage img = paint(o, view_at(16));
    EXPECT_NE(img.pixel(200, 10), grey);
    // Row 10 is inside the top band and row 21 just below it; column 200 is clear of the band at
    // the left.
    EXPECT_EQ(img.pixel(200, 21), grey) << "20-px bands";
}

TEST(CanvasOverlays, AntsRunAlongTheSelectionInDarkAndLightDashes) {
    auto outline = std::make_shared<SelectionOutline>();
    // The border of the box (10, 10)-(60, 40) in picture pixels, drawn at zoom 2.
    outline->horizontal_runs = {{10, 60, 10}, {10, 60, 40}};
    // A vertical run is x and then its range in y, while a horizontal run is its range in x and
    // then y.
    outline->vertical_runs = {{10, 10, 40}, {60, 10, 40}};
    CanvasOverlay o = picture(200, 100);
    o.selection_outline = outline;
    QImage img = paint(o, view_at(2));
    int dark = 0, light = 0;
    // Covers the top edge from picture x = 10 to 60 at zoom 2, 100 pixels in all. Asking for more
    // than 30 of either shade leaves room for blended pixels where the dashes meet.
    for (int x = 20; x < 120; ++x) {
        const QRgb c = img.pixel(x, 20);  // the top edge lies along view y = 20
        dark += qRed(c) < 60;
        light += qRed(c) > 200;
    }
    EXPECT_GT(dark, 30);
    EXPECT_GT(light, 30);
    EXPECT_EQ(img.pixel(60, 50), grey) << "inside stays clear";
    // Too complex: the bounds' rectangle instead of runs.
    auto box = std::make_shared<SelectionOutline>();
    box->too_complex = true;
    // At zoom 2 this is the rectangle (10, 10)-(100, 60), so the probes below hit its top and
    // right sides. There are no runs here that could have drawn them.
    box->bounds = {5, 5, 50, 30};
    o.selection_outline = box;
    img = paint(o, view_at(2));
    EXPECT_NE(img.pixel(40, 10), grey);
    EXPECT_NE(img.pixel(100, 40), grey);
    // Only runs near the view are dashed: one far outside paints nothing.
    auto far = std::make_shared<SelectionOutline>();
    far->horizontal_runs = {{100'000, 100'050, 100'000}};
    // The run starts at 200,000 in view pixels, far beyond the 400 x 300 image.
    o.selection_outline = far;
    EXPECT_EQ(changed_pixels(paint(o, view_at(2))), 0);
}

TEST(CanvasCursors, ByToolWithPanningFirst) {
    struct Case {
        std::optional<Tool> tool;
        bool middle, space;
        Qt::CursorShape want;
    };
    // A middle-button pan gives the closed hand even over the text tool, and held space gives the
    // open hand over the brush. Only without either does the tool decide, and with no tool the
    // cross is used.
    for (const Case& k : {Case{Tool::hand, false, false, Qt::OpenHandCursor},
                          Case{Tool::brush, false, true, Qt::OpenHandCursor},
                          Case{Tool::text, true, false, Qt::ClosedHandCursor},
                          Case{Tool::move, false, false, Qt::OpenHandCursor},
                          Case{Tool::zoom, false, false, Qt::PointingHandCursor},
                          Case{Tool::colour_picker, false, false, Qt::PointingHandCursor},
                          Case{Tool::edit_path_points, false, false, Qt::ArrowCursor},
                          Case{Tool::text, false, false, Qt::IBeamCursor},
                          Case{Tool::brush, false, false, Qt::CrossCursor},
                          Case{std::nullopt, false, false, Qt::CrossCursor}})
        EXPECT_EQ(cursor_shape(canvas_cursor(k.tool, k.middle, k.space)), k.want)
            << (k.tool ? int(*k.tool) : -1);
}

}  // namespace
}  // namespace canvas_overlays_test
}  // namespace corvel_app::editor::qt
