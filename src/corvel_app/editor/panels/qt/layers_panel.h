#pragma once
// The layers panel: the view switcher, the active layer's mix mode, opacity and (in Advanced
// mode) fill, clipping and locks, the toolbar, the layer list, the active layer's properties
// and, without an active layer, the picture's section. Built once and refreshed in place from
// the parts it shows; every control calls one operation of those parts, queues one layer change,
// or dispatches one command.
#include <QWidget>
#include <map>
#include <memory>

#include "corvel_app/editor/panels/qt/panel_view.h"

class QLabel;
class QScrollArea;

namespace ui::components {
class LayerList;
class SegmentedControl;
class Slider;
class Popover;
class Section;
}  // namespace ui::components

namespace corvel_app::editor::panels::qt {

class CheckRow;
class BlendTrigger;
class PropertiesPanel;
class TextPanel;

class LayersPanel : public PanelView {
  public:
    explicit LayersPanel(PanelParts parts, QWidget* parent = nullptr);
    // Brings every control up to date with the parts; starts the thumbnails job when the
    // picture changed, and applies queued layer changes once this frame is drawn.
    void refresh();

  private:
    void build_controls(QWidget* parent);
    void build_toolbar(QWidget* parent);
    void connect_list();
    void open_blend_menu();
    const QImage& thumbnail_image(const std::shared_ptr<const LayerThumbnail>& t);

    ui::components::SegmentedControl* view_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* controls_ = nullptr;
    BlendTrigger* blend_ = nullptr;
    ui::components::Popover* blend_menu_ = nullptr;
    ui::components::Slider* opacity_ = nullptr;
    ui::components::Slider* fill_ = nullptr;
    QWidget* checks_ = nullptr;
    CheckRow *clip_ = nullptr, *lock_pixels_ = nullptr, *lock_position_ = nullptr;
    ui::components::LayerList* list_ = nullptr;
    ui::components::Section* picture_ = nullptr;
    PropertiesPanel* properties_ = nullptr;
    TextPanel* text_ = nullptr;  // the text properties of a text layer
    QLabel* picture_size_ = nullptr;
    std::optional<std::uint32_t> shown_layer_;
    std::map<const LayerThumbnail*, QImage> images_;
    bool ops_queued_ = false;
};

}  // namespace corvel_app::editor::panels::qt
