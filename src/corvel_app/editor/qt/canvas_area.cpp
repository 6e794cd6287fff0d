/*
 * Joins the editor to a Qt canvas widget: input events become editor commands, and editor changes
 * become repaints. Before a frame, before_each_frame gathers tool state, settings, cursor, first
 * fit and navigator; paint_overlay_layer then builds the overlay from that state and draws it over
 * the picture. The overlay last drawn is kept, since it decides which band the marching dashes
 * repaint and whether their timer runs. The navigator is a child widget whose picture is rendered
 * in the background and handed back on the UI thread. The constructor registers the widget with
 * the editor and the destructor undoes it.
 */
#include "corvel_app/editor/qt/canvas_area.h"
#include "corvel_app/editor/selection_outline.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPolygonF>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "canvas/qt/paint.h"
#include "common/pool.h"
#include "corvel_app/editor/commands/canvas_input.h"
#include "corvel_app/editor/commands/file_drop.h"
#include "corvel_app/editor/handlers/navigator_handlers.h"
#include "corvel_app/editor/refresh.h"
#include "l10n/canvas_texts.h"
#include "raster/view_render.h"
#include "shell/preferences.h"
#include "shell/qt/preferences_value.h"
#include "ui/components/focus_ring.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"
#include "ui/core/appearance.h"

namespace corvel_app::editor::qt {

namespace cv = canvas::view;
using canvas::qt::fill_quad;
using canvas::qt::qcolor_of;

// When nothing is held, or the held value is of another type, the cast gives null and the defaults
// of OverlayPreferences stand. `held` must stay in scope while `p` is read, as the record lives
// inside it.
OverlayPreferences held_overlay_preferences() {
    OverlayPreferences o;
    auto held = shell::qt::held_preferences();
    if (auto* v = dynamic_cast<const shell::qt::RecordValue<shell::Preferences>*>(held.get())) {
        const shell::Preferences& p = v->record();
        o.rulers = p.rulers;
        o.grid = p.grid;
        o.grid_size = p.grid_size;
        o.guides = p.guides;
        o.pixel_grid = p.pixel_grid;
        o.brush_outline = p.brush_outline;
        o.navigator = p.navigator;
    }
    return o;
}

QImage render_navigator_picture(const raster::Document& doc, raster::LevelReductions* kept) {
    // The longer side becomes 180 pixels, and smaller pictures are enlarged to it: 3600 x 1200
    // gives a scale of 0.05 and 180 x 60. The 1.0 keeps an empty document from dividing by zero.
    const double scale = 180.0 / std::max<double>({double(doc.width), double(doc.height), 1.0});
    // A very narrow picture would round to nothing, so a side is at least one pixel: 10000 x 20
    // scales to 180 x 0.36 and becomes 180 x 1.
    const auto w = std::uint32_t(std::max(1.0, std::round(doc.width * scale)));
    const auto h = std::uint32_t(std::max(1.0, std::round(doc.height * scale)));
    raster::ViewRenderOptions o;
    o.colours = {{{255, 255, 255}, {214, 214, 220}}};
    o.square = 4;
    o.outside = {0, 0, 0, 0};
    o.smooth = false;
    // Redrawn after every change: from the view's reduced picture, not a gigapixel's every tile.
    std::vector<std::uint8_t> px =
        raster::render_small_picture(doc, raster::ViewTransform::scaled(scale), w, h, o, kept,
                                     raster::ViewCache::thumbnail_budget);
    // A buffer shorter than four bytes per pixel would be read past its end by QImage, so it
    // yields a null image instead. Callers test for that with isNull.
    if (px.size() < std::size_t(w) * h * 4) return {};
    // This QImage constructor merely points into `px`, which is freed on return; copy() gives the
    // result pixels of its own.
    return QImage(px.data(), int(w), int(h), int(w) * 4, QImage::Format_ARGB32_Premultiplied)
        .copy();
}

namespace {

constexpr int navigator_inset = 12, navigator_padding = 6;
// The editor's navigator bodies find the picture 18 px inside the canvas's bottom-right corner.
static_assert(navigator_inset + navigator_padding == 18);

// The whole picture small in the canvas's bottom-right corner, with a frame around what the view
// shows; a press or a drag in it moves the view there.
class NavigatorView final : public QWidget {
  public:
    explicit NavigatorView(CanvasArea* area) : QWidget(area), area_(area) {
        setObjectName(QStringLiteral("navigator"));
        setCursor(Qt::PointingHandCursor);
        // Moves without a button reach the editor too: they end a drag whose release was lost.
        setMouseTracking(true);
        ui::components::set_tip(this, [] {
            const auto& t = l10n::canvas();
            return ui::Tip{std::string(t.navigator), std::string(t.navigator_description),
                           std::nullopt, std::nullopt};
        });
    }

    // The view frame in the navigator's own coordinates: at least 2 x 2.
    QRectF view_frame() const {
        // Without a picture or a sized document there is nothing to measure against. The empty
        // rectangle returned is not valid, and paintEvent then draws no frame.
        const QImage& pic = area_->navigator_picture();
        const raster::Document* doc = area_->shown();
        if (pic.isNull() || !doc || doc->width == 0 || doc->height == 0) return {};
        const cv::Box v = area_->canvas().visible_picture_rect();
        // Positions become fractions of the document, held to 0..1 because the view can reach past
        // the picture's edges, then navigator pixels. In a document 3600 wide with a 180 wide
        // picture, a view from 900 to 1800 spans 45 to 90, and 51 to 96 once the padding is added.
        auto fx = [&](double x) { return std::clamp(x / doc->width, 0.0, 1.0) * pic.width(); };
        auto fy = [&](double y) { return std::clamp(y / doc->height, 0.0, 1.0) * pic.height(); };
        QRectF r(QPointF(fx(v.left), fy(v.top)), QPointF(fx(v.right), fy(v.bottom)));
        r.setWidth(std::max(r.width(), 2.0));
        r.setHeight(std::max(r.height(), 2.0));
        return r.translated(navigator_padding, navigator_padding);
    }

