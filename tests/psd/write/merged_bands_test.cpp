// The merged image is composited a tile row at a time while it is written, its rows' lengths
// counted in a first pass: the file must be the one the whole composite made, and the save must
// not hold the whole composite.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "every_kind.h"
#include "psd/writer_channel.h"
#include "psd/writer_document.h"
#include "sink_bytes.h"

namespace merged_bands_test {

namespace {

using Row = std::vector<std::uint8_t>;

// Smooth colour fields with grain, a hard-edged block and a transparency that rises across the
// layer: nearly no PackBits runs, as in a photo.
raster::TiledImage photo(const std::shared_ptr<raster::TilePool>& pool, raster::ColourMode mode,
                         raster::SampleDepth d, raster::Rect r, unsigned seed, bool opaque) {
    auto img = raster::TiledImage::new_layer_image(pool, mode, d);
    const unsigned n = raster::colour_channels(mode) + 1;
    auto buf = raster::FloatBuffer::filled(r.width(), r.height(), n, 0.0f);
    std::uint32_t x32 = 0x9E3779B9u * (seed + 1);
    for (std::size_t y = 0; y < buf.height; ++y)
        for (std::size_t x = 0; x < buf.width; ++x) {
            const bool block = (x / 97 + y / 61 + seed) % 5 == 0;
            for (unsigned c = 0; c + 1 < n; ++c) {
                x32 ^= x32 << 13;
                x32 ^= x32 >> 17;
                x32 ^= x32 << 5;
                const float ramp =
                    0.5f +
                    0.4f * std::sin(float(x) * 0.01f + float(y * (c + 1)) * 0.007f + float(seed));
                const float grain = float(x32 % 1000) / 1000.0f * 0.08f - 0.04f;
                buf.pixel(x, y)[c] = std::clamp(block ? 0.15f : ramp + grain, 0.0f, 1.0f);
            }
            buf.pixel(x, y)[n - 1] =
                opaque ? 1.0f : 0.3f + 0.7f * float(x) / float(std::max<std::size_t>(1, buf.width));
        }
    img.write_buffer(r.x0, r.y0, buf);
    return img;
}

// Layers off the tile grid, partly off the canvas, some with masks, a group, blend modes and
// opacities: a composite that is not any one layer's tiles.
raster::Document photo_document(const std::shared_ptr<raster::TilePool>& pool,
                                raster::ColourMode mode, raster::SampleDepth d, std::uint32_t w,
                                std::uint32_t h, unsigned layers) {
    raster::Document doc;
    doc.pool = pool;
    doc.width = w;
    doc.height = h;
    doc.mode = mode;
    doc.depth = d;
    raster::LayerList group;
    for (unsigned i = 0; i < layers; ++i) {
        const std::int32_t x0 = std::int32_t(i * 53 % (w / 2 + 1)) - 17;
        const std::int32_t y0 = std::int32_t(i * 89 % (h / 2 + 1)) - 9;
        const raster::Rect r{x0, y0, x0 + std::int32_t(w * 2 / 3), y0 + std::int32_t(h * 2 / 3)};
        auto layer = raster::Layer::make(i + 1, "Layer " + std::to_string(i),
                                         raster::PixelContent{photo(pool, mode, d, r, i, i == 0)});
        layer.opacity = i % 3 == 2 ? 0.6f : 1.0f;
        if (i % 4 == 3) layer.blend = raster::BlendMode::multiply;
        if (i % 2 == 1) {
            raster::Mask m = raster::Mask::create(pool, true);
            auto mb = raster::FloatBuffer::filled(r.width() / 2, r.height() / 3, 1, 0.4f);
            for (std::size_t k = 0; k < mb.data.size(); k += 5) mb.data[k] = 0.9f;
            m.image.write_buffer(r.x0 + 7, r.y0 + 11, mb);
            layer.mask = std::move(m);
        }
        if (i >= layers - 2)
            group.push_back(std::move(layer));
        else
            doc.layers.push_back(std::move(layer));
    }
    raster::Layer g = raster::Layer::make(layers + 1, "Group", raster::GroupContent{});
    *g.children() = std::move(group);
    doc.layers.push_back(std::move(g));
    doc.next_layer_id = layers + 2;
    return doc;
}

std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(raster::TilePool::unlimited);
    return p;
}

psd::PsdEncodeBudget whole() {
    psd::PsdEncodeBudget b;
    b.whole_composite = true;
    return b;
}

TEST(PsdMergedInBands, SameFileAsTheWholeComposite) {
    psd::PsdEncodeBudget tiny;  // a band per batch, a few rows at a time
    tiny.batch_bytes = 1;
    tiny.band_bytes = 5000;
    using M = raster::ColourMode;
    using D = raster::SampleDepth;
    struct Case {
        M mode;
        D depth;
        std::uint32_t w, h;
    } cases[] = {
        {M::rgb, D::u8, 520, 300},    // the second band cut short
        {M::rgb, D::u8, 200, 256},    // one band
        {M::cmyk, D::u16, 190, 300},  // four colour channels, two bytes a sample
        {M::rgb, D::f32, 170, 270},   // raw merged samples
        {M::rgb, D::f16, 150, 260},  {M::lab, D::u16, 150, 260},
        {M::gray, D::u8, 30010, 24},  // PSB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const raster::Document doc = photo_document(pool(), c.mode, c.depth, c.w, c.h, 5);
        const Row before = psd_test::memory_sink_bytes(doc, whole());
        ASSERT_GT(before.size(), std::size_t(c.w) * c.h);
        EXPECT_TRUE(psd_test::memory_sink_bytes(doc, tiny) == before);
        EXPECT_TRUE(psd_test::file_sink_bytes(doc) == before);
    }
    // Adjustment, fill and text layers composite too.
    const raster::Document doc = every_kind::document(M::rgb, D::u8);
    EXPECT_TRUE(psd_test::file_sink_bytes(doc, tiny) == psd_test::memory_sink_bytes(doc, whole()));
}

// A PSD too large for its 4-byte fields is written again as PSB, the merged image included.
TEST(PsdMergedInBands, SameFileAsTheWholeCompositeWhenItBecomesPsb) {
    struct Limit {
        Limit() { psd::set_psd_length_limit_for_tests(60000); }
        ~Limit() { psd::set_psd_length_limit_for_tests(0xFFFFFFFFull); }
    } limit;
    const raster::Document doc =
        photo_document(pool(), raster::ColourMode::rgb, raster::SampleDepth::u8, 400, 300, 4);
    const Row before = psd_test::memory_sink_bytes(doc, whole());
    ASSERT_EQ(before[5], 2) << "written as PSB";
    EXPECT_TRUE(psd_test::file_sink_bytes(doc) == before);
}

// The pool's resident bytes at every write: what the save holds of the merged picture, as
// opposed to the document's own tiles, which are resident throughout.
class ResidentWatch final : public psd::PsdSink {
  public:
    explicit ResidentWatch(const raster::TilePool& p) : pool_(p) {}
    std::uint64_t pos() const override { return inner_.pos(); }
    psd::WriteStatus write(std::span<const std::uint8_t> b) override {
        note();
        return inner_.write(b);
    }
    psd::WriteStatus write_at(std::uint64_t at, std::span<const std::uint8_t> b) override {
        note();
        return inner_.write_at(at, b);
    }
    psd::WriteStatus reserve(std::uint64_t n) override {
        note();
        return inner_.reserve(n);
    }
    psd::WriteStatus restart() override { return inner_.restart(); }
    std::uint64_t most() const { return most_; }
    Row take() { return inner_.take(); }

