#pragma once
// The one binding of replay to the image operations, the filter engine and the raster engine:
// the same functions the editor's own commands call.
#include "corvel_app/actions/replay.h"

namespace corvel_app::actions {

class ImageOperations final : public StepOperations {
  public:
    std::uint32_t insert_layer(raster::Document& doc, std::optional<std::uint32_t> anchor,
                               raster::Layer layer) override;
    EditStatus apply_adjustment_to_layer(raster::Document& doc, std::uint32_t layer,
                                         const records::Adjustment& a) override;
    EditStatus check_paint_target(raster::Document& doc, std::uint32_t layer) override;
    void apply_local_adjustment(raster::Document& doc, std::uint32_t layer,
                                const Local& l) override;
    EditStatus apply_filter_to_layer(raster::Document& doc, std::uint32_t layer, const AnyFilter& f,
                                     const Colours& colours) override;
    std::vector<records::Adjustment> compute_auto_adjustment(const raster::Document& doc,
                                                             AutoHow how) override;
    EditStatus resize_image(raster::Document& doc, std::uint32_t width, std::uint32_t height,
                            ResizeMethod method) override;
    void turn(raster::Document& doc, TurnHow how) override;
    EditStatus rotate_by_degrees(raster::Document& doc, double degrees) override;
    bool convert_to_grey(raster::Document& doc) override;
    std::uint32_t flatten(raster::Document& doc) override;
};

// The filter catalogue's rule: values brought to the kind's settings.
FilterRule catalogue_filter_rule();

// Black and white (or any RGB colours) as channel values of the document's colour mode.
Colours mode_colours(const raster::Document& doc, const std::array<float, 3>& main,
                     const std::array<float, 3>& second);

}  // namespace corvel_app::actions
