// The JPEG export of a 24 MP photo-like picture (6000 x 4000, one opaque 8-bit RGB layer) at
// quality 90, as the export task runs it (encode_document_file: matte, merge, conversion and
// encoding, bands made on the workers while the encoder writes), beside libvips' jpegsave of
// the same pixels from memory at the same settings (quality 90, no chroma subsampling) and
// beside the whole-picture road the export took before (merge all, convert all, then encode),
// the fastest of five interleaved runs each, every core, and how far resident memory rises
// while each of our two roads first runs; once more for the same photo as a CMYK document, which
// both roads convert to sRGB (libvips saving the RGB pixels). Goal: ours at most 1.2 x vips.
#include <benchmark/benchmark.h>

#include <cstring>

#include "corvel_app/encode/encode.h"
#include "corvel_app/encode/encode_steps.h"
#include "picture_io/export.h"
#include "vips_side.h"

using namespace raster;

namespace {

constexpr int W = 6000, H = 4000;

struct Inputs {
    std::vector<std::uint8_t> rgba = bench_support::noisy_rgba8(W, H, 1, false);
    std::vector<std::uint8_t> rgb;
    Document doc;
    // The same photo as a CMYK document (the inks of the RGB values, no black), which the
    // export converts to sRGB.
    Document cmyk;
    Inputs() {
        rgb.resize(std::size_t(W) * H * 3);
        for (std::size_t i = 0; i < std::size_t(W) * H; ++i)
            std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
        doc.pool = TilePool::create(TilePool::unlimited);
        doc.width = W;
        doc.height = H;
        doc.layers.push_back(
            Layer::make(1, "photo",
                        PixelContent{TiledImage::from_picture(
                            doc.pool, vips_side::rgba8_picture(rgba, W, H), PlaneLayout{})}));
        doc.next_layer_id = 2;
        FlatPicture inks;
        inks.width = W;
        inks.height = H;
        inks.mode = ColourMode::cmyk;
        inks.extra_channels = 1;
        inks.samples = SampleBuffer(SampleDepth::u8, std::size_t(W) * H * 5);
        std::uint8_t* k = inks.samples.u8().data();
        for (std::size_t i = 0; i < std::size_t(W) * H; ++i, k += 5) {
            for (unsigned c = 0; c < 3; ++c) k[c] = rgba[i * 4 + c];
            k[3] = 255;  // stored as 1 - ink: no black
            k[4] = 255;
        }
        cmyk.pool = doc.pool;
        cmyk.width = W;
        cmyk.height = H;
        cmyk.mode = ColourMode::cmyk;
        cmyk.layers.push_back(Layer::make(
            1, "photo", PixelContent{TiledImage::from_picture(cmyk.pool, inks, PlaneLayout{})}));
        cmyk.next_layer_id = 2;
    }
};

const Inputs& inputs() {
    static const Inputs in;
    return in;
}

corvel_app::encode::ExportSettings jpeg90() {
    corvel_app::encode::ExportSettings s;
    s.format = picture_io::ExportFormat::jpeg;
    s.quality = 90;
    return s;
}

// The road before bands: the whole merged picture, its whole samples, then the encoder.
std::size_t whole_picture_road(const Document& doc) {
    auto copy = corvel_app::encode::apply_export_settings(doc, jpeg90());
    auto flat = corvel_app::encode::flatten_for_export(*copy, jpeg90());
    auto bytes = picture_io::encode_export_picture(flat->picture, flat->kind, flat->options);
    return bytes.ok() ? bytes->size() : 0;
}

void jpeg_export(benchmark::State& state, bool cmyk) {
    vips_side::start();
    const Inputs& in = inputs();
    const Document& doc = cmyk ? in.cmyk : in.doc;
    vips_side::set_both_threads(0);
    const vips::VImage image =
        vips::VImage::new_from_memory(const_cast<std::uint8_t*>(in.rgb.data()), in.rgb.size(), W, H,
                                      3, VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    std::size_t ours_size = 0, vips_size = 0, before_size = 0;
    const auto ours = [&] {
        auto bytes = corvel_app::encode::encode_document_file(doc, jpeg90());
        ours_size = bytes.ok() ? bytes->size() : 0;
    };
    const auto vips_save = [&] {
        VipsBlob* blob =
            image.jpegsave_buffer(vips::VImage::option()
                                      ->set("Q", 90)
                                      ->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF)
                                      ->set("strip", true));
        vips_size = blob ? VIPS_AREA(blob)->length : 0;
        vips_area_unref(VIPS_AREA(blob));
    };
    // How far resident memory rises while each of our roads first runs, in MiB: ours first, so
    // that it finds none of the other's memory left to reuse.
    state.counters["ours_extra_mib"] = vips_side::extra_mib(ours);
    state.counters["whole_picture_extra_mib"] =
        vips_side::extra_mib([&] { before_size = whole_picture_road(doc); });
    vips_side::Pair p, before;
    for (auto _ : state) {
        p = vips_side::interleaved(5, ours, vips_save);
        before = vips_side::interleaved(
            5, [&] { before_size = whole_picture_road(doc); }, [] {});
    }
    vips_side::count_pair(state, p);  // goal: a ratio of at most 1.2
    state.counters["whole_picture_ms"] = before.ours * 1e3;
    state.counters["whole_picture_ratio"] = before.ours / p.vips;
    state.counters["ours_mb"] = double(ours_size) / 1e6;
    state.counters["vips_mb"] = double(vips_size) / 1e6;
    state.counters["whole_picture_mb"] = double(before_size) / 1e6;
}
void BM_JpegExport24MP(benchmark::State& state) {
    jpeg_export(state, false);
}
void BM_JpegExport24MPCmyk(benchmark::State& state) {
    jpeg_export(state, true);
}
BENCHMARK(BM_JpegExport24MP)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_JpegExport24MPCmyk)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
