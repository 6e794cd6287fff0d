#pragma once
// Content-aware fill: an area of a layer rebuilt from what surrounds it by coarse-to-fine smooth
// interpolation, with grain matched to the surroundings, blended in by the coverage.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "corvel_app/ops/refusal.h"
#include "raster/document.h"

namespace corvel_app::ops {

// The largest area (bounds of the coverage inside the picture) that is filled.
inline constexpr std::uint64_t max_fill_pixels = 40'000'000;

// Fills the covered area of the layer's pixels; the context rect written, or a refusal
// (select_area_first, too_large, or the paint target's) with nothing changed. With `cancel`
// set part way, it stops, changes nothing and refuses with nothing_to_change.
EditResult<raster::Rect> fill_from_surroundings(raster::Document& doc, std::uint32_t layer_id,
                                                const raster::TiledImage* coverage,
                                                const std::atomic<bool>* cancel = nullptr);

// Every hole pixel of one level (P interleaved channels) filled from the known ones; known
// pixels keep their samples. Empty when cancelled.
std::vector<float> inpaint_pyramid(const std::vector<float>& samples,
                                   const std::vector<std::uint8_t>& holes, std::size_t width,
                                   std::size_t height, std::size_t channels, unsigned depth,
                                   const std::atomic<bool>* cancel = nullptr);

// The fill on a thread of its own, on the document it is given (the caller's copy), so the
// caller's thread stays free and can cancel it.
class FillJob {
  public:
    struct Outcome {
        raster::Document doc;
        raster::Rect rect;
    };
    static FillJob start(raster::Document doc, std::uint32_t layer_id,
                         std::optional<raster::TiledImage> coverage);
    FillJob(FillJob&&) noexcept;
    FillJob& operator=(FillJob&&) noexcept;
    ~FillJob();  // cancels and waits
    void cancel();
    // Blocks until the fill ends: none when it was cancelled.
    std::optional<EditResult<Outcome>> wait();

  private:
    struct State;
    explicit FillJob(std::shared_ptr<State> s);
    std::shared_ptr<State> state_;
};

}  // namespace corvel_app::ops
