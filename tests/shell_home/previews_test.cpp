// The preview cache's rules and the decoding of preview bytes within the preview limits.
#include "shell/home/previews.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "picture_io/export.h"
#include "support/corpus.h"
#include "support/largest_allocation.h"

namespace previews_test {

// Plays the preview cache by hand and feeds the decoder whole, cut and forged picture bytes. In
// the cache tests, lookup says whether to start a load and under which stamp, and apply hands a
// result back under a stamp, so the order of these calls decides each outcome. The decode tests
// make their input with the export encoder and need no picture files. The fuzz entry point is
// declared outside the unnamed namespace because it would lose its external linkage inside it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using namespace shell::home;
using Kind = RecentFileState::Kind;

// The second part of the stamp is zero, so known(1) matches FileStamp{1, 0} in the calls to apply.
RecentFileState known(std::int64_t s) {
    return {Kind::known, {s, 0}};
}

SharedPreview picture(std::uint32_t w = 2, std::uint32_t h = 2) {
    auto p = std::make_shared<PreviewImage>();
    p->width = w;
    p->height = h;
    // Four bytes a pixel, so the default 2 x 2 picture holds 16 bytes. The width is widened first
    // so that the product is not computed in 32 bits.
    p->rgba.assign(std::size_t(w) * h * 4, 255);
    return p;
}

TEST(RecentPreviewCache, OneLoadPerStampAndFailedIsNotRetried) {
    RecentPreviewCache cache;
    auto first = cache.lookup("/p/a.jpg", known(1));
    EXPECT_TRUE(first.start_load);
    EXPECT_EQ(first.stamp, (FileStamp{1, 0}));
    EXPECT_FALSE(cache.lookup("/p/a.jpg", known(1)).start_load);     // loading: nothing more
    // A null picture is a result too: it ends the load and is remembered for stamp 1, which is why
    // the three frames below ask for nothing.
    EXPECT_TRUE(cache.apply("/p/a.jpg", FileStamp{1, 0}, nullptr));  // failed
    for (int frame = 0; frame < 3; ++frame) {
        auto l = cache.lookup("/p/a.jpg", known(1));
        EXPECT_FALSE(l.start_load);
        EXPECT_FALSE(l.image);
    }
    // A touch starts exactly one new load.
    EXPECT_TRUE(cache.lookup("/p/a.jpg", known(2)).start_load);
    EXPECT_FALSE(cache.lookup("/p/a.jpg", known(2)).start_load);
}

TEST(RecentPreviewCache, NewStampShowsTheOldPictureOneFrameAndDropsStaleResults) {
    RecentPreviewCache cache;
    // The answer is not needed, but the call is: it creates the entry that apply then fills.
    cache.lookup("/p/a.jpg", known(1));
    SharedPreview old_picture = picture();
    EXPECT_TRUE(cache.apply("/p/a.jpg", FileStamp{1, 0}, old_picture));
    // Comparing shared pointers compares addresses, so the very same picture has to come back, not
    // one with equal pixels.
    EXPECT_EQ(cache.lookup("/p/a.jpg", known(1)).image, old_picture);

    auto changed = cache.lookup("/p/a.jpg", known(2));
    EXPECT_TRUE(changed.start_load);
    EXPECT_EQ(changed.image, old_picture);                              // this frame only
    EXPECT_FALSE(cache.lookup("/p/a.jpg", known(2)).image);             // then the placeholder
    EXPECT_FALSE(cache.apply("/p/a.jpg", FileStamp{1, 0}, picture()));  // the older load: dropped
    SharedPreview fresh = picture(3, 3);
    EXPECT_TRUE(cache.apply("/p/a.jpg", FileStamp{2, 0}, fresh));
    EXPECT_EQ(cache.lookup("/p/a.jpg", known(2)).image, fresh);
}

TEST(RecentPreviewCache, PendingShowsOnlyWhatIsCachedAndNoTimeLoadsOnce) {
    RecentPreviewCache cache;
    auto pending = cache.lookup("/p/a.jpg", {Kind::pending, {}});
    EXPECT_FALSE(pending.start_load);
    EXPECT_EQ(cache.size(), 0u);  // nothing written
    // Without a time there is no stamp to compare, so the load is named by an empty stamp and its
    // result must come back with std::nullopt.
    auto no_time = cache.lookup("/p/a.jpg", {Kind::known_no_time, {}});
    EXPECT_TRUE(no_time.start_load);
    EXPECT_FALSE(no_time.stamp);
    SharedPreview p = picture();
    EXPECT_TRUE(cache.apply("/p/a.jpg", std::nullopt, p));
    EXPECT_FALSE(cache.lookup("/p/a.jpg", {Kind::known_no_time, {}}).start_load);
    // The doubled slash still finds the entry, and a pending state shows the cached picture
    // without a new load.
    EXPECT_EQ(cache.lookup("/p//a.jpg", {Kind::pending, {}}).image, p);
}

TEST(RecentPreviewCache, PruningForgetsAPathAndItsLateResult) {
    RecentPreviewCache cache;
    cache.lookup("/p/a.jpg", known(1));
    cache.lookup("/p/b.jpg", known(1));
    // The list names the paths to keep, so a.jpg is the one forgotten while its load is still
    // running.
    cache.prune({"/p/b.jpg"});
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_FALSE(cache.apply("/p/a.jpg", FileStamp{1, 0}, picture()));
    EXPECT_TRUE(cache.lookup("/p/a.jpg", known(1)).start_load);  // back in the list: loaded again
}

// Encodes a flat red picture. The loop writes the first of each three samples and leaves green and
// blue as the buffer was made; the colour test expects them to be 0.
std::vector<std::uint8_t> png_of(std::uint32_t w, std::uint32_t h) {
    raster::FlatPicture p;
    p.width = w;
    p.height = h;
    p.mode = raster::ColourMode::rgb;
    p.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < p.samples.size(); i += 3) p.samples.u8()[i] = 200;  // red
    auto bytes = picture_io::encode_export_picture(p, picture_io::PictureKind::png, {});
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and does not compile in
    // a function that returns one.
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? std::move(bytes).value() : std::vector<std::uint8_t>{};
}

