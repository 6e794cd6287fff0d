#pragma once
// The canvas widget: paints the frames of a TileCanvas. Each paint prepares a frame, fills the
// backdrop, draws the tile images at their device-pixel places and hands the painter to the
// overlay painter. Tiles rendered on the pool come back through the canvas's result queue; the
// first of a burst posts one queued call, which takes them all in and repaints once.
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "canvas/qt/tile_draw.h"
#include "canvas/view/tile_canvas.h"
#include "common/pool.h"

class QPainter;

namespace canvas::qt {

class InputLatency;

class CanvasWidget : public QWidget {
  public:
    // With `use_pool` the tiles render on the process's canvas render pool, else at once while
    // the frame is prepared.
    explicit CanvasWidget(QWidget* parent, bool use_pool = true);
    ~CanvasWidget() override;

    view::TileCanvas& canvas() { return canvas_; }
    const view::TileCanvas& canvas() const { return canvas_; }
    void set_backdrop(QColor colour);

    // Runs at the start of every paint, before the frame is prepared.
    std::function<void()> before_frame;
    // Paints above the tiles; the painter is clipped to the widget.
    std::function<void(QPainter&)> paint_overlays;
    // Told once for each picture generation, on the event loop's turn after the paint that first
    // showed every visible tile of it (no first look among them), so that what it starts never
    // holds back that paint.
    std::function<void(std::uint64_t generation)> shown_whole;

    // Tiles painted by the last paint, and the paints so far.
    std::size_t last_tile_count() const { return last_tiles_; }
    std::uint64_t paint_count() const { return paints_; }
    // The tiles' copies at the size shown.
    const ScaledTiles& scaled_tiles() const { return scaled_; }
    // The input-to-screen record; null unless the environment turned it on.
    InputLatency* input_latency() const { return latency_.get(); }

    // Asks for a paint of the widget's pixels over the picture box `picture` (picture pixels,
    // through the view's pan, zoom and turn, with a pixel to spare for smoothing); paints asked
    // for before the next frame merge into it. An empty box asks for nothing.
    void update_picture_area(const view::Box& picture);
    // The widget rectangle that update_picture_area paints for `picture`; empty when none.
    QRect view_rect_of(const view::Box& picture) const;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    void hold_background_while_unfinished();
    void write_bounds();
    void results_arrived();
    void tell_shown_whole();

    view::TileCanvas canvas_;
    QColor backdrop_{228, 228, 232};
    std::size_t last_tiles_ = 0;
    std::uint64_t paints_ = 0;
    bool frame_queued_ = false;
    std::uint64_t told_whole_ = 0;  // the generation shown_whole was last told of
    std::unique_ptr<InputLatency> latency_;
    ScaledTiles scaled_;
    // Held while the frame shown is not complete: the shown tiles go ahead of background work.
    std::optional<common::InteractiveRoad> unfinished_;
    std::chrono::steady_clock::time_point unfinished_since_{};
    bool held_too_long_ = false;
};

}  // namespace canvas::qt
