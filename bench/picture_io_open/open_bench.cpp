// Opening a big flat picture as the editor does: decode_picture_bytes (the file's bytes to a
// document of tiles), then the first frame of the whole picture at fit, rendered as the canvas
// renders it (256-pixel view tiles asked for from several threads at once). Beside it in the same
// run, the bare codec library (libpng, libjpeg-turbo, libtiff, libwebp) decodes the same bytes
// into one buffer on one thread.
//
// Counters: bare_ms, open_ms and ratio (open over bare); decode_ms (the decoder alone) and
// tiles_ms (the rest of the open); frame_ms, the first frame after the open, and after_decode_ms
// (tiles and frame: how long after the end of decoding the picture shows); peak_x, the most
// memory held beyond the start during the open, and open_x, what the open document holds, both
// over the decoded picture's size; pool_x, the tile pool's resident bytes over the same; shown_x,
// what the open document and its first frame's view tiles hold over the picture as RGBA, and
// shown_trimmed_x the same once the allocator has given back what it keeps free (the level tiles
// the frame was built from). For the 6000 x 4000 JPEG of the memory goal, where GIMP 2.10 is
// installed: what GIMP's batch mode holds at its peak for the same file beyond an idle start
// (gimp_adds_MiB) beside what our open document and its first frame hold (ours_adds_MiB).
//
// The default sizes run in seconds. LUMARA_BENCH_LARGE=1 adds 100-megapixel pictures of every
// kind, the 16000 x 16000 PNG of two flat colours, 400-megapixel PNG and TIFF pictures of two
// flat colours and photo-like PNG, JPEG and TIFF ones (about 5 GB of memory at their peak), and
// the largest photo-like WebP (16000 x 16000).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include "canvas/pool/render_pool.h"
#include "common/pool.h"
#include "picture_io/decode.h"
#include "picture_io/export.h"
#include "picture_io/open/open.h"
#include "raster/view_render.h"
#include "support/gimp_batch.h"
#include "support/noisy_picture.h"
#include "support/resident.h"

namespace {

using Clock = std::chrono::steady_clock;
using picture_io::PictureKind;

double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Resident memory from a starting point: the peak is set back to the present size first, and
// the allocator gives back what it keeps free, so an earlier round's memory is not counted as
// reused.
struct Resident {
    std::uint64_t start_kib;
    Resident() {
        malloc_trim(0);
        bench_support::reset_peak_resident();
        start_kib = bench_support::resident_kib();
    }
    double peak_bytes() const { return extra(bench_support::peak_resident_kib()); }
    double now_bytes() const { return extra(bench_support::resident_kib()); }
    double extra(std::uint64_t kib) const {
        return kib > start_kib ? double(kib - start_kib) * 1024.0 : 0.0;
    }
};

enum class Content : std::uint8_t { flat, photo };

struct Input {
    PictureKind kind;
    Content content;
    std::uint32_t w, h;
    bool alpha, sixteen;
};

const char* extension(PictureKind k) {
    switch (k) {
        case PictureKind::png:
            return "png";
        case PictureKind::jpeg:
            return "jpg";
        case PictureKind::tiff:
            return "tif";
        case PictureKind::webp:
            return "webp";
        default:
            return "";
    }
}

// Two flat colours, the left half and the right; or the photo-like ramps with noise.
raster::FlatPicture picture(const Input& in) {
    raster::FlatPicture p;
    p.width = in.w;
    p.height = in.h;
    p.mode = raster::ColourMode::rgb;
    p.extra_channels = in.alpha ? 1 : 0;
    const unsigned spp = p.samples_per_pixel();
    const std::size_t n = std::size_t(in.w) * in.h * spp;
    p.samples =
        raster::SampleBuffer(in.sixteen ? raster::SampleDepth::u16 : raster::SampleDepth::u8, n);
    const std::uint8_t left[4] = {200, 30, 40, 255}, right[4] = {20, 160, 60, 255};
    for (std::uint32_t y = 0; y < in.h; y += 256) {
        const std::uint32_t rows = std::min<std::uint32_t>(256, in.h - y);
        std::vector<std::uint8_t> band;
        if (in.content == Content::photo) band = bench_support::noisy_rgba8_rows(in.w, y, rows);
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t x = 0; x < in.w; ++x) {
                const std::uint8_t* s = in.content == Content::photo
                                            ? &band[(std::size_t(r) * in.w + x) * 4]
                                            : (x < in.w / 2 ? left : right);
                const std::size_t at = ((std::size_t(y) + r) * in.w + x) * spp;
                for (unsigned c = 0; c < spp; ++c) {
                    if (in.sixteen)
                        p.samples.u16()[at + c] = std::uint16_t(s[c] * 257u + ((x + r) & 0x3f));
                    else
                        p.samples.u8()[at + c] = s[c];
                }
            }
    }
    return p;
}

