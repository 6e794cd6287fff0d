#pragma once
// The canvas area: the editor's canvas slot. It shows the active tab's picture through the tile
// canvas, fits a tab the first time it is shown, keeps the display settings of the moment in the
// editor's refresh, and paints the overlays (grids, guides, ants, brush outline, rulers) above
// the tiles. It is the editor's canvas port while it lives, and repaints on every change the
// editor announces that it draws: a picture region only where it lies, a step of the ants only
// along the outline, which its own timer moves while an outline is shown.
#include <QImage>
#include <QMimeData>
#include <QRegion>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "canvas/qt/canvas_widget.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/overlay.h"
#include "corvel_app/editor/selection_outline.h"

namespace corvel_app::editor::qt {

class CanvasArea final : public canvas::qt::CanvasWidget, public CanvasPort {
  public:
    CanvasArea(std::shared_ptr<Editor> editor, QWidget* parent, bool use_pool = true);
    ~CanvasArea() override;

    // CanvasPort
    void refresh(std::optional<IntRect> changed) override;
    std::any view_state() const override;
    void restore_view_state(const std::any& state) override;
    void drop_drawn_tiles() override;

    OverlayState& overlay_state() { return overlay_; }
    const raster::Document* shown() const;
    // The overlay of the last frame.
    const CanvasOverlay& last_overlay() const { return last_overlay_; }
    // Reads the preferences the canvas follows (the held preferences record); tests set them.
    std::function<OverlayPreferences()> read_preferences;

    // The navigator's picture and what it shows (tab id << 48 ^ edit count).
    const QImage& navigator_picture() const { return navigator_picture_; }
    // What the navigator's pointer moves: the view of the canvas, and the handlers' part that
    // keeps whether its frame is being dragged.
    CanvasViewing& viewing() const { return editor_->canvas_view(); }
    HandlersPart& handlers() const;

    // True while the ants' timer runs: an outline was drawn last and animations are on.
    bool ants_running() const { return ants_timer_.isActive(); }
    // Where the last frame drew the selection outline, a little wider: what a step repaints.
    const QRegion& ants_band() const { return ants_band_; }

  protected:
    // Pointer, wheel, pinch and keys reach the editor's canvas handlers; Qt's mouse grab keeps
    // a drag going when the pointer leaves the canvas.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void leaveEvent(QEvent* e) override;

  private:
    void before_each_frame();
    void keep_navigator();
    void paint_overlay_layer(QPainter& p);
    void changed(const Change& change);
    void keep_ants_running();
    void ants_tick();

    std::shared_ptr<Editor> editor_;
    OverlayState overlay_;
    CanvasOverlay last_overlay_;
    QWidget* navigator_ = nullptr;
    QImage navigator_picture_;
    std::optional<std::uint64_t> navigator_key_;
    bool navigator_pending_ = false;
    QTimer ants_timer_;
    QRegion ants_band_;
    ChangeSignal::Token change_token_;
};

// The widget pixels the outline covers, each run's box grown by 2 px (the bounds' four sides
// when it is too complex, the outline's box when it has too many runs to list).
QRegion selection_outline_band(const SelectionOutline& outline,
                               const canvas::view::TileCanvas& canvas, QRect widget);

Qt::CursorShape cursor_shape(CanvasCursor c);

// The canvas handlers' name of a key: "space", "left" … "down", "[", "]", digits by key code
// (the keypad's too), letters as typed; empty for keys the canvas does not use.
std::string canvas_key_name(int key, const QString& text);
Modifiers modifiers_of(Qt::KeyboardModifiers m);
// The files of a drop's "text/uri-list" in order; a remote address or a path holding NUL is
// an empty path, which the drop handler refuses as a file it cannot open.
std::vector<std::filesystem::path> dropped_paths(const QMimeData& mime);

// The navigator's picture of a document: 180 px on its longer side, on a light checkerboard.
// With `kept`, the view's kept reductions of the document's tab, it is cut from those.
QImage render_navigator_picture(const raster::Document& doc,
                                raster::LevelReductions* kept = nullptr);

// The preferences record the program holds, or the defaults.
OverlayPreferences held_overlay_preferences();
// The overlays above the tiles: pixel grid, grid, guides, selection outline, brush outline and
// rulers, in that order.
void paint_canvas_overlays(QPainter& p, const CanvasOverlay& overlay,
                           const canvas::view::TileCanvas& canvas, bool dark);

}  // namespace corvel_app::editor::qt