    // Asks for a paint only when the picture or the frame moved since the last one: a paint of
    // this child repaints the canvas beneath it, whose frame would call here again.
    void follow() {
        // Qt gives an image with new contents a new cache key, so a fresh picture is noticed
        // without comparing pixels.
        const qint64 key = area_->navigator_picture().cacheKey();
        const QRectF frame = view_frame();
        if (key == shown_key_ && frame == shown_frame_) return;
        shown_key_ = key;
        shown_frame_ = frame;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        const ui::UiPalette& pal = ui::current_ui_palette();
        p.setPen(QPen(ui::to_qcolor(pal[ui::pal::divider]), 1));
        p.setBrush(ui::to_qcolor(pal[ui::pal::raised_surface]));
        // Insetting by half a pixel puts the one-pixel pen on pixel centres, so the border stays
        // sharp under antialiasing and inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.drawImage(QPointF(navigator_padding, navigator_padding), area_->navigator_picture());
        // The frame as a 2-px border of quads; one too small for a hole is filled.
        const QRectF f = view_frame();
        if (f.isValid()) {
            const QColor accent = ui::to_qcolor(pal[ui::pal::accent]);
            // The bars overlap at the corners. At the smallest size of 2 x 2, top and bottom bar
            // fall on the same two rows, which is how the frame comes out filled.
            fill_quad(p, QRectF(f.left(), f.top(), f.width(), 2), accent);
            fill_quad(p, QRectF(f.left(), f.bottom() - 2, f.width(), 2), accent);
            fill_quad(p, QRectF(f.left(), f.top(), 2, f.height()), accent);
            fill_quad(p, QRectF(f.right() - 2, f.top(), 2, f.height()), accent);
        }
    }
    // The editor's navigator bodies take window pixels: the canvas's own origin, as the editor
    // knows it, plus the point's place in the canvas, so both sides measure from one corner.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        const QPointF at = window_point(e->position());
        handlers::navigator_press(area_->viewing(), area_->handlers(), at.x(), at.y());
        moved();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPointF at = window_point(e->position());
        handlers::navigator_move(area_->viewing(), area_->handlers(), at.x(), at.y(),
                                 bool(e->buttons() & Qt::LeftButton));
        moved();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) handlers::navigator_release(area_->handlers());
    }

  private:
    // A point at (10, 10) in a navigator placed at (600, 400), with the canvas origin at (200,
    // 50), gives (810, 460). Before the canvas has bounds, Qt's own mapping to the window stands
    // in.
    QPointF window_point(QPointF at) const {
        const QPointF in_area = mapToParent(at);
        const auto& bounds = *area_->canvas().bounds;
        if (!bounds) return mapTo(window(), at);
        return in_area + QPointF(bounds->x, bounds->y);
    }
    // The press or drag may have moved the view, so the canvas is repainted, and follow repaints
    // the navigator if its frame moved with it.
    void moved() {
        area_->update();
        follow();
    }
    CanvasArea* area_;
    qint64 shown_key_ = 0;
    QRectF shown_frame_;
};

// Read afresh at each call, with smooth zoom off when no preferences are held.
bool smooth_zoom_preference() {
    auto held = shell::qt::held_preferences();
    if (auto* v = dynamic_cast<const shell::qt::RecordValue<shell::Preferences>*>(held.get()))
        return v->record().smooth_zoom;
    return false;
}

// The points are picture coordinates and are converted before stroking, so the line stays one view
// pixel wide at any zoom.
void picture_polyline(QPainter& p, const cv::TileCanvas& c, const std::vector<cv::Point>& pts,
                      bool closed, const QColor& colour) {
    std::vector<cv::Point> view;
    view.reserve(pts.size());
    for (const cv::Point& q : pts) view.push_back(c.picture_to_view_point(q.x, q.y));
    canvas::qt::paint_overlay_polyline(p, {0, 0}, view, closed, 1, colour);
}

void paint_selection_outline(QPainter& p, const SelectionOutline& o, const cv::TileCanvas& c,
                             std::uint32_t phase) {
    Dashes d;
    auto dash = [&](double ax, double ay, double bx, double by) {
        add_dashed_segment(d, phase, c.picture_to_view_point(ax, ay),
                           c.picture_to_view_point(bx, by));
    };
    // An outline marked too complex has just its bounding box dashed, its four sides walked in one
    // direction round the box.
    if (o.too_complex) {
        const IntRect& b = o.bounds;
        dash(b.x0, b.y0, b.x1, b.y0);
        dash(b.x1, b.y0, b.x1, b.y1);
        dash(b.x1, b.y1, b.x0, b.y1);
        dash(b.x0, b.y1, b.x0, b.y0);
    } else {
        cv::Box v = c.visible_picture_rect();
        // Runs are skipped or cut at the visible part plus two picture pixels, so a huge selection
        // costs no dashes far off screen. With a view from 100 to 300, a horizontal run from 0 to
        // 5000 is dashed from 98 to 302. The margin keeps the cut ends out of sight.
        v = {v.left - 2, v.top - 2, v.right + 2, v.bottom + 2};
        for (const auto& r : o.horizontal_runs)
            if (r.y >= v.top && r.y <= v.bottom && r.x1 >= v.left && r.x0 <= v.right)
                dash(std::max<double>(r.x0, v.left), r.y, std::min<double>(r.x1, v.right), r.y);
        for (const auto& r : o.vertical_runs)
            if (r.x >= v.left && r.x <= v.right && r.y1 >= v.top && r.y0 <= v.bottom)
                dash(r.x, std::max<double>(r.y0, v.top), r.x, std::min<double>(r.y1, v.bottom));
    }
    // The segments of one colour go into a single path, so the painter strokes once per colour
    // rather than once per dash.
    auto stroke = [&](const auto& segs, const QColor& colour) {
        QPainterPath path;
        for (const auto& [a, b] : segs) {
            path.moveTo(a.x, a.y);
            path.lineTo(b.x, b.y);
        }
        p.setPen(canvas::qt::outline_pen(colour, 1));
        p.drawPath(path);
    };
    p.save();
    p.setBrush(Qt::NoBrush);
    stroke(d.dark, qcolor_of({0, 0, 0.08f, 1}));
    stroke(d.light, Qt::white);
    p.restore();
}