TEST(DecodePreviewBytes, ReducesToTheLongerSideLimitAndKeepsColour) {
    // The longer side is brought down to 480 and the other follows: 960 x 480 is halved to 480 x
    // 240, and 300 x 1200 times 0.4 gives 120 x 480. A picture already within the limit, 8 x 4, is
    // not enlarged.
    struct Case {
        std::uint32_t w, h, out_w, out_h;
    } cases[] = {{8, 4, 8, 4}, {960, 480, 480, 240}, {300, 1200, 120, 480}};
    for (const Case& c : cases) {
        SharedPreview p = decode_preview_bytes(png_of(c.w, c.h));
        ASSERT_TRUE(p) << c.w;
        EXPECT_EQ(p->width, c.out_w);
        EXPECT_EQ(p->height, c.out_h);
        ASSERT_EQ(p->rgba.size(), std::size_t(c.out_w) * c.out_h * 4);
        EXPECT_EQ(p->rgba[0], 200);
        EXPECT_EQ(p->rgba[1], 0);
        EXPECT_EQ(p->rgba[3], 255);
    }
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_FALSE(decode_preview_bytes(text));
    EXPECT_FALSE(decode_preview_bytes({}));
}

std::vector<std::uint8_t> jpeg_of(std::uint32_t w, std::uint32_t h) {
    raster::FlatPicture p;
    p.width = w;
    p.height = h;
    p.mode = raster::ColourMode::rgb;
    p.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < p.samples.size(); i += 3) p.samples.u8()[i + 2] = 220;  // blue
    auto bytes = picture_io::encode_export_picture(p, picture_io::PictureKind::jpeg, {});
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? std::move(bytes).value() : std::vector<std::uint8_t>{};
}

