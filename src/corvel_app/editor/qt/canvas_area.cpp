#include "corvel_app/editor/qt/canvas_area.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "canvas/qt/paint.h"
#include "corvel_app/editor/refresh.h"
#include "shell/preferences.h"
#include "shell/qt/preferences_value.h"
#include "ui/components/theme.h"
#include "ui/core/appearance.h"

namespace corvel_app::editor::qt {

namespace cv = canvas::view;
using canvas::qt::fill_quad;
using canvas::qt::qcolor_of;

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
    }
    return o;
}

namespace {

bool smooth_zoom_preference() {
    auto held = shell::qt::held_preferences();
    if (auto* v = dynamic_cast<const shell::qt::RecordValue<shell::Preferences>*>(held.get()))
        return v->record().smooth_zoom;
    return false;
}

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
    if (o.too_complex) {
        const IntRect& b = o.bounds;
        dash(b.x0, b.y0, b.x1, b.y0);
        dash(b.x1, b.y0, b.x1, b.y1);
        dash(b.x1, b.y1, b.x0, b.y1);
        dash(b.x0, b.y1, b.x0, b.y0);
    } else {
        cv::Box v = c.visible_picture_rect();
        v = {v.left - 2, v.top - 2, v.right + 2, v.bottom + 2};
        for (const auto& r : o.horizontal_runs)
            if (r.y >= v.top && r.y <= v.bottom && r.x1 >= v.left && r.x0 <= v.right)
                dash(std::max<double>(r.x0, v.left), r.y, std::min<double>(r.x1, v.right), r.y);
        for (const auto& r : o.vertical_runs)
            if (r.x >= v.left && r.x <= v.right && r.y1 >= v.top && r.y0 <= v.bottom)
                dash(r.x, std::max<double>(r.y0, v.top), r.x, std::min<double>(r.y1, v.bottom));
    }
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

}  // namespace

void paint_canvas_overlays(QPainter& p, const CanvasOverlay& o, const cv::TileCanvas& c,
                           bool dark) {
    const ui::CanvasOverlayColours& colours = ui::canvas_overlay_colours(dark);
    const double zoom = c.view.transform.zoom;
    const double w = c.view.view_width, h = c.view.view_height;
    const double pw = o.picture.right, ph = o.picture.bottom;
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
    if (o.has_document && o.grid && *o.grid * zoom >= 6) {
        const double s = *o.grid;
        const QColor blue = qcolor_of(colours.overlay_blue, 0.4f);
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
    if (o.brush_outline && o.pointer) {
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
            circle(r + 0.5, black);
            circle(r - 0.5, white);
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

CanvasArea::CanvasArea(std::shared_ptr<Editor> editor, QWidget* parent, bool use_pool)
    : CanvasWidget(parent, use_pool), editor_(std::move(editor)) {
    setObjectName(QStringLiteral("canvas"));
    read_preferences = held_overlay_preferences;
    editor_->set_canvas_port(this);
    editor_->canvas_show->canvas = &canvas();
    before_frame = [this] { before_each_frame(); };
    paint_overlays = [this](QPainter& p) { paint_overlay_layer(p); };
    ants_.setInterval(ants_tick_ms);
    connect(&ants_, &QTimer::timeout, this, [this] { tick_ants(); });
    ants_.start();
}

CanvasArea::~CanvasArea() {
    if (editor_->canvas_port() == this) editor_->set_canvas_port(nullptr);
    if (editor_->canvas_show->canvas == &canvas()) editor_->canvas_show->canvas = nullptr;
}

void CanvasArea::refresh(std::optional<IntRect> changed) {
    editor_->refresh_canvas(changed);
    update();
}

std::any CanvasArea::view_state() const {
    return canvas().view;
}

void CanvasArea::restore_view_state(const std::any& state) {
    if (auto* v = std::any_cast<cv::CanvasViewState>(&state)) {
        // The element's size is the window's, not the one the tab was left at.
        const double w = canvas().view.view_width, h = canvas().view.view_height;
        const double f = canvas().view.scale_factor;
        canvas().view = *v;
        canvas().view.view_width = w;
        canvas().view.view_height = h;
        canvas().view.scale_factor = f;
        canvas().view.transform.pan_x += (w - v->view_width) / 2;
        canvas().view.transform.pan_y += (h - v->view_height) / 2;
    }
    update();
}

void CanvasArea::drop_drawn_tiles() {
    canvas().drop_all_tiles();
    update();
}

void CanvasArea::tick_ants() {
    const Editor::Tab* tab = editor_->current_tab();
    if (!tab || !tab->selection || shell::qt::reduced_motion()) return;
    ++overlay_.ants_phase;
    update();
}

void CanvasArea::before_each_frame() {
    const bool dark = ui::current_ui_palette().dark;
    const ui::Hsla& b = ui::current_ui_palette()[ui::pal::canvas_backdrop];
    DisplaySettings settings{dark, smooth_zoom_preference(), {b.h, b.s, b.l}};
    DisplaySettings& held = editor_->canvas_show->settings;
    if (held.dark != settings.dark || held.smooth_zoom != settings.smooth_zoom ||
        held.backdrop.h != settings.backdrop.h || held.backdrop.s != settings.backdrop.s ||
        held.backdrop.l != settings.backdrop.l) {
        held = settings;
        if (editor_->current_tab()) editor_->refresh_canvas(std::nullopt);
    }
    const auto rgb = hsl_to_rgb8(settings.backdrop);
    set_backdrop(QColor(rgb[0], rgb[1], rgb[2]));

    const Qt::CursorShape shape =
        cursor_shape(canvas_cursor(overlay_.tool, overlay_.middle_pan, overlay_.space_held));
    if (cursor().shape() != shape) setCursor(shape);

    Editor::Tab* tab = editor_->current_tab();
    if (tab && !tab->fitted && *canvas().bounds) {
        tab->fitted = true;
        if (!tab->saved_view) {
            const cv::CanvasBounds& bounds = **canvas().bounds;
            const raster::Document& doc = tab->document();
            canvas().fit_first(bounds.width, bounds.height, devicePixelRatioF(), doc.width,
                               doc.height);
        }
    }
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
    return Qt::ArrowCursor;
}

void CanvasArea::paint_overlay_layer(QPainter& p) {
    last_overlay_ = build_canvas_overlay(*editor_, overlay_, read_preferences());
    paint_canvas_overlays(p, last_overlay_, canvas(), ui::current_ui_palette().dark);
}

}  // namespace corvel_app::editor::qt