// A line drawn twice, dark under light, so it shows on any picture.
void two_tone(QPainter& p, const cv::TileCanvas& c, const std::vector<cv::Point>& pts,
              bool closed) {
    picture_polyline(p, c, pts, closed, qcolor_of({0, 0, 0.08f, 0.85f}));
    std::vector<cv::Point> view;
    for (const cv::Point& q : pts) {
        const cv::Point v = c.picture_to_view_point(q.x, q.y);
        // The one-pixel shift is added after the conversion to view coordinates, so the light line
        // lies beside the dark one by the same amount at any zoom.
        view.push_back({v.x + 1, v.y + 1});
    }
    canvas::qt::paint_overlay_polyline(p, {0, 0}, view, closed, 1, QColor(255, 255, 255, 220));
}

// An 8 x 8 square with a blue border, filled white, centred on the picture point.
void handle_square(QPainter& p, const cv::TileCanvas& c, cv::Point at, const QColor& blue) {
    const cv::Point v = c.picture_to_view_point(at.x, at.y);
    p.save();
    p.setPen(QPen(blue, 1));
    p.setBrush(Qt::white);
    // The one-pixel pen straddles the edge of this 7 x 7 rectangle, which brings the painted
    // square to 8 x 8. The size is in view pixels and does not grow with the zoom.
    p.drawRoundedRect(QRectF(v.x - 3.5, v.y - 3.5, 7, 7), 1, 1);
    p.restore();
}

// The path's anchors: a selected anchor first shows its handles (a line and a round dot), then
// every anchor a square, filled blue when selected.
void paint_path_anchors(QPainter& p, const CanvasOverlay& o, const cv::TileCanvas& c,
                        const QColor& blue) {
    p.save();
    // The caller must have checked that `path_subpaths` is set. A selected anchor is found by its
    // pair of subpath and point index, so `selected_anchors` has to match the lists being drawn.
    for (std::size_t s = 0; s < o.path_subpaths->size(); ++s) {
        const Subpath& sp = (*o.path_subpaths)[s];
        for (std::size_t i = 0; i < sp.anchors.size(); ++i) {
            const PathAnchor& a = sp.anchors[i];
            const bool selected = std::find(o.selected_anchors.begin(), o.selected_anchors.end(),
                                            PathAnchorRef{s, i}) != o.selected_anchors.end();
            const cv::Point v = c.picture_to_view_point(a.point.x, a.point.y);
            if (selected) {
                for (const auto& h : {a.in_handle, a.out_handle}) {
                    // Either handle may be absent, as on a corner point or an open path's end.
                    if (!h) continue;
                    const cv::Point hv = c.picture_to_view_point(h->x, h->y);
                    canvas::qt::paint_overlay_polyline(p, {0, 0}, {v, hv}, false, 1, blue);
                    p.setPen(QPen(Qt::white, 1));
                    p.setBrush(blue);
                    p.drawRoundedRect(QRectF(hv.x - 3, hv.y - 3, 6, 6), 3, 3);
                }
            }
            // Pen and brush are set again for each anchor because the handle dots above leave a
            // white pen and a blue brush behind. Drawing the square after the handles also covers
            // the inner ends of their lines.
            p.setPen(QPen(blue, 1));
            p.setBrush(selected ? QBrush(blue) : QBrush(Qt::white));
            p.drawRect(QRectF(v.x - 3.5, v.y - 3.5, 7, 7));
        }
    }
    p.restore();
}

