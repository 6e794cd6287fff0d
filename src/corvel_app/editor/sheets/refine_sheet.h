#pragma once
// The refine edge sheet: four sliders rework the edge of the selection the sheet opened with
// (every refinement starts from it, so moves never compound). The refinement runs in the
// background after each change, only the latest one reaches the canvas outline, and Apply
// makes it the selection as one step "Refine edge".
#include <array>

#include "common/result.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/sheet.h"
#include "raster/raster_ops_error.h"

namespace corvel_app::editor::sheets {

// Smooth, Soft edge, Crisper edge, Shrink or grow.
using RefineValues = std::array<double, 4>;

struct RefineSlider {
    std::string_view label, tip, unit;
    double minimum, maximum;
};
// The four sliders in order, in the current UI language.
std::array<RefineSlider, 4> refine_sliders();

// The refinement of `start` within `canvas`: smooth (a blur then a hard edge at a half), shrink
// or grow by the value rounded half away from zero (nothing between -0.5 and 0.5), soften,
// then a crisper edge with the factor crisper / 10 + 1. Steps at 0 are skipped.
common::Result<Selection, raster::RasterOpError> refine_selection(const Selection& start,
                                                                  const RefineValues& values,
                                                                  const raster::Rect& canvas);

class RefineSheet final : public Sheet {
  public:
    RefineSheet(std::weak_ptr<SheetsHost> host, Selection start, raster::Rect canvas);

    SheetKind kind() const override { return SheetKind::refine_edge; }
    std::string title() const override;
    void confirm() override;
    void cancel() override;

    const RefineValues& values() const { return values_; }
    std::uint64_t generation() const { return generation_; }
    // A value that is not finite, or an index past the four, changes nothing; the value is kept
    // within the slider's range.
    void set_value(unsigned index, double value);

  private:
    void request_preview();

    RefineValues values_{0, 0, 0, 0};
    Selection start_;
    raster::Rect canvas_;
    std::uint64_t generation_ = 0;
};

}  // namespace corvel_app::editor::sheets
