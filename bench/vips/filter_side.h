#pragma once
// What the filter benchmarks beside libvips share: the 6000 x 4000 RGBA 8-bit picture (as
// bytes for libvips and as a layer for us), the extra memory our side allocates, and a table
// of five interleaved runs.
//
// Our extra memory is counted by replacing the global operator new and delete, so this header
// is included from exactly one file of each executable. libvips allocates through its own
// tracker, which reports its high-water mark.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <vips/vips8>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "common/pool.h"
#include "raster/tiled_image.h"
#include "vips_side.h"

namespace filter_side {

constexpr int kW = 6000, kH = 4000;
constexpr double kMiB = 1024.0 * 1024.0;

inline std::atomic<std::int64_t> heap_now{0}, heap_peak{0};

inline void heap_note(std::int64_t delta) {
    const std::int64_t now = heap_now.fetch_add(delta, std::memory_order_relaxed) + delta;
    std::int64_t peak = heap_peak.load(std::memory_order_relaxed);
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

// Bytes our side holds now, and the most it held since the last reset.
inline std::int64_t heap_level() {
    return heap_now.load();
}
inline std::int64_t heap_highest() {
    return heap_peak.load();
}
inline void heap_reset() {
    heap_peak.store(heap_now.load());
}

// The picture, fully opaque.
inline const std::vector<std::uint8_t>& picture_bytes() {
    static const std::vector<std::uint8_t> bytes = bench_support::noisy_rgba8(kW, kH);
    return bytes;
}

inline const raster::TiledImage& picture_layer() {
    static const raster::TiledImage layer = [] {
        using namespace raster;
        TiledImage img = TiledImage::new_layer_image(TilePool::create(TilePool::unlimited),
                                                     ColourMode::rgb, SampleDepth::u8);
        const std::vector<std::uint8_t>& bytes = picture_bytes();
        // A band of tile rows at a time, to keep the float copy small.
        for (int y0 = 0; y0 < kH; y0 += 256) {
            const int h = std::min(256, kH - y0);
            FloatBuffer band = FloatBuffer::filled(kW, std::size_t(h), 4, 0.0f);
            const std::uint8_t* src = bytes.data() + std::size_t(y0) * kW * 4;
            for (std::size_t i = 0; i < band.data.size(); ++i) band.data[i] = u8_to_float(src[i]);
            img.write_buffer(0, y0, band);
        }
        return img;
    }();
    return layer;
}

inline vips::VImage picture_vips() {
    const std::vector<std::uint8_t>& b = picture_bytes();
    return vips::VImage::new_from_memory(const_cast<std::uint8_t*>(b.data()), b.size(), kW, kH, 4,
                                         VIPS_FORMAT_UCHAR);
}

struct Timed {
    double seconds = 1e30;
    double peak_bytes = 0;
};

// Our filter on a copy of the layer (sharing its tiles until they are replaced), `threads`
// workers (0: every core). The result's tiles stay alive until the peak has been read.
template <class F>
void time_ours(std::size_t threads, F&& filter, Timed& best) {
    common::set_worker_count(threads);
    raster::TiledImage work = picture_layer();
    heap_reset();
    const std::int64_t base = heap_level();
    const auto t0 = std::chrono::steady_clock::now();
    filter(work);
    const auto t1 = std::chrono::steady_clock::now();
    best.seconds = std::min(best.seconds, std::chrono::duration<double>(t1 - t0).count());
    best.peak_bytes = std::max(best.peak_bytes, double(heap_highest() - base));
    benchmark::DoNotOptimize(work.tile_count());
    common::set_worker_count(0);
}

// A libvips pipeline written into a memory image, `threads` workers (0: every core).
template <class F>
void time_vips(int threads, F&& make, Timed& best) {
    vips_side::set_threads(threads);
    vips::VImage in = picture_vips();
    vips::VImage out = vips::VImage::new_memory();
    const auto t0 = std::chrono::steady_clock::now();
    make(in).write(out);
    const auto t1 = std::chrono::steady_clock::now();
    best.seconds = std::min(best.seconds, std::chrono::duration<double>(t1 - t0).count());
    // The tracker keeps one high-water mark for the process.
    best.peak_bytes = double(vips_tracked_get_mem_highwater());
    vips_side::set_threads(0);
}

inline void report(benchmark::State& state, const Timed& ours, const Timed& vips,
                   const char* vips_name) {
    state.counters["ours_ms"] = ours.seconds * 1e3;
    state.counters[std::string(vips_name) + "_ms"] = vips.seconds * 1e3;
    state.counters["ours_per_vips"] = ours.seconds / vips.seconds;
    state.counters["ours_peak_MiB"] = ours.peak_bytes / kMiB;
    state.counters["vips_peak_MiB"] = vips.peak_bytes / kMiB;
    state.counters["peak_ours_per_vips"] = ours.peak_bytes / std::max(vips.peak_bytes, 1.0);
}

}  // namespace filter_side

// Every allocation of our side, counted by its usable size.
void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    filter_side::heap_note(std::int64_t(malloc_usable_size(p)));
    return p;
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    const std::size_t al = std::max(std::size_t(a), sizeof(void*));
    void* p = std::aligned_alloc(al, (std::max<std::size_t>(n, 1) + al - 1) / al * al);
    if (!p) throw std::bad_alloc();
    filter_side::heap_note(std::int64_t(malloc_usable_size(p)));
    return p;
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return operator new(n, a);
}
void operator delete(void* p) noexcept {
    if (!p) return;
    filter_side::heap_note(-std::int64_t(malloc_usable_size(p)));
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    operator delete(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    operator delete(p);
}