// Each part is optional and drawn on its own terms; where parts overlap, the later one lies on
// top. Positions come in picture coordinates and are converted here, while line widths and handle
// sizes are view pixels.
void paint_tool_overlays(QPainter& p, const CanvasOverlay& o, const cv::TileCanvas& c,
                         const QColor& guide, const QColor& blue) {
    for (const auto& line : o.path) picture_polyline(p, c, line, false, blue);
    if (o.path_subpaths) paint_path_anchors(p, o, c, blue);
    if (o.drag_line) {
        const auto& [a, b] = *o.drag_line;
        picture_polyline(p, c, {a, b}, false, blue);
        handle_square(p, c, a, blue);
        handle_square(p, c, b, blue);
    }
    if (o.drag_box) {
        const auto& r = *o.drag_box;
        picture_polyline(p, c, {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}}, true,
                         blue);
    }
    const double w = c.view.view_width, h = c.view.view_height;
    if (o.marquee) {
        const auto& r = *o.marquee;
        std::vector<cv::Point> pts;
        if (o.marquee_oval) {
            const double cx = (r[0] + r[2]) / 2, cy = (r[1] + r[3]) / 2;
            // The oval is a closed polygon of 64 points on the ellipse inscribed in the marquee.
            // For a marquee from (0, 0) to (100, 40) the centre is (50, 20) and the radii are 50
            // and 20, so i = 16, a quarter turn, gives (50, 40).
            for (int i = 0; i < 64; ++i) {
                const double a = cv::two_pi * i / 64;
                pts.push_back(
                    {cx + (r[2] - r[0]) / 2 * std::cos(a), cy + (r[3] - r[1]) / 2 * std::sin(a)});
            }
        } else {
            pts = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
        }
        two_tone(p, c, pts, true);
    }
    if (!o.outline_path.empty()) two_tone(p, c, o.outline_path, o.outline_closed);
    if (o.crop) {
        const CropBox& b = *o.crop;
        // Shade what the crop throws away (all but the frame as it will cut, turned by its
        // straighten angle), then the frame, its thirds and its handles.
        QPolygonF frame;
        for (const cv::Point& q : o.crop_frame) {
            const cv::Point v = c.picture_to_view_point(q.x, q.y);
            frame << QPointF(v.x, v.y);
        }
        QPainterPath outside;
        outside.addRect(QRectF(0, 0, w, h));
        outside.addPolygon(frame);
        outside.closeSubpath();
        // With the odd-even rule the area inside both the view rectangle and the frame counts
        // twice and stays clear, while the rest of the view counts once and is shaded. Another
        // fill rule could shade the frame as well.
        outside.setFillRule(Qt::OddEvenFill);
        p.fillPath(outside, QColor(0, 0, 0, 110));
        QColor thirds(255, 255, 255);
        thirds.setAlphaF(0.45f);
        for (const auto& line : o.crop_thirds)
            picture_polyline(p, c, {line[0], line[1]}, false, thirds);
        two_tone(p, c, {o.crop_frame.begin(), o.crop_frame.end()}, true);
        const double mx = (b.left + b.right) / 2, my = (b.top + b.bottom) / 2;
        const cv::Point handles[8] = {{b.left, b.top},    {b.right, b.top}, {b.right, b.bottom},
                                      {b.left, b.bottom}, {mx, b.top},      {b.right, my},
                                      {mx, b.bottom},     {b.left, my}};
        for (const cv::Point& hp : handles) {
            const cv::Point v = c.picture_to_view_point(hp.x, hp.y);
            // The white square laid over a dark one two pixels larger leaves a one-pixel dark rim,
            // so the handle shows on light and dark pictures alike.
            fill_quad(p, QRectF(v.x - 4, v.y - 4, 8, 8), QColor(20, 20, 28));
            fill_quad(p, QRectF(v.x - 3, v.y - 3, 6, 6), Qt::white);
        }
    }
    if (o.transform_quad) {
        const auto& q = *o.transform_quad;
        two_tone(p, c, {q[0], q[1], q[2], q[3]}, true);
        for (std::size_t i = 0; i < 4; ++i) {
            const cv::Point& a = q[i];
            // The modulo joins the last corner back to the first. Each turn draws one corner and
            // the middle of the side that starts there, eight handles in all: the side from (0, 0)
            // to (100, 0) gets handles at (0, 0) and (50, 0).
            const cv::Point& b = q[(i + 1) % 4];
            for (const cv::Point& hp : {a, cv::Point{(a.x + b.x) / 2, (a.y + b.y) / 2}}) {
                const cv::Point v = c.picture_to_view_point(hp.x, hp.y);
                fill_quad(p, QRectF(v.x - 4, v.y - 4, 8, 8), QColor(20, 20, 28));
                fill_quad(p, QRectF(v.x - 3, v.y - 3, 6, 6), Qt::white);
            }
        }
    }
    if (o.dragged_guide) {
        // A guide has a single coordinate, so it is passed for both axes and just the converted
        // one across the guide is read. The line runs over the whole view, past the picture's
        // edges.
        const cv::Point at = c.picture_to_view_point(o.dragged_guide->at, o.dragged_guide->at);
        if (o.dragged_guide->vertical)
            fill_quad(p, QRectF(at.x, 0, 1, h), guide);
        else
            fill_quad(p, QRectF(0, at.y, w, 1), guide);
    }
}

}  // namespace

