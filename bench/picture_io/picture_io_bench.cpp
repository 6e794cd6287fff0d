// Decode and encode of a 24-megapixel RGB picture as PNG, JPEG, WebP (lossless) and TIFF,
// each beside the bare library doing the same work on the same bytes in the same run:
// decode_flat_picture beside the library's plain decode into one buffer, and
// encode_export_picture beside the library encoding already interleaved 8-bit samples with the
// same settings. "ratio" is our time over the library's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include "picture_io/decode.h"
#include "picture_io/export.h"
#include "support/big_files.h"
#include "support/noisy_picture.h"

namespace {

using Clock = std::chrono::steady_clock;
using picture_io::PictureKind;
constexpr std::uint32_t kW = 6000, kH = 4000;

// Drops the alpha byte of the noisy RGBA source. Pixel 2, for example, reads bytes 8, 9 and 10 and
// writes samples 6, 7 and 8, while byte 11 is skipped. The result is 72,000,000 tightly packed
// bytes, the layout bare_encode's row arithmetic relies on.
raster::FlatPicture photo() {
    raster::FlatPicture p;
    p.width = kW;
    p.height = kH;
    p.mode = raster::ColourMode::rgb;
    p.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(kW) * kH * 3);
    auto& s = p.samples.u8();
    const std::vector<std::uint8_t> rgba = bench_support::noisy_rgba8(kW, kH);
    for (std::size_t i = 0; i < std::size_t(kW) * kH; ++i)
        for (std::size_t c = 0; c < 3; ++c) s[i * 3 + c] = rgba[i * 4 + c];
    return p;
}

// Built on the first call and then shared. Both benchmarks reach it before their loops, directly
// or through file(), so making the picture stays out of the timings.
const raster::FlatPicture& picture() {
    static const raster::FlatPicture p = photo();
    return p;
}

// An empty vector marks a kind not yet encoded, since operator[] inserts one on first use. The
// returned reference stays good while other kinds are added, because std::map does not move its
// elements.
const std::vector<std::uint8_t>& file(PictureKind kind) {
    static std::map<PictureKind, std::vector<std::uint8_t>> files;
    auto& f = files[kind];
    if (f.empty()) {
        picture_io::EncodeOptions o;
        o.quality = 90;
        f = *picture_io::encode_export_picture(picture(), kind, o);
    }
    return f;
}

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Both times are totals over all rounds, so the pixel count is multiplied by the rounds too. Three
// rounds are 72 million pixels: 0.9 s for ours gives 80 Mpx/s, 0.6 s for the library gives 120,
// and the ratio is 1.5.
void report(benchmark::State& state, double ours, double base) {
    const double px = double(kW) * kH * double(state.iterations());
    state.counters["ours_Mpx_s"] = px / ours / 1e6;
    state.counters["library_Mpx_s"] = px / base / 1e6;
    state.counters["ratio"] = ours / base;
}

// ---- the bare libraries ----