using FileKey = std::tuple<int, int, std::uint32_t, std::uint32_t, bool, bool>;

FileKey key(const Input& in) {
    return {int(in.kind), int(in.content), in.w, in.h, in.alpha, in.sixteen};
}

std::map<FileKey, std::vector<std::uint8_t>>& files() {
    static std::map<FileKey, std::vector<std::uint8_t>> made;
    return made;
}

// The file of an input, made once per run. WebP is written lossy: its lossless encoder would
// take minutes over a photo-like 100-megapixel picture.
const std::vector<std::uint8_t>& file(const Input& in) {
    auto& f = files()[key(in)];
    if (!f.empty()) return f;
    const raster::FlatPicture p = picture(in);
    if (in.kind == PictureKind::webp) {
        std::uint8_t* out = nullptr;
        const int stride = int(in.w) * (in.alpha ? 4 : 3);
        const std::size_t n =
            in.alpha ? WebPEncodeRGBA(p.samples.u8().data(), int(in.w), int(in.h), stride, 90, &out)
                     : WebPEncodeRGB(p.samples.u8().data(), int(in.w), int(in.h), stride, 90, &out);
        f.assign(out, out + n);
        WebPFree(out);
        return f;
    }
    picture_io::EncodeOptions o;
    o.quality = 90;
    auto encoded = picture_io::encode_export_picture(p, in.kind, o);
    if (encoded) f = std::move(*encoded);
    return f;
}

// ---- the bare libraries, into one buffer, on one thread ----

struct PngSource {
    const std::vector<std::uint8_t>* f;
    std::size_t at;
};

std::unique_ptr<std::uint8_t[]> bare_png(const std::vector<std::uint8_t>& f) {
    PngSource src{&f, 8};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &src, [](png_structp p, png_bytep out, png_size_t n) {
        auto* s = static_cast<PngSource*>(png_get_io_ptr(p));
        std::memcpy(out, s->f->data() + s->at, n);
        s->at += n;
    });
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    if (png_get_bit_depth(png, info) == 16) png_set_swap(png);
    png_read_update_info(png, info);
    const std::size_t stride = png_get_rowbytes(png, info);
    const std::uint32_t h = png_get_image_height(png, info);
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[stride * h]);
    for (std::uint32_t y = 0; y < h; ++y) png_read_row(png, out.get() + stride * y, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

std::unique_ptr<std::uint8_t[]> bare_jpeg(const std::vector<std::uint8_t>& f) {
    jpeg_decompress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, f.data(), static_cast<unsigned long>(f.size()));
    jpeg_read_header(&c, TRUE);
    c.out_color_space = JCS_RGB;
    jpeg_start_decompress(&c);
    const std::size_t stride = std::size_t(c.output_width) * 3;
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[stride * c.output_height]);
    while (c.output_scanline < c.output_height) {
        JSAMPROW row = out.get() + stride * c.output_scanline;
        jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return out;
}

struct TiffSource {
    const std::vector<std::uint8_t>* f;
    toff_t at;
};

std::unique_ptr<std::uint8_t[]> bare_tiff(const std::vector<std::uint8_t>& f) {
    TiffSource src{&f, 0};
    TIFF* t = TIFFClientOpen(
        "memory", "rm", &src,
        [](thandle_t h, tdata_t buf, tmsize_t n) -> tmsize_t {
            auto* s = static_cast<TiffSource*>(h);
            const tmsize_t left = tmsize_t(s->f->size() - s->at);
            n = std::min(n, left);
            std::memcpy(buf, s->f->data() + s->at, std::size_t(n));
            s->at += toff_t(n);
            return n;
        },
        [](thandle_t, tdata_t, tmsize_t) -> tmsize_t { return 0; },
        [](thandle_t h, toff_t off, int whence) -> toff_t {
            auto* s = static_cast<TiffSource*>(h);
            s->at = whence == SEEK_SET   ? off
                    : whence == SEEK_CUR ? s->at + off
                                         : s->f->size() + off;
            return s->at;
        },
        [](thandle_t) { return 0; },
        [](thandle_t h) -> toff_t { return static_cast<TiffSource*>(h)->f->size(); },
        [](thandle_t, tdata_t*, toff_t*) { return 0; }, [](thandle_t, tdata_t, toff_t) {});
    const std::size_t stride = std::size_t(TIFFScanlineSize64(t));
    std::uint32_t h = 0;
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[stride * h]);
    const tstrip_t strips = TIFFNumberOfStrips(t);
    std::uint32_t rows_per_strip = h;
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
    for (tstrip_t s = 0; s < strips; ++s) {
        const std::size_t y = std::size_t(s) * rows_per_strip;
        TIFFReadEncodedStrip(t, s, out.get() + y * stride,
                             tmsize_t(std::min<std::size_t>(rows_per_strip, h - y) * stride));
    }
    TIFFClose(t);
    return out;
}