TEST(DecodePreviewBytes, ACameraSizedJpegIsReadReducedWithinTheLimits) {
    // 6000 x 4000 (24 MP) is beyond the preview limits read whole; reduced it stays small.
    const std::vector<std::uint8_t> bytes = jpeg_of(6000, 4000);
    // Reset after jpeg_of, whose own sample buffer of 6000 x 4000 x 3 bytes would otherwise be the
    // largest allocation.
    test_support::reset_largest_allocation();
    SharedPreview p = decode_preview_bytes(bytes);
    ASSERT_TRUE(p);
    // 6000 / 480 is 12.5, and 4000 / 12.5 gives the height of 320.
    EXPECT_EQ(p->width, 480u);
    EXPECT_EQ(p->height, 320u);
    // JPEG is lossy, so the blue of 220 is checked with a margin and not exactly.
    EXPECT_GT(p->rgba[2], 200);
    if (test_support::allocations_measured()) {
        // The reduced picture (750 x 500 RGB) and the preview, far from 72 MB.
        EXPECT_LT(test_support::largest_allocation(), std::size_t(4) << 20);
    }
    // A cut file gives what it holds or nothing, and never reads past its end.
    (void)decode_preview_bytes(std::span(bytes).first(bytes.size() / 2));
    EXPECT_FALSE(decode_preview_bytes(std::span(bytes).first(200)));
}

TEST(DecodePreviewBytes, SixteenMebibytesAreDecodedOneByteMoreIsNot) {
    // A valid PNG padded after its end: decoders stop at IEND, the size rule looks at it all.
    std::vector<std::uint8_t> bytes = png_of(4, 4);
    // Exactly at the limit still decodes; the one byte pushed next crosses it.
    bytes.resize(preview_bytes_max, 0);
    EXPECT_TRUE(decode_preview_bytes(bytes));
    bytes.push_back(0);
    EXPECT_FALSE(decode_preview_bytes(bytes));
}

TEST(DecodePreviewBytes, AHugeAnnouncedPictureNeverAllocatesItsSize) {
    // A real 30,000 x 30,000 PNG header over a few bytes of data.
    std::vector<std::uint8_t> bytes = png_of(1, 1);
    const std::uint32_t side = 30000;
    // In a PNG the 8-byte signature, the 4-byte length and the 4-byte type come first, so the
    // width starts at byte 16 and the height at byte 20, highest byte first: 30000 is 0, 0, 0x75,
    // 0x30.
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = std::uint8_t(side >> (24 - 8 * i));
        bytes[20 + i] = std::uint8_t(side >> (24 - 8 * i));
    }
    // The header's CRC covers "IHDR" and its 13 bytes.
    std::uint32_t crc = 0xffffffffu;
    // Bytes 12 to 28 are the 4 of the type and the 13 of data; the sum itself goes to byte 29.
    // With a wrong sum the header could be refused for that, and the size would not be tested.
    for (int i = 12; i < 29; ++i) {
        crc ^= bytes[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    for (int i = 0; i < 4; ++i) bytes[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
    test_support::reset_largest_allocation();
    EXPECT_FALSE(decode_preview_bytes(bytes));
    if (test_support::allocations_measured()) {
        // At three bytes a pixel the announced picture would take 2.7 GB, far above this 64 MiB
        // bound.
        EXPECT_LT(test_support::largest_allocation(), std::size_t(64) << 20);
    }
}

TEST(DecodePreviewBytes, FuzzCorpusReplays) {
    std::size_t n = test_support::replay_corpus(
        "home_preview", [](const std::uint8_t* d, std::size_t s) { LLVMFuzzerTestOneInput(d, s); });
    // A corpus folder with nothing in it would otherwise pass without running a single input.
    EXPECT_GT(n, 0u);
}

}  // namespace
}  // namespace previews_test