// The order of the steps is the stacking order: pixel grid and grid lie lowest, then guides, the
// selection, the tools' shapes and the brush circle. The rulers come last so that nothing covers
// their strips.
void paint_canvas_overlays(QPainter& p, const CanvasOverlay& o, const cv::TileCanvas& c,
                           bool dark) {
    const ui::CanvasOverlayColours& colours = ui::canvas_overlay_colours(dark);
    const double zoom = c.view.transform.zoom;
    const double w = c.view.view_width, h = c.view.view_height;
    const double pw = o.picture.right, ph = o.picture.bottom;
    // Below a zoom of 8 the lines would crowd out the pixels they separate. They are also left out
    // in a turned view, because they are filled as upright rectangles that could not follow the
    // rotation.
    if (o.has_document && o.pixel_grid && zoom >= 8 && std::abs(c.view.transform.rotation) < 1e-9) {
        const cv::Box v = c.visible_picture_rect();
        const double c0 = std::floor(std::max(v.left, 0.0)), c1 = std::ceil(std::min(v.right, pw));
        const double r0 = std::floor(std::max(v.top, 0.0)), r1 = std::ceil(std::min(v.bottom, ph));
        const QColor grid = qcolor_of(colours.pixel_grid, 0.5f);
        for (double col = c0; col <= c1; ++col) {
            const cv::Point a = c.picture_to_view_point(col, r0),
                            b = c.picture_to_view_point(col, r1);
            fill_quad(p, QRectF(a.x, a.y, 1, b.y - a.y), grid);
        }
        for (double row = r0; row <= r1; ++row) {
            const cv::Point a = c.picture_to_view_point(c0, row),
                            b = c.picture_to_view_point(c1, row);
            fill_quad(p, QRectF(a.x, a.y, b.x - a.x, 1), grid);
        }
    }
    // The grid shows once its lines are at least 6 view pixels apart: a spacing of 32 is hidden at
    // zoom 0.1 (3.2) and shown at 0.25 (8). The test also keeps out a spacing of zero, with which
    // the loops below would not advance.
    if (o.has_document && o.grid && *o.grid * zoom >= 6) {
        const double s = *o.grid;
        const QColor blue = qcolor_of(colours.overlay_blue, 0.4f);
        // Starting at one spacing leaves the picture's own edges without a line: a width of 100
        // with a spacing of 32 gets lines at 32, 64 and 96.
        for (double x = s; x < pw; x += s) picture_polyline(p, c, {{x, 0}, {x, ph}}, false, blue);
        for (double y = s; y < ph; y += s) picture_polyline(p, c, {{0, y}, {pw, y}}, false, blue);
    }
    const QColor guide = qcolor_of(ui::accent_preset_color(6));
    for (const records::Guide& g : o.guides) {
        const cv::Point at = c.picture_to_view_point(g.at, g.at);
        if (g.vertical)
            fill_quad(p, QRectF(at.x, 0, 1, h), guide);
        else
            fill_quad(p, QRectF(0, at.y, w, 1), guide);
    }
    if (o.selection_outline) paint_selection_outline(p, *o.selection_outline, c, o.ants_phase);
    paint_tool_overlays(p, o, c, guide, qcolor_of(colours.overlay_blue));
    if (o.brush_outline && o.pointer) {
        // The radius on screen: a brush of size 40 at zoom 0.5 gives 10. Under 2 the circle would
        // be a mere speck, so none is drawn.
        const double r = o.brush_size * 0.5 * zoom;
        if (r >= 2) {
            const cv::Point m = c.picture_to_view_point(o.pointer->x, o.pointer->y);
            auto circle = [&](double radius, const QColor& colour) {
                std::vector<cv::Point> pts;
                for (int i = 0; i < 48; ++i) {
                    const double a = cv::two_pi * i / 48;
                    pts.push_back({m.x + radius * std::cos(a), m.y + radius * std::sin(a)});
                }
                canvas::qt::paint_overlay_polyline(p, {0, 0}, pts, true, 1, colour);
            };
            QColor black(0, 0, 0);
            black.setAlphaF(0.6f);
            QColor white(255, 255, 255);
            white.setAlphaF(0.9f);
            // The dark ring lies half a pixel outside the true radius and the light one half a
            // pixel inside, so the pair straddles the brush's edge and one of them contrasts with
            // what is below.
            circle(r + 0.5, black);
            circle(r - 0.5, white);
            // A soft brush gets a fainter inner ring at its hardness: radius 10 with hardness 0.5
            // puts it at 5. The floor of 0.05 keeps a ring at hardness 0, and small brushes go
            // without, as the rings would run together.
            if (o.brush_hardness < 0.95f && r > 6) {
                white.setAlphaF(0.45f);
                circle(r * std::max(double(o.brush_hardness), 0.05), white);
            }
        }
    }
    if (o.rulers)
        canvas::qt::paint_rulers(
            p, c, w, h, {qcolor_of(colours.ruler_background), qcolor_of(colours.ruler_ticks)});
}

HandlersPart& CanvasArea::handlers() const {
    return editor_->handlers_part();
}

