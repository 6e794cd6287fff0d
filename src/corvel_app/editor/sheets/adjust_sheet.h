#pragma once
// The adjustment sheet: one adjustment set up with a live preview, applied as a new adjustment
// layer above the active one ("As its own layer", on at the start) or straight onto the active
// layer's pixels inside the selection.
#include <vector>

#include "corvel_app/editor/panels/adjust_settings.h"
#include "corvel_app/editor/sheets/sheet.h"

namespace corvel_app::editor::sheets {

class AdjustSheet final : public Sheet {
  public:
    AdjustSheet(std::weak_ptr<SheetsHost> host, records::Adjustment adjustment);

    SheetKind kind() const override { return SheetKind::adjustment; }
    // The name of the kind the adjustment now is: a hue and saturation that only removes colour
    // is "Remove colour".
    std::string title() const override;
    void start() override { refresh_preview(); }
    void confirm() override;

    const records::Adjustment& adjustment() const { return adjustment_; }
    bool as_layer() const { return as_layer_; }
    bool is_curves() const;
    // One row per setting, in the order the controls show them.
    std::vector<panels::AdjustmentSetting> rows() const;
    // The points the curve editor shows: the first curve, or the straight line.
    std::vector<records::CurvePoint> curve_points() const;
    // The heading before slider row `index` (colour balance: "Midtones", "Shadows",
    // "Highlights" before rows 0, 3 and 6); empty for none.
    std::string heading_before(unsigned index) const;
    bool working() const { return preview_.working(); }
    const LivePreview& preview() const { return preview_; }

    // A check row turns off when its value is above 0.5, else on.
    void toggle_row(unsigned index);
    void set_row(unsigned index, double value);
    void toggle_as_layer();
    void set_curve(std::vector<records::CurvePoint> points);

  private:
    void refresh_preview();
    // Whether the active layer is 8-bit and the adjustment keeps its channels apart, so that
    // the full run works through byte tables.
    bool worked_from_bytes(SheetsHost& host) const;
    void set_adjustment(records::Adjustment a);

    records::Adjustment adjustment_;
    bool as_layer_ = true;
    LivePreview preview_;
};

}  // namespace corvel_app::editor::sheets
