/*
 * Checks how sample buffers convert between float and their stored depths, how half floats round,
 * and which image sizes the decode limits refuse. Tables of inputs and expected results pin down
 * the edge cases: ties, NaN, infinities, overflow and sizes right at a limit. Longer runs then
 * compare two routes to the same result, such as bulk against single-sample conversion or hardware
 * against portable halves. Random inputs come from generators with fixed seeds, so a failure
 * repeats.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "raster/decode_limits.h"
#include "raster/half.h"
#include "raster/sample_buffer.h"
#include "support/oracle.h"

namespace sample_buffer_test {

using namespace raster;

namespace {

// Lets a test tell 0 from -0 and match a NaN with itself, neither of which a float comparison can
// do.
std::uint32_t bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

}  // namespace

// Values are scaled by the depth's maximum and rounded to nearest, with a half going up: 0.5 at u8
// is 127.5 and stores 128, while 0.998 is 254.49 and stores 254. Out-of-range input is clamped and
// NaN stores 0.
TEST(SampleBuffer, IntegerDepthsRoundAsTheTableSays) {
    struct Case {
        SampleDepth depth;
        float in;
        std::uint32_t stored;
    } cases[] = {
        {SampleDepth::u8, 0.5f, 128},         {SampleDepth::u8, 0.998f, 254},
        {SampleDepth::u8, 0.999f, 255},       {SampleDepth::u8, -0.2f, 0},
        {SampleDepth::u8, 1.7f, 255},         {SampleDepth::u8, 127.4f / 255, 127},
        {SampleDepth::u8, 127.5f / 255, 128}, {SampleDepth::u8, NAN, 0},
        {SampleDepth::u8, -INFINITY, 0},      {SampleDepth::u8, INFINITY, 255},
        {SampleDepth::u16, 0.5f, 32768},      {SampleDepth::u16, 1.0f, 65535},
        {SampleDepth::u16, 2.0f, 65535},      {SampleDepth::u16, -1.0f, 0},
        {SampleDepth::u16, NAN, 0},           {SampleDepth::u16, 1.0f / 65535, 1},
    };
    for (const auto& c : cases) {
        SampleBuffer b(c.depth, 1);
        b.write_f32(std::span<const float>(&c.in, 1));
        // The stored integer is read directly, so an error in reading back as float cannot hide
        // one in writing.
        const std::uint32_t got = c.depth == SampleDepth::u8 ? b.u8()[0] : b.u16()[0];
        EXPECT_EQ(got, c.stored) << depth_name(c.depth) << " " << c.in;
    }
}

TEST(SampleBuffer, ReadingScalesByTheFloatReciprocal) {
    SampleBuffer b(SampleDepth::u8, 3);
    b.u8() = {255, 128, 0};
    float out[3];
    b.read_f32(0, out, 3);
    EXPECT_EQ(out[0], 1.0f);
    // Multiplying by the rounded reciprocal can differ in the last bit from dividing by 255, so
    // the expected value is worked the same way and compared by bits.
    EXPECT_EQ(bits(out[1]), bits(128.0f * (1.0f / 255.0f)));
    EXPECT_FLOAT_EQ(out[1], 0.5019608f);
    EXPECT_EQ(out[2], 0.0f);
    SampleBuffer w(SampleDepth::u16, 1);
    w.u16()[0] = 65535;
    EXPECT_EQ(w.get_f32(0), 1.0f);
    // Every u8 and u16 value survives a round trip through float.
    SampleBuffer all8(SampleDepth::u8, 256), all16(SampleDepth::u16, 65536);
    for (int i = 0; i < 256; ++i) all8.u8()[i] = std::uint8_t(i);
    for (int i = 0; i < 65536; ++i) all16.u16()[i] = std::uint16_t(i);
    for (SampleBuffer* src : {&all8, &all16}) {
        std::vector<float> f(src->size());
        src->read_f32(0, f.data(), f.size());
        SampleBuffer back(src->depth(), src->size());
        back.write_f32(f);
        EXPECT_EQ(back, *src);
    }
}

TEST(SampleBuffer, CountsStopAtTheShorterSide) {
    SampleBuffer four(SampleDepth::f32, 4);
    std::vector<float> ten(10, 0.25f);
    EXPECT_EQ(four.write_f32(ten), 4u);
    EXPECT_EQ(four.f32(), std::vector<float>(4, 0.25f));
    SampleBuffer eight(SampleDepth::u8, 8);
    std::vector<float> out(5, -1.0f);
    // Only samples 6 and 7 remain of the eight, so a request for five converts two and returns 2.
    EXPECT_EQ(eight.read_f32(6, out.data(), 5), 2u);
    EXPECT_EQ(out[2], -1.0f);  // beyond the converted ones nothing is touched
    SampleBuffer part(SampleDepth::u8, 3);
    part.u8() = {9, 9, 9};
    float one = 0.0f;
    // A write shorter than the buffer replaces the front and leaves the other two samples at 9.
    part.write_f32(std::span<const float>(&one, 1));
    EXPECT_EQ(part.u8(), (std::vector<std::uint8_t>{0, 9, 9}));
}

// Buffers are equal when they hold the same stored bits: a copy of a picture with a NaN in it
// equals its source, which a comparison of float values would deny.
TEST(SampleBuffer, EqualMeansTheSameStoredBits) {
    // Negating it flips the sign bit alone, which gives the table a NaN with different stored
    // bits.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto f32 = [](std::initializer_list<float> v) {
        SampleBuffer b(SampleDepth::f32, v.size());
        std::copy(v.begin(), v.end(), b.f32().begin());
        return b;
    };
    const SampleBuffer with_nan = f32({0.25f, nan, 1.0f});
    const SampleBuffer copy = with_nan;
    const struct {
        const char* what;
        SampleBuffer a, b;
        bool equal;
    } cases[] = {
        {"a copy holding a NaN", with_nan, copy, true},
        {"another NaN payload", with_nan, f32({0.25f, -nan, 1.0f}), false},
        {"0 and -0", f32({0.0f}), f32({-0.0f}), false},
        {"a different value", with_nan, f32({0.5f, nan, 1.0f}), false},
        {"one sample more", f32({1.0f}), f32({1.0f, 1.0f}), false},
        {"the same bits at another depth", SampleBuffer(SampleDepth::u16, 2),
         SampleBuffer(SampleDepth::f16, 2), false},
        {"empty", SampleBuffer(SampleDepth::u8, 0), SampleBuffer(SampleDepth::u8, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Each pair is compared both ways round, so equality must not depend on which buffer is on
        // the left.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(SampleBuffer, NewZeroedRefusesBeyondTheLimitWithoutAllocating) {
    // 2^62 samples of 4 bytes make 2^64 bytes, which would wrap to 0 in 64 bits and slip under the
    // 16 GiB limit if the product were not checked.
    auto huge = SampleBuffer::new_zeroed(SampleDepth::f32, 1ULL << 62, 16ULL << 30);
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error().message, "decoded pixels exceed the memory limit");
    EXPECT_EQ(huge.error().kind, PictureError::Kind::limit);
    // The product saturates: it exceeds every limit but the largest.
    EXPECT_FALSE(SampleBuffer::new_zeroed(SampleDepth::u16, 1ULL << 63, no_memory_limit - 1).ok());
    // Six u16 samples need 12 bytes: a limit of 11 refuses them and a limit of exactly 12 accepts
    // them.
    EXPECT_FALSE(SampleBuffer::new_zeroed(SampleDepth::u16, 6, 11).ok());
    auto exact = SampleBuffer::new_zeroed(SampleDepth::u16, 6, 12);
    ASSERT_TRUE(exact.ok());
    EXPECT_EQ(exact->u16(), std::vector<std::uint16_t>(6, 0));
    EXPECT_EQ(exact->byte_size(), 12u);
}

TEST(Half, KnownValues) {
    struct Case {
        float in;
        std::uint16_t out;
    } cases[] = {
        {1.0f, 0x3c00},
        {70000.0f, 0x7c00},
        {-70000.0f, 0xfc00},
        {65504.0f, 0x7bff},
        {65519.0f, 0x7bff},
        {65520.0f, 0x7c00},             // the tie above the largest half rounds to even: infinity
        {1.0f + 0x1p-11f, 0x3c00},      // tie, down to even
        {1.0f + 3 * 0x1p-11f, 0x3c02},  // tie, up to even
        {0x1p-24f, 0x0001},             // smallest subnormal
        {0x1p-25f, 0x0000},             // tie with zero: even
        {0x1.8p-24f, 0x0002},           // tie between 1 and 2 units: even
        {0x1p-25f * 1.0000001f, 0x0001},
        {-0.0f, 0x8000},
        {0x1p-14f, 0x0400},
        {0x1.ffcp-15f, 0x0400},  // rounds up into the normals
    };
    for (const auto& c : cases) EXPECT_EQ(float_to_half(c.in), c.out) << c.in;
    EXPECT_EQ(half_to_float(0x7c00), INFINITY);
    // Compared by bits because -0 equals 0 as a float, and a lost sign would go unnoticed.
    EXPECT_EQ(bits(half_to_float(0x8000)), 0x80000000u);
    EXPECT_EQ(half_to_float(0x0001), 0x1p-24f);
    // NaN stays NaN with the quiet bit set, payload kept.
    EXPECT_EQ(float_to_half(std::bit_cast<float>(0x7f800001u | (0x155u << 13))) & 0x7e00, 0x7e00);
    // A half keeps the top ten of a float's 23 mantissa bits, so a payload placed 13 bits up
    // arrives whole: 0x155 gives 0x7f55.
    EXPECT_EQ(float_to_half(std::bit_cast<float>(0x7fc00000u | (0x155u << 13))), 0x7e00 | 0x155);
    // 0x7d55 is a NaN with its quiet bit clear; widening sets that bit and moves the payload back
    // up by 13.
    EXPECT_EQ(bits(half_to_float(0x7d55)), 0x7fc00000u | (0x155u << 13));
    SampleBuffer b(SampleDepth::f16, 2);
    const float in[2] = {70000.0f, 1.0f};
    // The same rounding must hold when the values go through a buffer, where 70000 becomes
    // infinity.
    b.write_f32(in);
    EXPECT_EQ(b.f16(), (std::vector<std::uint16_t>{0x7c00, 0x3c00}));
}

// The processor's conversion is an independent implementation of the same rounding.
TEST(Half, PortablePathAgreesWithTheHardwareEverywhereThatMatters) {
    LUMARA_SKIP_ON_MACHINE(!has_hardware_half(), "no F16C");
    std::vector<std::uint16_t> all(65536);
    for (int i = 0; i < 65536; ++i) all[i] = std::uint16_t(i);
    std::vector<float> wide(65536);
    halves_to_floats(all.data(), wide.data(), all.size());
    for (int i = 0; i < 65536; ++i)
        ASSERT_EQ(bits(wide[i]), bits(half_to_float_portable(std::uint16_t(i)))) << std::hex << i;

    // Every half, every midpoint between neighbours and one float either side of it.
    std::vector<float> probes;
    for (int i = 0; i < 65536; ++i) {
        const float a = half_to_float_portable(std::uint16_t(i));
        // NaNs have no midpoint or neighbour to probe; the random bit patterns added below can
        // still supply some.
        if (std::isnan(a)) continue;
        probes.push_back(a);
        // The mask drops the sign, so this takes the finite halves of both signs. For them the
        // next bit pattern is the neighbour further from zero.
        if ((i & 0x7fff) < 0x7c00) {
            const float b = half_to_float_portable(std::uint16_t(i + 1));
            // The sum is made in double, and a midpoint needs just one bit more than a half holds,
            // so the float stores the tie exactly. The floats on either side must then round in
            // opposite directions.
            const float mid = float((double(a) + double(b)) / 2);
            probes.push_back(mid);
            probes.push_back(std::nextafter(mid, INFINITY));
            probes.push_back(std::nextafter(mid, -INFINITY));
        }
    }
    std::mt19937 rng(7);
    for (int i = 0; i < 200000; ++i) probes.push_back(std::bit_cast<float>(std::uint32_t(rng())));
    std::vector<std::uint16_t> hw(probes.size());
    floats_to_halves(probes.data(), hw.data(), probes.size());
    for (std::size_t i = 0; i < probes.size(); ++i)
        ASSERT_EQ(hw[i], float_to_half_portable(probes[i])) << std::hexfloat << probes[i];
}

// Some rows break two rules at once to fix which is reported: 0 x 400,000 is also too long but
// must be called empty. Sizes on both sides of a limit fix where it lies: 40,000 x 40,000 passes
// at 8 bytes a pixel and is refused at 16. The row with the largest 64-bit value checks that the
// byte count does not wrap round to something small.
TEST(DecodeLimits, RefusesInTheOrderOfTheTests) {
    const DecodeLimits open = DecodeLimits::opening();
    struct Case {
        std::uint32_t w, h;
        std::uint64_t bpp;
        const char* message;  // nullptr: accepted
        PictureError::Kind kind;
    } cases[] = {
        {0, 10, 4, "the image has no pixels", PictureError::Kind::damaged},
        {0, 400'000, 4, "the image has no pixels", PictureError::Kind::damaged},
        {300'001, 1, 4, "one side is longer than allowed", PictureError::Kind::limit},
        {1, 300'001, 4, "one side is longer than allowed", PictureError::Kind::limit},
        {300'000, 1, 4, nullptr, PictureError::Kind::limit},
        {50'000, 50'000, 4, "more pixels than allowed", PictureError::Kind::limit},
        {40'000, 40'000, 16, "decoded pixels exceed the memory limit", PictureError::Kind::limit},
        {40'000, 40'000, 8, nullptr, PictureError::Kind::limit},
        {1000, 1000, ~0ULL, "decoded pixels exceed the memory limit", PictureError::Kind::limit},
    };
    for (const auto& c : cases) {
        auto r = check_decode_limits(open, c.w, c.h, c.bpp);
        if (!c.message) {
            EXPECT_TRUE(r.ok()) << c.w << "x" << c.h;
            continue;
        }
        // An assert, not an expect, because the lines below read the error, which an accepted size
        // does not have.
        ASSERT_FALSE(r.ok()) << c.w << "x" << c.h;
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().kind, c.kind);
    }
    const DecodeLimits prev = DecodeLimits::preview();
    // 2000 x 2000 at 64 bytes is 256,000,000 bytes and passes; 68 bytes a pixel makes 272,000,000
    // and is refused further down.
    EXPECT_TRUE(check_decode_limits(prev, 2000, 2000, 64).ok());
    EXPECT_EQ(check_decode_limits(prev, 4097, 10, 4).error().message,
              "one side is longer than allowed");
    EXPECT_EQ(check_decode_limits(prev, 4000, 1001, 4).error().message, "more pixels than allowed");
    EXPECT_EQ(check_decode_limits(prev, 2000, 2000, 68).error().message,
              "decoded pixels exceed the memory limit");
    EXPECT_EQ(prev.max_layers, 256u);
    EXPECT_EQ(open.max_block_bytes, 67'108'864u);
}

// Long runs take the vector paths; they must give what the one-sample rule gives.
TEST(SampleBuffer, RunsConvertLikeSingleSamples) {
    std::mt19937 rng(5);
    // An odd length cannot be split into whole vectors, so the leftover samples at the end are
    // tested too.
    std::vector<float> in(4099);
    const float specials[] = {NAN,  -NAN,       INFINITY,     -INFINITY, -0.0f,
                              1.0f, 0.5f / 255, 0.5f / 65535, 1e30f,     -1e30f};
    // Every seventh sample is a special value, taken in turn, so specials fall at changing places
    // within a vector beside ordinary ones. The ordinary range runs past 0 and 1 at both ends to
    // exercise the clamping.
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = i % 7 == 0 ? specials[(i / 7) % 10]
                           : std::uniform_real_distribution<float>(-0.2f, 1.2f)(rng);
    for (SampleDepth d : {SampleDepth::u8, SampleDepth::u16, SampleDepth::f16}) {
        SampleBuffer run(d, in.size()), single(d, in.size());
        run.write_f32(in);
        for (std::size_t i = 0; i < in.size(); ++i) single.set_f32(i, in[i]);
        ASSERT_EQ(run, single) << depth_name(d);
        std::vector<float> a(in.size()), b(in.size());
        run.read_f32(0, a.data(), a.size());
        // The two buffers are already known to be equal here, so a difference can come only from
        // the reading side.
        for (std::size_t i = 0; i < in.size(); ++i) b[i] = single.get_f32(i);
        for (std::size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(bits(a[i]), bits(b[i])) << depth_name(d) << " " << i;
    }
    // Appended in uneven pieces after a reserve: the same stored bits, at every depth.
    for (SampleDepth d : {SampleDepth::u8, SampleDepth::u16, SampleDepth::f16, SampleDepth::f32}) {
        SampleBuffer whole(d, in.size()), pieces(d, 0);
        whole.write_f32(in);
        pieces.reserve(in.size());
        // Pieces of 1, 4, 13, 40 and so on start at offsets 0, 1, 5, 18, which puts the joins at
        // uneven places. The last piece starts at 1636 and is cut from 3280 to the 2463 samples
        // left.
        for (std::size_t at = 0, n = 1; at < in.size(); at += n, n = n * 3 + 1)
            pieces.append_f32(std::span<const float>(in).subspan(at, std::min(n, in.size() - at)));
        ASSERT_EQ(pieces, whole) << depth_name(d);
    }
}

}  // namespace sample_buffer_test
