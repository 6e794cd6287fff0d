#pragma once
// The one frame every sheet stands in: a scrim that dims the window behind it, and a card with
// round corners, the program's shadow where the desktop composites (a firm edge where it does
// not) and the program's buttons in its row. Editor sheets, the welcome and any later sheet
// use these, so they all look alike.
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/components/compositing.h"

class QPainter;

namespace ui::components {

inline constexpr int sheet_radius = 12;
// Room around a translucent sheet window for the card's shadow.
inline constexpr int sheet_shadow_room = 28;
// What a sheet's card keeps clear of its window's edges wherever the window has room for it.
inline constexpr int sheet_edge_margin = 12;

// Paints the card into `card`, its shadow around it when `shadow` (the painter's device must
// leave room for it and be translucent there).
void paint_sheet_card(QPainter& p, const QRectF& card, bool shadow);

// The card: a widget ("sheet-frame" unless named otherwise) painted as the sheet's card over
// its whole rectangle; the sheet's title, body and buttons go inside it.
class SheetCard : public QWidget {
  public:
    explicit SheetCard(QWidget* parent, const QString& id = QStringLiteral("sheet-frame"));
    static constexpr const char* frame_property = "lumara-sheet-frame";
    // Where the card can cast its shadow (inside one window, or on a translucent one), the
    // widget under it paints card and shadow and the card draws nothing itself; elsewhere the
    // card paints itself, with a firm edge for the shadow it cannot have.
    void set_painted_below(bool on);
    bool painted_below() const { return painted_below_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    bool painted_below_ = false;
};

// Marks `w` as a sheet's card painted by its owner with `paint_sheet_card`.
void mark_sheet_card(QWidget* w);

// Whether `w` is a sheet's card made here (found by its id or by this mark).
bool is_sheet_card(const QWidget* w);

// The scrim ("sheet-scrim"): a child of `window` covering it and following its size, under the
// sheet. `keep_clear`, when given, names a part of the window left undimmed (in the window's
// coordinates), for a sheet whose work shows on the canvas.
class SheetScrim : public QWidget {
  public:
    explicit SheetScrim(QWidget* window, std::function<QRect()> keep_clear = {});

  protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    std::function<QRect()> keep_clear_;
};

// Where a sheet of `size` stands over the window `frame` (global coordinates): centred, unless
// that hides most of `keep_visible` (the picture the sheet works on); then beside that, above,
// below, left or right of it within the frame, wherever the least of it is hidden, so the user
// still sees what the sheet changes or exports. Beside the picture it keeps `sheet_edge_margin`
// from the frame's edges where the frame is large enough.
QPoint sheet_position(const QRect& frame, const QSize& size, const QRect& keep_visible);

// A sheet's window over `window`: modal to it, centred on it each time it shows (or beside the
// picture it would hide), growing in place over it when its content changes size, with its
// scrim behind it while it shows and its card (`frame()`) for the content. Where the desktop
// composites, the window is translucent and leaves `shadow_room()` around the card for its
// shadow; elsewhere the window is the card, cut to its round corners with every pixel the curve
// touches kept and painted over what lies under it (the window below, dimmed as its scrim
// dims it), so the corners are as smooth as a compositor's. Lay the content out in
// `frame()` and give the window a width of the card's and twice the room.
class SheetWindow : public QDialog {
  public:
    explicit SheetWindow(QWidget* window, std::function<QRect()> keep_clear = {});
    ~SheetWindow() override;
    SheetCard* frame() const { return frame_; }
    int shadow_room() const { return translucent_ ? sheet_shadow_room : 0; }
    // Places the window over the middle of the window it belongs to, or beside the part that
    // `set_keep_visible` names when the middle would hide most of it.
    void centre();
    // The part of the window to keep in sight (global coordinates; empty for none).
    void set_keep_visible(std::function<QRect()> keep_visible) {
        keep_visible_ = std::move(keep_visible);
    }
    // Gives the window its content's size (as adjustSize would), at most its window's height
    // less `sheet_edge_margin` above and below, yet never less than its controls need. While it
    // shows it grows in place, moved only as far as it must to stay over its window
    // (place_resized_sheet).
    void fit_to_content();

  protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool event(QEvent* e) override;

  private:
    // Asks for the place and the size in one request to the window system. A resize alone
    // would go out with the native window's last reported position, which a window manager
    // may not have reported yet after the sheet was centred: it then sets the sheet at the
    // screen's corner.
    void place(const QRect& r);
    // Without a compositor: what lies under the card's corners, read before the sheet shows.
    void take_backdrop(bool shown);
    std::function<QRect()> keep_clear_;
    std::function<QRect()> keep_visible_;
    SheetCard* frame_ = nullptr;
    QPointer<SheetScrim> scrim_;
    CornerBackdrop backdrop_;
    bool translucent_ = false;
    // Where the sheet was put last, and how often in a row it was put back there after a move
    // it did not ask for (a window manager that insists is let be after a few).
    QPoint placed_;
    bool has_place_ = false;
    int put_back_ = 0;
};

}  // namespace ui::components