// Registers this widget with the editor as its canvas port and attaches the canvas; the destructor
// takes both back. The callbacks set here capture `this`, so they must not be called once the
// widget is gone.
CanvasArea::CanvasArea(std::shared_ptr<Editor> editor, QWidget* parent, bool use_pool)
    : CanvasWidget(parent, use_pool), editor_(std::move(editor)) {
    setObjectName(QStringLiteral("canvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    // Kept in a replaceable member and called again at each use, so a changed preference shows in
    // the next frame without being pushed here.
    read_preferences = held_overlay_preferences;
    editor_->set_canvas_port(this);
    editor_->canvas_refresh().attach_canvas(canvas());
    before_frame = [this] { before_each_frame(); };
    paint_overlays = [this](QPainter& p) { paint_overlay_layer(p); };
    // A picture settled at the level shown gets its full-size tiles right after the paint that
    // shows it whole.
    shown_whole = [this](std::uint64_t generation) {
        editor_->canvas_refresh().canvas_shown_whole(generation);
    };
    // Qt frees the navigator with its parent, so there is no delete. It stays hidden until
    // keep_navigator has a picture to place.
    navigator_ = new NavigatorView(this);
    navigator_->hide();
    // The constructor sets the interval but does not start the timer; keep_ants_running does, once
    // an outline has been drawn.
    ants_timer_.setInterval(int(ants_period.count()));
    connect(&ants_timer_, &QTimer::timeout, this, [this] { ants_tick(); });
    // The widget lives inside the editor's lifetime (it holds the editor), and the token goes
    // first in its destructor: the listener never sees a widget half gone.
    change_token_ = editor_->changes().subscribe([this](const Change& c) { changed(c); });
}

// Picks the smallest repaint that covers the change. Kinds the canvas does not draw are masked off
// first, and the narrow cases need their kind to be the sole one left: dashes arriving together
// with a new picture repaint the whole widget.
void CanvasArea::changed(const Change& change) {
    const ChangeKinds drawn = change.kinds & canvas_change_kinds;
    if (drawn.empty()) return;
    if (drawn == ChangeKinds(ChangeKind::ants)) {
        // A step of the dashes changes nothing but the outline's own pixels.
        if (!ants_band_.isEmpty()) update(ants_band_);
        return;
    }
    if (drawn == ChangeKinds(ChangeKind::picture) && change.picture_rect) {
        const IntRect& r = *change.picture_rect;
        update_picture_area({double(r.x0), double(r.y0), double(r.x1), double(r.y1)});
        return;
    }
    update();
}

// Called after each overlay paint, so it judges by the overlay just drawn. The timer is touched
// just when its state has to change: restarting a running QTimer begins its interval anew, and
// frequent frames would then hold back the tick. An unset `animations_off` counts as animations
// being on.
void CanvasArea::keep_ants_running() {
    const auto& off = editor_->services().animations_off;
    const bool wanted = last_overlay_.selection_outline && !(off && off()) && isVisible();
    if (wanted && !ants_timer_.isActive())
        ants_timer_.start();
    else if (!wanted && ants_timer_.isActive())
        ants_timer_.stop();
}

void CanvasArea::ants_tick() {
    // The outline or the animations went since the last frame: the next frame that draws an
    // outline starts the timer again.
    if (!isVisible() || !editor_->canvas_refresh().advance_ants_phase()) ants_timer_.stop();
}

const raster::Document* CanvasArea::shown() const {
    return editor_->canvas_refresh().shown_document();
}

// Runs before each frame: it starts a new render when the picture is out of date, then places or
// hides the navigator. The panels part is told the picture's size, or none while hidden, in step
// with what is on screen.
void CanvasArea::keep_navigator() {
    const Editor::Tab* tab = editor_->current_tab();
    if (!tab || !read_preferences().navigator) {
        navigator_->hide();
        editor_->panels_view_part().set_navigator_picture_size(std::nullopt);
        return;
    }
    // The key changes with the tab as well as with its edit count, so switching tabs and editing
    // both make the picture stale.
    const std::uint64_t key = (std::uint64_t(tab->id) << 48) ^ tab->edit_count;
    // One render runs at a time. Edits made meanwhile start no second one: the finished picture is
    // stored under the key it was begun with, and the frame it asks for finds the mismatch and
    // renders again. Until then the previous picture stays up.
    if ((navigator_picture_.isNull() || navigator_key_ != key) && !navigator_pending_) {
        navigator_pending_ = true;
        // The worker gets a clone and shared ownership of the reductions, so its job does not
        // depend on the tab staying open while it runs.
        auto doc = std::make_shared<raster::Document>(tab->document().shallow_clone());
        std::shared_ptr<raster::LevelReductions> kept =
            editor_->canvas_refresh().reductions_of(tab->id);
        // The widget may be destroyed during the render. The result is therefore queued to the
        // application object, and `self` is tested on the UI thread, where widgets are destroyed,
        // so it cannot vanish between the test and its use.
        QPointer<CanvasArea> self(this);
        // A thumbnail of the picture: it yields to the shown view's tiles.
        common::spawn_background(
            [doc, kept, key, self] {
                QImage pic = render_navigator_picture(*doc, kept.get());
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, key, pic = std::move(pic)] {
                        if (!self) return;
                        self->navigator_pending_ = false;
                        self->navigator_picture_ = pic;
                        self->navigator_key_ = key;
                        self->update();
                    },
                    Qt::QueuedConnection);
            },
            common::Priority::background, common::Start::after_roads);
    }
    // This is the state before the first render has come back; there is nothing to size the
    // navigator by yet.
    if (navigator_picture_.isNull()) {
        navigator_->hide();
        editor_->panels_view_part().set_navigator_picture_size(std::nullopt);
        return;
    }
    editor_->panels_view_part().set_navigator_picture_size(
        std::pair<double, double>(navigator_picture_.width(), navigator_picture_.height()));
    const QSize size =
        navigator_picture_.size() + QSize(2 * navigator_padding, 2 * navigator_padding);
    // In a canvas of 800 x 600, a picture of 180 x 120 makes a widget of 192 x 132 at (596, 456).
    // The picture then ends at 782, the 18 pixels from the right edge that the assertion above
    // fixes.
    navigator_->setGeometry(width() - navigator_inset - size.width(),
                            height() - navigator_inset - size.height(), size.width(),
                            size.height());
    navigator_->show();
    // The cast holds because the constructor stores a NavigatorView here.
    static_cast<NavigatorView*>(navigator_)->follow();
}

// Undoes the constructor's registrations while the editor is still held. The navigator drag is
// released too, since no mouse release can reach this widget any more.
CanvasArea::~CanvasArea() {
    change_token_.reset();
    editor_->panels_view_part().set_navigator_picture_size(std::nullopt);
    handlers::navigator_release(editor_->handlers_part());
    // Another canvas may have registered itself since; clearing the port regardless would cut that
    // one off.
    if (editor_->canvas_port() == this) editor_->set_canvas_port(nullptr);
    editor_->canvas_refresh().detach_canvas(canvas());
}

void CanvasArea::refresh(std::optional<IntRect> changed) {
    // The editor announces the change itself once it is made; the repaint follows from that.
    editor_->canvas_refresh().hand_canvas_picture(changed);
}

std::any CanvasArea::view_state() const {
    return canvas().view;
}