std::unique_ptr<std::uint8_t[]> bare_webp(const std::vector<std::uint8_t>& f, bool alpha) {
    int w = 0, h = 0;
    WebPGetInfo(f.data(), f.size(), &w, &h);
    const std::size_t stride = std::size_t(w) * (alpha ? 4 : 3);
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[stride * std::size_t(h)]);
    if (alpha)
        WebPDecodeRGBAInto(f.data(), f.size(), out.get(), stride * std::size_t(h), int(stride));
    else
        WebPDecodeRGBInto(f.data(), f.size(), out.get(), stride * std::size_t(h), int(stride));
    return out;
}

std::unique_ptr<std::uint8_t[]> bare_decode(const Input& in, const std::vector<std::uint8_t>& f) {
    switch (in.kind) {
        case PictureKind::png:
            return bare_png(f);
        case PictureKind::jpeg:
            return bare_jpeg(f);
        case PictureKind::tiff:
            return bare_tiff(f);
        case PictureKind::webp:
            return bare_webp(f, in.alpha);
        default:
            return nullptr;
    }
}

// ---- the first frame ----

constexpr std::uint32_t view_w = 1200, view_h = 800, view_tile = 256;

// The whole picture at fit in a 1200 x 800 view, as 256-pixel view tiles that as many threads
// as the canvas's render pool ask for at once, each rendering its own.
double first_frame(const raster::Document& doc, raster::ViewCache& cache) {
    const double s = std::min(double(view_w) / doc.width, double(view_h) / doc.height);
    const double ox = (view_w - doc.width * s) / 2, oy = (view_h - doc.height * s) / 2;
    raster::ViewRenderOptions o;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tiles;
    for (std::uint32_t y = 0; y < view_h; y += view_tile)
        for (std::uint32_t x = 0; x < view_w; x += view_tile) tiles.push_back({x, y});
    const std::size_t threads = canvas::pool::render_thread_count(common::usable_cores());
    std::atomic<std::size_t> next{0};
    const auto t0 = Clock::now();
    std::vector<std::thread> pool;
    for (std::size_t i = 0; i < threads; ++i)
        pool.emplace_back([&] {
            for (std::size_t k; (k = next.fetch_add(1)) < tiles.size();) {
                const auto [x, y] = tiles[k];
                const raster::ViewTransform v{s, 0, 0, s, ox - x, oy - y};
                benchmark::DoNotOptimize(
                    raster::render_view_mipmapped(cache, doc, 1, v, view_tile, view_tile, o)
                        .data());
            }
        });
    for (auto& t : pool) t.join();
    return since(t0);
}

