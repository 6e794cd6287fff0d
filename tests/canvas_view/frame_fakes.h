// The fakes the frame and refill tests share: a source, a pool whose jobs wait for the test,
// a clock, and a view of a given size.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "canvas/view/tile_canvas.h"

namespace canvas::view::fakes {

// Renders every tile as one grey value; counts the renders.
class FakeSource final : public TileSource {
  public:
    mutable std::atomic<int> renders{0};
    std::optional<TileBuffer> render_tile(const TileRequest& r,
                                          const std::function<bool()>& cancelled) const override {
        if (cancelled()) return std::nullopt;
        ++renders;
        const std::size_t n = r.tile_side;
        return TileBuffer{std::vector<std::uint8_t>(n * n * 4, 7), r.tile_side, r.tile_side};
    }
};

// Jobs wait here until the test runs them.
struct FakePool {
    std::vector<std::function<void()>> jobs;
    void attach(TileCanvas& c, std::size_t threads) {
        c.use_pool([this](std::function<void()> j) { jobs.push_back(std::move(j)); }, threads);
    }
    void run_all() {
        auto js = std::move(jobs);
        jobs.clear();
        for (auto& j : js) j();
    }
};

inline MonoTime at_ms(std::uint64_t ms) {
    return {ms / 1000, std::uint32_t(ms % 1000 * 1'000'000)};
}

inline TileCanvas view_of(double w, double h, ViewTransform t = {0, 0, 1, 0}) {
    TileCanvas c;
    c.view.view_width = w;
    c.view.view_height = h;
    c.view.transform = t;
    return c;
}

// A stand-in image whose cost the test chooses.
inline SharedTileImage tiny_image() {
    return rgba8_to_image_buffer(std::vector<std::uint8_t>(4, 0), 1, 1);
}

inline TileResult result_for(const TileKey& k, std::uint64_t number, std::uint64_t generation,
                             std::uint64_t cost = 262'144) {
    return {tiny_image(), cost, number, k, generation};
}

}  // namespace canvas::view::fakes