void CanvasArea::restore_view_state(const std::any& state) {
    // The pointer form of any_cast gives null for an empty or foreign value, and the view is then
    // left as it is.
    if (auto* v = std::any_cast<cv::CanvasViewState>(&state)) {
        // The element's size is the window's, not the one the tab was left at.
        const double w = canvas().view.view_width, h = canvas().view.view_height;
        // Size and scale factor must be read before the next line, which overwrites the whole view
        // with the saved one.
        const double f = canvas().view.scale_factor;
        canvas().view = *v;
        canvas().view.view_width = w;
        canvas().view.view_height = h;
        canvas().view.scale_factor = f;
        // Half the difference in size goes to the pan, so what was in the middle of the view stays
        // there: a tab left at a width of 800 and shown again at 1000 moves by 100.
        canvas().view.transform.pan_x += (w - v->view_width) / 2;
        canvas().view.transform.pan_y += (h - v->view_height) / 2;
    }
}

void CanvasArea::drop_drawn_tiles() {
    canvas().drop_all_tiles();
}

// Brings the shared state up to date for the frame about to be painted. The overlay painter reads
// `overlay_` afterwards, so a tool value set later than this shows one frame late.
void CanvasArea::before_each_frame() {
    const bool dark = ui::current_ui_palette().dark;
    const ui::Hsla& b = ui::current_ui_palette()[ui::pal::canvas_backdrop];
    DisplaySettings settings{dark, smooth_zoom_preference(), {b.h, b.s, b.l}};
    // This frame paints the picture handed over with new settings already; nothing to announce.
    editor_->canvas_refresh().set_display_settings(settings);
    // The widget's backdrop comes from the same colour as the display settings, so the area around
    // the picture matches what the renderer was given.
    const auto rgb = hsl_to_rgb8(settings.backdrop);
    set_backdrop(QColor(rgb[0], rgb[1], rgb[2]));

    overlay_.tool = editor_->tool_state().tool();
    overlay_.middle_pan = editor_->canvas_tools_part().middle_pan;
    overlay_.space_held = editor_->canvas_tools_part().space_held;
    overlay_.brush_size = editor_->tool_settings().brush_size;
    overlay_.brush_hardness = editor_->tool_settings().brush_hardness;
    if (editor_->canvas_tools_part().pointer_position)
        overlay_.pointer = cv::Point{editor_->canvas_tools_part().pointer_position->first,
                                     editor_->canvas_tools_part().pointer_position->second};
    else
        overlay_.pointer.reset();
    const Qt::CursorShape shape =
        cursor_shape(canvas_cursor(overlay_.tool, overlay_.middle_pan, overlay_.space_held));
    // The cursor is set on a change alone, as this runs at each frame.
    if (cursor().shape() != shape) setCursor(shape);

    Editor::Tab* tab = editor_->current_tab();
    // The order of the tests matters: the first fit is not asked for until there is a tab and the
    // canvas knows its bounds, because the fit below needs that size.
    if (tab && *canvas().bounds && editor_->canvas_view().take_first_fit(tab->id)) {
        const cv::CanvasBounds& bounds = **canvas().bounds;
        const raster::Document& doc = tab->document();
        canvas().fit_first(bounds.width, bounds.height, devicePixelRatioF(), doc.width, doc.height);
    }
    // This comes after the first fit, which changes the visible part that the navigator's frame is
    // measured from.
    keep_navigator();
}

Qt::CursorShape cursor_shape(CanvasCursor c) {
    switch (c) {
        case CanvasCursor::arrow:
            return Qt::ArrowCursor;
        case CanvasCursor::crosshair:
            return Qt::CrossCursor;
        case CanvasCursor::open_hand:
            return Qt::OpenHandCursor;
        case CanvasCursor::closed_hand:
            return Qt::ClosedHandCursor;
        case CanvasCursor::pointing_hand:
            return Qt::PointingHandCursor;
        case CanvasCursor::text_beam:
            return Qt::IBeamCursor;
    }
    // Reached by a value outside the enumerators; leaving out a default case lets the compiler
    // warn when a new cursor is not handled.
    return Qt::ArrowCursor;
}

// The values are matched by position: control, alt, shift, meta. A change in the order of the
// fields of Modifiers has to be followed here.
Modifiers modifiers_of(Qt::KeyboardModifiers m) {
    return {m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier),
            m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::MetaModifier)};
}

// Names a key the way the canvas commands expect it; an empty name means the key is not one for
// the canvas, and keyPressEvent passes it on.
std::string canvas_key_name(int key, const QString& text) {
    if (const char* arrow = ui::components::navigation_key_name(key, false)) return arrow;
    switch (key) {
        case Qt::Key_Space:
            return "space";
        case Qt::Key_BracketLeft:
            return "[";
        case Qt::Key_BracketRight:
            return "]";
        default:
            break;
    }
    // Digits come from the key code, so Key_7 gives "7". Letters come from the typed text instead,
    // which follows the keyboard layout and keeps the case.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::string(1, char('0' + (key - Qt::Key_0)));
    if (text.size() == 1 && text[0].isLetter()) return text.toStdString();
    return {};
}

void CanvasArea::mousePressEvent(QMouseEvent* e) {
    // Taking the focus lets the keys that follow, such as the space bar, reach this widget.
    setFocus(Qt::MouseFocusReason);
    const QPointF at = e->position();
    if (e->button() == Qt::LeftButton)
        canvas_press(*editor_, {at.x(), at.y(), 1, modifiers_of(e->modifiers())});
    else if (e->button() == Qt::MiddleButton)
        canvas_middle_press(editor_->canvas_tools(), at.x(), at.y());
    update();
}