void BM_Open(benchmark::State& state, Input in) {
    const auto& f = file(in);
    if (f.empty()) {
        state.SkipWithError("the file could not be made");
        return;
    }
    // A big picture's file is used by this benchmark alone: it goes with it, so that the files
    // of a large run do not add up.
    struct Drop {
        const Input& in;
        ~Drop() {
            if (std::uint64_t(in.w) * in.h >= 50'000'000) files().erase(key(in));
        }
    } const drop{in};
    const double decoded = double(in.w) * in.h * (3 + in.alpha) * (in.sixteen ? 2 : 1);
    double bare = 0, open = 0, decode = 0, frame = 0, peak = 0, held = 0, pool_bytes = 0, shown = 0,
           shown_trimmed = 0;
    for (auto _ : state) {
        {
            const auto t0 = Clock::now();
            auto px = bare_decode(in, f);
            benchmark::DoNotOptimize(px.get());
            bare += since(t0);
        }
        {
            const auto t0 = Clock::now();
            auto d = picture_io::decode_flat_picture(f, in.kind, raster::DecodeLimits::opening());
            decode += since(t0);
            if (!d) state.SkipWithError("the decoder failed");
        }
        auto pool = raster::TilePool::create(raster::TilePool::budget_from_memory_gb(3));
        const Resident r;
        const auto t0 = Clock::now();
        auto doc = picture_io::open::decode_picture_bytes(f, extension(in.kind), pool);
        open += since(t0);
        peak = std::max(peak, r.peak_bytes());
        held = std::max(held, r.now_bytes());
        pool_bytes = double(pool->resident_bytes());
        if (!doc) {
            state.SkipWithError("the open failed");
            break;
        }
        // The tab's view cache as the canvas fills it: the first frame's level tiles and those
        // below them.
        raster::ViewCache cache(raster::ViewCache::tab_budget);
        frame += first_frame(*doc, cache);
        shown = std::max(shown, r.now_bytes());
        malloc_trim(0);
        shown_trimmed = std::max(shown_trimmed, r.now_bytes());
    }
    const double n = double(state.iterations());
    state.counters["bare_ms"] = bare / n * 1e3;
    state.counters["open_ms"] = open / n * 1e3;
    state.counters["ratio"] = open / bare;
    state.counters["decode_ms"] = decode / n * 1e3;
    state.counters["tiles_ms"] = (open - decode) / n * 1e3;
    state.counters["frame_ms"] = frame / n * 1e3;
    state.counters["after_decode_ms"] = (open - decode + frame) / n * 1e3;
    state.counters["peak_x"] = peak / decoded;
    state.counters["open_x"] = held / decoded;
    state.counters["pool_x"] = pool_bytes / decoded;
    // The opened document with its first frame's view tiles, over the picture as RGBA at its
    // depth (the measure of the memory goal: a flat picture adds at most twice that).
    const double rgba = double(in.w) * in.h * 4 * (in.sixteen ? 2 : 1);
    state.counters["shown_x"] = shown / rgba;
    state.counters["shown_trimmed_x"] = shown_trimmed / rgba;
    state.counters["MB"] = decoded / 1e6;
    if (in.kind == PictureKind::jpeg && in.w == 6000 && in.h == 4000 &&
        bench_support::gimp_console()) {
        const auto path = std::filesystem::temp_directory_path() / "lumara-bench-open.jpg";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
        const auto idle = bench_support::best_gimp_batch("#t", 1);
        const auto loaded =
            bench_support::best_gimp_batch(bench_support::gimp_load_script(path), 1);
        std::filesystem::remove(path);
        if (idle && loaded) {
            state.counters["gimp_adds_MiB"] = loaded->peak_mib - idle->peak_mib;
            state.counters["ours_adds_MiB"] = shown / double(1 << 20);
        }
    }
}

// The step from the decoded picture to tiles alone, at one height and at four times it: a cost
// linear in the height keeps "ratio" near 4.
void BM_TilesByHeight(benchmark::State& state, std::uint32_t w, std::uint32_t h) {
    Input in{PictureKind::png, Content::photo, w, h, true, false};
    const raster::FlatPicture small = picture(in);
    in.h = 4 * h;
    const raster::FlatPicture tall = picture(in);
    const raster::PlaneLayout layout{1, raster::ColourMode::rgb, raster::SampleDepth::u8};
    double t_small = 0, t_tall = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            raster::FlatPicture p = k == 0 ? small : tall;
            auto pool = raster::TilePool::create(raster::TilePool::unlimited);
            // The tiles of the round before are given back first: the shorter picture's would
            // otherwise land in memory the allocator kept, the taller one's mostly in new pages.
            malloc_trim(0);
            const auto t0 = Clock::now();
            auto img = raster::TiledImage::from_samples(pool, std::move(p), layout);
            (k == 0 ? t_small : t_tall) += since(t0);
            benchmark::DoNotOptimize(img.tile_count());
        }
    }
    const double n = double(state.iterations());
    state.counters["short_ms"] = t_small / n * 1e3;
    state.counters["tall_ms"] = t_tall / n * 1e3;
    state.counters["ratio"] = t_tall / t_small;
    state.counters["tall_Mpx_s"] = double(w) * 4 * h * n / t_tall / 1e6;
}

// The whole open (bytes to a document) of a picture and of one four times as tall, each beside
// the bare decoder in the same round: "ratio" near 4 is an open linear in the height, and
// "ratio_bare" the same for the bare decoder, what the file itself costs.
void BM_OpenByHeight(benchmark::State& state, Input in) {
    const auto& small = file(in);
    Input tall_in = in;
    tall_in.h = 4 * in.h;
    const auto& tall = file(tall_in);
    if (small.empty() || tall.empty()) {
        state.SkipWithError("the file could not be made");
        return;
    }
    double t_small = 0, t_tall = 0, b_small = 0, b_tall = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const Input& which = k == 0 ? in : tall_in;
            const auto& bytes = k == 0 ? small : tall;
            {
                const auto t0 = Clock::now();
                auto px = bare_decode(which, bytes);
                benchmark::DoNotOptimize(px.get());
                (k == 0 ? b_small : b_tall) += since(t0);
            }
            auto pool = raster::TilePool::create(raster::TilePool::budget_from_memory_gb(3));
            malloc_trim(0);
            const auto t0 = Clock::now();
            auto doc = picture_io::open::decode_picture_bytes(bytes, extension(in.kind), pool);
            (k == 0 ? t_small : t_tall) += since(t0);
            if (!doc) {
                state.SkipWithError("the open failed");
                return;
            }
        }
    }
    const double n = double(state.iterations());
    state.counters["short_ms"] = t_small / n * 1e3;
    state.counters["tall_ms"] = t_tall / n * 1e3;
    state.counters["ratio"] = t_tall / t_small;
    state.counters["ratio_bare"] = b_tall / b_small;
    state.counters["tall_open_over_bare"] = t_tall / b_tall;
}