  private:
    void note() { most_ = std::max(most_, pool_.resident_bytes()); }
    const raster::TilePool& pool_;
    psd::PsdMemorySink inner_;
    std::uint64_t most_ = 0;
};

TEST(PsdMergedInBands, HoldsOnlyTheBandsInFlight) {
    // A pool of its own, so that only this document's tiles are in it.
    const auto p = raster::TilePool::create(raster::TilePool::unlimited);
    constexpr std::uint32_t w = 2048, h = 2048;
    const raster::Document doc =
        photo_document(p, raster::ColourMode::rgb, raster::SampleDepth::u8, w, h, 3);
    const std::uint64_t composite = std::uint64_t(w) * h * 4;
    psd::PsdEncodeBudget budget;
    budget.batch_bytes = std::uint64_t(4) << 20;  // two tile rows of the canvas in flight
    Row bytes[2];
    std::uint64_t held[2];
    for (int road = 0; road < 2; ++road) {
        psd::PsdEncodeBudget b = budget;
        b.whole_composite = road == 0;
        const std::uint64_t before = p->resident_bytes();
        ResidentWatch sink(*p);
        ASSERT_TRUE(psd::write_psd_document(doc, sink, b).ok());
        held[road] = sink.most() - before;
        bytes[road] = sink.take();
    }
    EXPECT_TRUE(bytes[0] == bytes[1]);
    // The composite's tiles where a layer lies: more than half of the canvas.
    EXPECT_GE(held[0], composite / 2) << "the former road holds the whole composite";
    EXPECT_LE(held[1], held[0] / 3) << "at most the batch's tile rows and a band being read";
    std::printf("merged picture held: %.1f MiB whole, %.1f MiB in bands\n",
                double(held[0]) / (1 << 20), double(held[1]) / (1 << 20));
}

}  // namespace
}  // namespace merged_bands_test