// Into a fresh buffer each time, as a decode that hands its pixels on must.
void bare_decode(PictureKind kind, const std::vector<std::uint8_t>& f,
                 std::unique_ptr<std::uint8_t[]>& out_buf) {
    // This form of new leaves the bytes unset, so no time goes into clearing 72 MB that the
    // decoder overwrites.
    out_buf.reset(new std::uint8_t[std::size_t(kW) * kH * 3]);
    struct View {
        std::uint8_t* p;
        std::uint8_t* data() { return p; }
        std::size_t size() const { return std::size_t(kW) * kH * 3; }
    } out{out_buf.get()};
    switch (kind) {
        case PictureKind::png: {
            // libpng's simplified reader needs the struct zeroed and the version set before the
            // first call.
            png_image img{};
            img.version = PNG_IMAGE_VERSION;
            png_image_begin_read_from_memory(&img, f.data(), f.size());
            // Set between the two calls: begin fills in the file's own format, and finish converts
            // to whatever format stands here. The row stride of 0 below means rows without
            // padding.
            img.format = PNG_FORMAT_RGB;
            png_image_finish_read(&img, nullptr, out.data(), 0, nullptr);
            break;
        }
        case PictureKind::jpeg: {
            jpeg_decompress_struct c;
            jpeg_error_mgr e;
            // The error manager must be in place before the create call, which can already report
            // errors through it.
            c.err = jpeg_std_error(&e);
            jpeg_create_decompress(&c);
            jpeg_mem_src(&c, f.data(), f.size());
            jpeg_read_header(&c, TRUE);
            // Has to follow jpeg_read_header, which sets the default output colour space, and
            // precede jpeg_start_decompress, which fixes the conversion.
            c.out_color_space = JCS_RGB;
            jpeg_start_decompress(&c);
            // jpeg_read_scanlines advances output_scanline itself, so the row pointer is worked
            // out anew on each pass.
            while (c.output_scanline < c.output_height) {
                JSAMPROW row = out.data() + std::size_t(c.output_scanline) * kW * 3;
                jpeg_read_scanlines(&c, &row, 1);
            }
            jpeg_finish_decompress(&c);
            jpeg_destroy_decompress(&c);
            break;
        }
        case PictureKind::webp:
            WebPDecodeRGBInto(f.data(), f.size(), out.data(), out.size(), int(kW) * 3);
            break;
        case PictureKind::tiff: {
            // The file was written to disk once so libtiff can map it as it usually would.
            static const std::string path = [&] {
                // Runs on the first TIFF call only. Later calls read the same file whatever f
                // holds, which fits because file() returns the same bytes for a kind throughout
                // the run.
                std::string p = "/tmp/lumara-bench-picture.tif";
                FILE* fp = std::fopen(p.c_str(), "wb");
                std::fwrite(f.data(), 1, f.size(), fp);
                std::fclose(fp);
                return p;
            }();
            TIFF* t = TIFFOpen(path.c_str(), "r");
            for (std::uint32_t y = 0; y < kH; ++y)
                TIFFReadScanline(t, out.data() + std::size_t(y) * kW * 3, y, 0);
            TIFFClose(t);
            break;
        }
        default:
            break;
    }
}

// libpng hands over its output in pieces, and each is appended to the vector registered as the io
// pointer in bare_encode.
void png_write_mem(png_structp png, png_bytep d, png_size_t n) {
    auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    v->insert(v->end(), d, d + n);
}
// An explicit empty flush is needed: given a null one, libpng falls back to its default, which
// treats the io pointer as a FILE*.
void png_no_flush(png_structp) {}

