// A file whose section or layer passes PSD's 4-byte lengths is written as PSB instead of being
// refused; the limit is lowered here so that a small document reaches that road.
#include <cstdio>

#include <gtest/gtest.h>

#include "psd/import.h"
#include "psd/writer_document.h"
#include "sink_bytes.h"

namespace psb_fallback_test {

namespace {

using Row = std::vector<std::uint8_t>;

struct LengthLimit {
    explicit LengthLimit(std::uint64_t v) { psd::set_psd_length_limit_for_tests(v); }
    ~LengthLimit() { psd::set_psd_length_limit_for_tests(0xFFFFFFFFull); }
};

raster::Document noisy_document(std::shared_ptr<raster::TilePool> pool, raster::SampleDepth d) {
    raster::Document doc;
    doc.pool = pool;
    doc.width = 90;
    doc.height = 40;
    doc.depth = d;
    auto img = raster::TiledImage::new_layer_image(pool, raster::ColourMode::rgb, d);
    auto buf = raster::FloatBuffer::filled(90, 40, 4, 1.0f);
    std::uint32_t s = 12345;
    for (std::size_t i = 0; i < buf.data.size(); ++i)
        if (i % 4 != 3) buf.data[i] = float((s = s * 1664525u + 1013904223u) >> 24) / 255.0f;
    img.write_buffer(0, 0, buf);
    doc.layers.push_back(raster::Layer::make(1, "Noise", raster::PixelContent{std::move(img)}));
    doc.next_layer_id = 2;
    return doc;
}

using psd_test::file_sink_bytes;

TEST(PsdTooLargeForPsd, BecomesPsbWithTheSameContent) {
    auto pool = raster::TilePool::create(raster::TilePool::unlimited);
    for (auto d : {raster::SampleDepth::u8, raster::SampleDepth::u16}) {
        SCOPED_TRACE(int(d));
        const raster::Document doc = noisy_document(pool, d);
        psd::PsdMemorySink plain;
        ASSERT_TRUE(psd::write_psd_document(doc, plain).ok());
        ASSERT_EQ(plain.bytes()[5], 1) << "fits PSD without the lowered limit";

        // 1000 bytes: less than one noisy channel, more than the header and resources.
        LengthLimit limit(1000);
        psd::PsdMemorySink mem;
        ASSERT_TRUE(psd::write_psd_document(doc, mem).ok());
        const Row& bytes = mem.bytes();
        ASSERT_GT(bytes.size(), 6u);
        EXPECT_EQ(bytes[5], 2) << "written as PSB";
        // The file sink was truncated and written again: the same bytes, nothing left over.
        EXPECT_EQ(file_sink_bytes(doc), bytes);

        auto back = psd::import_psd_document(bytes, raster::DecodeLimits::opening(), pool);
        ASSERT_TRUE(back.ok()) << back.error().message;
        ASSERT_EQ(back->layers.size(), 1u);
        const auto a = doc.layers[0].content_image()->read_rect({0, 0, 90, 40});
        const auto b = back->layers[0].content_image()->read_rect({0, 0, 90, 40});
        EXPECT_EQ(a.data, b.data);
    }
}

TEST(PsdTooLargeForPsd, RefusalsOtherThanSizeStayRefusals) {
    EXPECT_TRUE(psd::is_psd_size_refusal(
        psd::image_write_error_from_display("a layer is too large for PSD; save as PSB")));
    EXPECT_TRUE(psd::is_psd_size_refusal(
        psd::image_write_error_from_display("a section is too large for PSD; save as PSB")));
    EXPECT_FALSE(psd::is_psd_size_refusal(
        psd::image_write_error_from_display("a PSD holds at most 32767 layers and group markers")));
    EXPECT_FALSE(psd::is_psd_size_refusal(psd::image_write_error_from_display("No space left")));
}

}  // namespace
}  // namespace psb_fallback_test