// Qt sends this event in place of the second press, so the editor gets a press with count 1 and
// then one with count 2.
void CanvasArea::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPointF at = e->position();
    if (e->button() == Qt::LeftButton)
        canvas_press(*editor_, {at.x(), at.y(), 2, modifiers_of(e->modifiers())});
    update();
}

void CanvasArea::mouseMoveEvent(QMouseEvent* e) {
    const QPointF at = e->position();
    // Mouse tracking is on, so this also runs with no button down, which lets the brush circle
    // follow a hovering pointer.
    editor_->canvas_tools().canvas_pointer_move(at.x(), at.y(), modifiers_of(e->modifiers()));
    update();
}

void CanvasArea::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton || e->button() == Qt::MiddleButton)
        editor_->canvas_tools().canvas_pointer_up(modifiers_of(e->modifiers()));
    update();
}

void CanvasArea::leaveEvent(QEvent* e) {
    // A running gesture keeps its pointer position when it leaves the canvas, as a drag goes on
    // beyond the edge. Otherwise the position is cleared, and the brush circle goes with it.
    if (!editor_->canvas_tools().gesture_running())
        editor_->canvas_tools().keep_pointer_position(std::nullopt);
    CanvasWidget::leaveEvent(e);
    update();
}

void CanvasArea::wheelEvent(QWheelEvent* e) {
    WheelEvent w;
    const QPoint px = e->pixelDelta();
    // Devices that report pixels, such as touchpads, scroll by exactly those. Others report
    // angles, 120 to a notch, so 240 becomes 2 and is marked as lines.
    if (!px.isNull()) {
        w.dx = px.x(), w.dy = px.y();
    } else {
        w.dx = e->angleDelta().x() / 120.0, w.dy = e->angleDelta().y() / 120.0;
        w.in_lines = true;
    }
    w.x = e->position().x(), w.y = e->position().y();
    w.modifiers = modifiers_of(e->modifiers());
    canvas_wheel(editor_->canvas_view(), w);
    // Accepting the event keeps a parent widget from scrolling as well.
    e->accept();
    update();
}

void CanvasArea::keyPressEvent(QKeyEvent* e) {
    const std::string key = canvas_key_name(e->key(), e->text());
    // A held space bar repeats; the hand stays without flickering.
    if (key.empty() || (key == "space" && e->isAutoRepeat())) {
        if (key.empty()) CanvasWidget::keyPressEvent(e);
        return;
    }
    // The command tells whether it used the key. One it did not use goes to the base class, so
    // that it can travel on to the parent widgets.
    if (canvas_key_down(*editor_, key, modifiers_of(e->modifiers())))
        e->accept();
    else
        CanvasWidget::keyPressEvent(e);
    update();
}

void CanvasArea::keyReleaseEvent(QKeyEvent* e) {
    // While a key is held, Qt can send releases marked as repeats between the presses; taking one
    // for the real release would drop the hand in the middle of a pan.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        canvas_key_up(editor_->canvas_tools(), "space");
        update();
        return;
    }
    CanvasWidget::keyReleaseEvent(e);
}

std::vector<std::filesystem::path> dropped_paths(const QMimeData& mime) {
    std::vector<std::filesystem::path> out;
    for (const QUrl& url : mime.urls()) {
        const QString local = url.isLocalFile() ? url.toLocalFile() : QString();
        // A URL that is not a local file, or whose path holds a null character, leaves an empty
        // path in its place. The result thus has one entry per URL: a file, a web link and a file
        // give three entries with the middle one empty.
        if (local.isEmpty() || local.contains(QChar(0))) {
            out.emplace_back();
            continue;
        }
        out.emplace_back(local.toStdString());
    }
    return out;
}

void CanvasArea::dragEnterEvent(QDragEnterEvent* e) {
    // Qt delivers a drop just to a widget that accepted the drag, so a drag without URLs ends
    // here.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CanvasArea::dropEvent(QDropEvent* e) {
    const std::vector<std::filesystem::path> paths = dropped_paths(*e->mimeData());
    // This is empty when the drop held no URLs; unusable ones still count as entries and are
    // passed on.
    if (paths.empty()) return;
    e->acceptProposedAction();
    files_dropped(*editor_, editor_->files_part(), paths);
    update();
}

bool CanvasArea::event(QEvent* e) {
    if (e->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(e);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture reports a screen position, while the pinch command takes the point in
            // the widget's own coordinates.
            const QPointF at = mapFromGlobal(g->globalPosition());
            canvas_pinch(editor_->canvas_view(), at.x(), at.y(), g->value());
            update();
            // Returning true ends the handling here; other native gestures fall through to the
            // base class.
            return true;
        }
    }
    return CanvasWidget::event(e);
}

void CanvasArea::paint_overlay_layer(QPainter& p) {
    // The built overlay is kept in a member rather than a local, because keep_ants_running reads
    // it below.
    last_overlay_ = build_canvas_overlay(
        {editor_->tool_state(), editor_->canvas_tools_part(), editor_->selection_paths(),
         editor_->canvas_refresh().show(), editor_->canvas_view().tab_views(),
         editor_->shown_tab_reading().shown_tab(), editor_->canvas_refresh().shown_document()},
        overlay_, read_preferences());
    paint_canvas_overlays(p, last_overlay_, canvas(), ui::current_ui_palette().dark);
    if (last_overlay_.selection_outline)
        ants_band_ = selection_outline_band(*last_overlay_.selection_outline, canvas(), rect());
    else
        ants_band_ = QRegion();
    keep_ants_running();
}

}  // namespace corvel_app::editor::qt