// Returns the encoded size where the output is in memory, which gives the caller a value to keep
// alive. TIFF goes to a file and returns 1; 0 means the kind is not handled or the TIFF could not
// be opened.
std::size_t bare_encode(PictureKind kind, const std::vector<std::uint8_t>& rgb) {
    std::vector<std::uint8_t> out;
    switch (kind) {
        case PictureKind::png: {
            png_structp png =
                png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            png_infop info = png_create_info_struct(png);
            png_set_write_fn(png, &out, png_write_mem, png_no_flush);
            png_set_compression_level(png, 1);
            // With every filter allowed, libpng tries them on each row and picks one, which is a
            // real share of the time at compression level 1.
            png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
            png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGB, 0, 0, 0);
            png_write_info(png, info);
            for (std::uint32_t y = 0; y < kH; ++y)
                png_write_row(png, rgb.data() + std::size_t(y) * kW * 3);
            png_write_end(png, nullptr);
            png_destroy_write_struct(&png, &info);
            return out.size();
        }
        case PictureKind::jpeg: {
            jpeg_compress_struct c;
            jpeg_error_mgr e;
            c.err = jpeg_std_error(&e);
            jpeg_create_compress(&c);
            // jpeg_mem_dest allocates the buffer itself when given null. buf and size are final
            // only after jpeg_finish_compress, and the caller frees buf.
            unsigned char* buf = nullptr;
            unsigned long size = 0;
            jpeg_mem_dest(&c, &buf, &size);
            c.image_width = kW;
            c.image_height = kH;
            c.input_components = 3;
            c.in_color_space = JCS_RGB;
            // Derives the file's colour space and sampling from in_color_space, so it comes after
            // that field and before the quality and sampling settings, which it would overwrite.
            jpeg_set_defaults(&c);
            jpeg_set_quality(&c, 90, TRUE);
            // Factors of 1 for all three components keep chroma at full resolution; the defaults
            // would halve it in both directions.
            for (int i = 0; i < 3; ++i)
                c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
            jpeg_start_compress(&c, TRUE);
            while (c.next_scanline < kH) {
                JSAMPROW row =
                    const_cast<JSAMPROW>(rgb.data() + std::size_t(c.next_scanline) * kW * 3);
                jpeg_write_scanlines(&c, &row, 1);
            }
            jpeg_finish_compress(&c);
            jpeg_destroy_compress(&c);
            std::free(buf);
            return size;
        }
        case PictureKind::webp: {
            std::uint8_t* o = nullptr;
            const std::size_t n =
                WebPEncodeLosslessRGB(rgb.data(), int(kW), int(kH), int(kW) * 3, &o);
            WebPFree(o);
            return n;
        }
        case PictureKind::tiff: {
            TIFF* t = bench_support::open_rgb8_tiff("/tmp/lumara-bench-out.tif", kW, kH, "wl");
            if (!t) return 0;
            // The strip height must be settled before the first scanline is written.
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
            for (std::uint32_t y = 0; y < kH; ++y)
                TIFFWriteScanline(
                    t, const_cast<std::uint8_t*>(rgb.data()) + std::size_t(y) * kW * 3, y, 0);
            TIFFClose(t);
            return 1;
        }
        default:
            return 0;
    }
}

void BM_Decode(benchmark::State& state, PictureKind kind) {
    const auto& f = file(kind);
    std::unique_ptr<std::uint8_t[]> bare;
    double ours = 0, base = 0;
    for (auto _ : state) {
        // t1 ends our span and starts the library's, so the two run back to back in every round.
        // The framework's own time column covers both; only the counters tell them apart.
        auto t0 = Clock::now();
        auto r = picture_io::decode_flat_picture(f, kind, raster::DecodeLimits::opening());
        auto t1 = Clock::now();
        bare_decode(kind, f, bare);
        auto t2 = Clock::now();
        // Checked after t2, outside both spans. The error ends the loop after this round, and r is
        // released only at the end of the round, untimed as well.
        if (!r.ok()) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(bare.get());
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    report(state, ours, base);
}

void BM_Encode(benchmark::State& state, PictureKind kind) {
    // The very samples encode_export_picture reads, so both sides start from the same memory.
    const auto& rgb = picture().samples.u8();
    picture_io::EncodeOptions o;
    o.quality = 90;
    double ours = 0, base = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto r = picture_io::encode_export_picture(picture(), kind, o);
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(bare_encode(kind, rgb));
        auto t2 = Clock::now();
        if (!r.ok()) state.SkipWithError("encode failed");
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    report(state, ours, base);
}

// Fixed iteration counts stop the framework from repeating these long rounds to fill its minimum
// time.
BENCHMARK_CAPTURE(BM_Decode, png, PictureKind::png)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Decode, jpeg, PictureKind::jpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Decode, webp, PictureKind::webp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Decode, tiff, PictureKind::tiff)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Encode, png, PictureKind::png)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_Encode, jpeg, PictureKind::jpeg)->Unit(benchmark::kMillisecond)->Iterations(2);
// With one iteration, the WebP encode ratio rests on a single pair of timings.
BENCHMARK_CAPTURE(BM_Encode, webp, PictureKind::webp)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Encode, tiff, PictureKind::tiff)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