void add(const std::string& name, Input in, int iterations) {
    benchmark::RegisterBenchmark(name.c_str(), BM_Open, in)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations);
}

void add_all(std::uint32_t side, int iterations) {
    const std::string size = "/" + std::to_string(side) + "x" + std::to_string(side);
    add("open/png_flat_rgba8" + size, {PictureKind::png, Content::flat, side, side, true, false},
        iterations);
    add("open/png_photo_rgb8" + size, {PictureKind::png, Content::photo, side, side, false, false},
        iterations);
    add("open/png_photo_rgb16" + size, {PictureKind::png, Content::photo, side, side, false, true},
        iterations);
    add("open/jpeg_photo" + size, {PictureKind::jpeg, Content::photo, side, side, false, false},
        iterations);
    add("open/tiff_photo_rgb8" + size,
        {PictureKind::tiff, Content::photo, side, side, false, false}, iterations);
    add("open/webp_photo" + size, {PictureKind::webp, Content::photo, side, side, false, false},
        iterations);
}

const bool registered = [] {
    add_all(4000, 3);
    // The photo of the memory goal: 6000 x 4000, 96 MB as RGBA.
    add("open/jpeg_photo/6000x4000", {PictureKind::jpeg, Content::photo, 6000, 4000, false, false},
        2);
    const char* large_env = std::getenv("LUMARA_BENCH_LARGE");
    const bool large = large_env && std::string(large_env) == "1";
    // By height at 4000 x 1000, and in a large run at 10000 x 2500 too: there even the shorter
    // picture is several times the processor's last cache, as every picture of the goal is, so
    // the ratio is the cost's own and not the cache's. The taller files are the 100-megapixel
    // pictures' own, used again by their opens below.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> by_height = {{4000, 1000}};
    if (large) by_height.emplace_back(10000, 2500);
    for (const auto& [w, h] : by_height) {
        const std::string size = "/" + std::to_string(w) + "x" + std::to_string(h);
        benchmark::RegisterBenchmark(("tiles_by_height" + size).c_str(), BM_TilesByHeight, w, h)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        for (const auto& [name, kind] :
             {std::pair<const char*, PictureKind>{"png", PictureKind::png},
              {"tiff", PictureKind::tiff},
              {"jpeg", PictureKind::jpeg},
              {"webp", PictureKind::webp}})
            benchmark::RegisterBenchmark(
                (std::string("open_by_height/") + name + "_photo_rgb8" + size).c_str(),
                BM_OpenByHeight, Input{kind, Content::photo, w, h, false, false})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(2);
    }
    if (large) {
        add_all(10000, 1);
        add("open/png_flat_rgb8/16000x16000",
            {PictureKind::png, Content::flat, 16000, 16000, false, false}, 1);
        add("open/png_flat_rgba8/20000x20000",
            {PictureKind::png, Content::flat, 20000, 20000, true, false}, 1);
        add("open/tiff_flat_rgb8/20000x20000",
            {PictureKind::tiff, Content::flat, 20000, 20000, false, false}, 1);
        // 400 megapixels of the photo-like picture. WebP has none: its sides end at 16383, and
        // a lossy picture's first partition (the modes of every 16 x 16 block) must stay within
        // 512 KiB, which this picture at quality 90 outgrows past about 12000 x 12000.
        for (const auto& [name, kind] :
             {std::pair<const char*, PictureKind>{"png_photo_rgb8", PictureKind::png},
              {"jpeg_photo", PictureKind::jpeg},
              {"tiff_photo_rgb8", PictureKind::tiff}})
            add(std::string("open/") + name + "/20000x20000",
                {kind, Content::photo, 20000, 20000, false, false}, 1);
        add("open/webp_photo/12000x12000",
            {PictureKind::webp, Content::photo, 12000, 12000, false, false}, 1);
    }
    return true;
}();

}  // namespace
