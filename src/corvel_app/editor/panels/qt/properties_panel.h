#pragma once
// The properties of the active layer, under the layers list: the shape, adjustment, fill or
// fixed text section the layer's kind asks for, then the mask section. Sections are built when
// another layer, kind or set of controls is shown and refreshed in place otherwise; the folding
// of the remembered sections follows the preferences. Every control calls one operation of its
// parts, queues one layer change or dispatches one command.
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "corvel_app/editor/layer_edit.h"
#include "corvel_app/editor/panels/properties.h"
#include "corvel_app/editor/panels/qt/panel_view.h"

class QLabel;

namespace ui::color {
class CustomColor;
}
namespace ui::components {
class Section;
class SegmentedControl;
class Slider;
}  // namespace ui::components

namespace corvel_app::editor::panels::qt {

class CheckRow;
class CurveEditor;

class PropertiesPanel : public PanelView {
  public:
    explicit PropertiesPanel(PanelParts parts, QWidget* parent = nullptr);
    // Shows the sections of `layer` of the tab's shown step, its mask's row chosen while
    // `mask_editing`; none hides the panel.
    void refresh(const DocumentTab& tab, bool mask_editing, const raster::Layer* layer);
    // The parsed layer descriptions of the shown layers, shared with the layer rows; the
    // layers panel sweeps it once per refresh.
    LayerExtraCache& extras() { return extras_; }

  private:
    // What decides which controls exist: when it changes, the sections are built anew.
    struct Shape {
        std::uint32_t layer = 0;
        std::vector<PropertySection> sections;
        std::size_t variant = 0;  // adjustment kind, fill kind, or shape kind
        std::size_t rows = 0;     // adjustment rows
        bool has_mask = false;
        friend bool operator==(const Shape&, const Shape&) = default;
    };
    void build(const Shape& shape, const raster::Layer& layer);
    ui::components::Section* add_section(PropertySection section, std::function<QString()> title);
    void build_shape(ui::components::Section* s);
    void build_adjustment(ui::components::Section* s, const raster::Layer& layer);
    void build_fill(ui::components::Section* s, FillKind kind);
    void build_text_fixed(ui::components::Section* s);
    void build_mask(ui::components::Section* s, bool has_mask);
    void queue(LayerOp op);

    LayerExtraCache extras_;
    std::optional<Shape> shown_;
    std::uint32_t layer_ = 0;
    records::Adjustment adjustment_;  // as shown, for the toggles
    std::vector<std::pair<PropertySection, ui::components::Section*>> sections_;

    // Shape
    ui::components::SegmentedControl* shape_kind_ = nullptr;
    CheckRow *shape_fill_on_ = nullptr, *shape_stroke_on_ = nullptr;
    ui::color::CustomColor *shape_fill_ = nullptr, *shape_stroke_ = nullptr;
    ui::components::Slider *shape_width_ = nullptr, *shape_extra_ = nullptr;
    // Adjustment
    std::vector<QWidget*> adjust_rows_;
    CurveEditor* curve_ = nullptr;  // a Curves layer's curve
    // Fill
    ui::color::CustomColor *fill_colour_ = nullptr, *grad_a_ = nullptr, *grad_b_ = nullptr;
    ui::components::Slider *grad_angle_ = nullptr, *pattern_scale_ = nullptr;
    ui::components::SegmentedControl* grad_kind_ = nullptr;
    // Mask
    QLabel* mask_note_ = nullptr;
    CheckRow *mask_edit_ = nullptr, *mask_on_ = nullptr;
};

}  // namespace corvel_app::editor::panels::qt
