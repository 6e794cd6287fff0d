#pragma once
// The list of named rows the layers panel shows: select with a click or Up and Down, rename in
// place with a double click, show or hide, lock, fold, open effects, and drag one row onto
// another. It keeps no document data: the owner hands in the rows and reacts to callbacks, then
// hands in the new rows. One row widget per key, updated in place.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/palette.h"

class QLineEdit;

namespace ui::components {

struct LayerRow {
    std::string key;
    std::string name;
    unsigned depth = 0;
    QImage thumbnail;       // null: the icon
    QString icon;           // "icons/image.svg"
    bool mask_box = false;  // a second box for the layer's mask
    bool visible = true;
    bool locked = false;
    bool has_effects = false;
    std::optional<bool> folded;  // present: the row folds
    std::optional<Hsla> marker;  // present: a small pill of this colour leads the row
};

// What a dragged row carries, under the list's private MIME type; drops from another list are
// ignored.
struct DraggedRow {
    std::string list_id;
    std::string name;
    std::size_t index = 0;
};
inline constexpr const char* dragged_row_mime = "application/x-lumara-layer-row";
QByteArray encode_dragged_row(const DraggedRow& row);
std::optional<DraggedRow> decode_dragged_row(const QByteArray& bytes);

// The picture of a row being dragged: a box with the name, and the floating two-layer shadow the
// palette's theme asks for. `box` is where the box stands in `image`. With `backdrop` the image is
// opaque, the shadow drawn over that colour, for window systems that cannot blend a drag window.
struct DragRowPreview {
    QImage image;
    QRect box;
};
DragRowPreview drag_row_preview(const QString& name, const UiPalette& palette,
                                std::optional<QColor> backdrop);

class LayerRowWidget;
class ListFocusRing;
class LayerListAccessible;

class LayerList : public QWidget {
  public:
    using KeyCallback = std::function<void(const std::string& key)>;
    explicit LayerList(const QString& id, QWidget* parent = nullptr);

    void set_rows(std::vector<LayerRow> rows, std::optional<std::string> selected);
    void set_on_select(KeyCallback f) { on_select_ = std::move(f); }
    void set_on_toggle_visible(KeyCallback f) { on_visible_ = std::move(f); }
    void set_on_toggle_lock(KeyCallback f) { on_lock_ = std::move(f); }
    void set_on_toggle_fold(KeyCallback f) { on_fold_ = std::move(f); }
    void set_on_effects(KeyCallback f) { on_effects_ = std::move(f); }
    void set_on_rename(std::function<void(const std::string&, const std::string&)> f) {
        on_rename_ = std::move(f);
    }
    void set_on_move(std::function<void(std::size_t from, std::size_t to)> f) {
        on_move_ = std::move(f);
    }

    // The rename in progress: its row's key.
    std::optional<std::string> renaming() const { return renaming_; }
    void begin_rename(const std::string& key);
    // Whether the keyboard focus ring shows around the list now.
    bool focus_ring_shown() const;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    friend class LayerRowWidget;
    friend class LayerListAccessible;
    void end_rename(bool commit);
    LayerRowWidget* row_widget(std::size_t index) const;

    std::vector<LayerRow> rows_;
    std::optional<std::string> selected_;
    std::map<std::string, LayerRowWidget*> widgets_;
    std::optional<std::string> renaming_;
    QLineEdit* input_ = nullptr;
    ListFocusRing* ring_ = nullptr;
    KeyCallback on_select_, on_visible_, on_lock_, on_fold_, on_effects_;
    std::function<void(const std::string&, const std::string&)> on_rename_;
    std::function<void(std::size_t, std::size_t)> on_move_;
};

}  // namespace ui::components
