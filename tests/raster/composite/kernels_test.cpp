// Blur and sampling kernels against brute-force references with replicated edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "raster/kernels.h"

using namespace raster;

namespace {

// The same size and seed give the same samples, so a failure repeats on the next run.
FloatBuffer noise(std::size_t w, std::size_t h, std::size_t ch, unsigned seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> u(0, 1);
    FloatBuffer b = FloatBuffer::filled(w, h, ch, 0.0f);
    for (float& v : b.data) v = u(g);
    return b;
}

// Replicates the edges: in a picture 37 wide, column -3 reads column 0 and column 40 reads column
// 36. The coordinates are signed so that a negative one can be clamped before it turns into an
// index.
double at(const FloatBuffer& b, long x, long y, std::size_t c) {
    x = std::clamp<long>(x, 0, long(b.width) - 1);
    y = std::clamp<long>(y, 0, long(b.height) - 1);
    return b.pixel(std::size_t(x), std::size_t(y))[c];
}

// The separable blur of one pass along x then one along y, in double.
FloatBuffer reference_separable(const FloatBuffer& src, const std::vector<double>& k) {
    // The kernel needs an odd length to have a middle: 5 weights give a half of 2 and offsets from
    // -2 to 2.
    const long half = long(k.size() / 2);
    FloatBuffer tmp = src, out = src;
    for (std::size_t y = 0; y < src.height; ++y)
        for (std::size_t x = 0; x < src.width; ++x)
            for (std::size_t c = 0; c < src.channels; ++c) {
                double s = 0;
                for (long i = 0; i < long(k.size()); ++i)
                    s += k[std::size_t(i)] * at(src, long(x) + i - half, long(y), c);
                tmp.pixel(x, y)[c] = float(s);
            }
    for (std::size_t y = 0; y < src.height; ++y)
        for (std::size_t x = 0; x < src.width; ++x)
            for (std::size_t c = 0; c < src.channels; ++c) {
                // The second pass reads the result of the first, not the source, which is what
                // makes two one-dimensional sums equal to the full two-dimensional one, apart from
                // rounding.
                double s = 0;
                for (long i = 0; i < long(k.size()); ++i)
                    s += k[std::size_t(i)] * at(tmp, long(x), long(y) + i - half, c);
                out.pixel(x, y)[c] = float(s);
            }
    return out;
}

// The size check comes first so that the loop stays inside both buffers. A failed ASSERT here
// leaves only this helper; the calling test goes on.
void expect_near(const FloatBuffer& a, const FloatBuffer& b, float tol) {
    ASSERT_EQ(a.data.size(), b.data.size());
    for (std::size_t i = 0; i < a.data.size(); ++i) ASSERT_NEAR(a.data[i], b.data[i], tol) << i;
}

}  // namespace

TEST(Kernels, GaussianMatchesDirectConvolution) {
    for (float sigma : {0.3f, 1.0f, 2.5f, 8.0f}) {
        const FloatBuffer src = noise(37, 23, 2, 7);
        FloatBuffer b = src;
        gaussian_blur_buffer(b, sigma);
        // The kernel is cut at three sigma: 0.3 gives a radius of 1 and 8 gives 24. That last one
        // has 49 weights, more than the picture has columns, so the replicated edges count at
        // every pixel.
        const int R = int(std::ceil(3 * sigma));
        std::vector<double> k;
        double sum = 0;
        for (int i = -R; i <= R; ++i)
            k.push_back(std::exp(-double(i * i) / (2.0 * sigma * sigma))), sum += k.back();
        // The cut tails would leave a sum below that of the whole curve; dividing by the actual
        // sum keeps the brightness.
        for (double& v : k) v /= sum;
        expect_near(b, reference_separable(src, k), 2e-5f);
    }
    // Below 0.3 (and for a negative or NaN sigma) nothing changes.
    for (float sigma : {0.29f, -4.0f, NAN}) {
        FloatBuffer b = noise(9, 9, 1, 3);
        const FloatBuffer src = b;
        gaussian_blur_buffer(b, sigma);
        EXPECT_EQ(b, src);
    }
}

TEST(Kernels, BoxBlurMatchesRunningMeanAndIsPositionIndependent) {
    // Radius 40 spans 81 samples, more than either side of the 31 by 17 picture, so the window
    // runs over both edges at once. The radius also serves as the noise seed.
    for (unsigned r : {1u, 3u, 12u, 40u}) {
        const FloatBuffer src = noise(31, 17, 3, r);
        FloatBuffer b = src;
        box_blur_buffer(b, r);
        expect_near(b, reference_separable(src, std::vector<double>(2 * r + 1, 1.0 / (2 * r + 1))),
                    1e-5f);
    }
    // A pixel's mean does not depend on where its buffer starts: an inner part blurred with a
    // margin of three radii equals the whole picture blurred at once, bit for bit.
    const FloatBuffer big = noise(300, 200, 4, 11);
    FloatBuffer whole = big;
    for (unsigned r : {29u, 29u, 30u}) box_blur_buffer(whole, r);
    FloatBuffer part = crop_buffer(big, 37, 51, 200, 140);
    for (unsigned r : {29u, 29u, 30u}) box_blur_buffer(part, r);
    for (std::size_t y = 91; y < 140 - 91; ++y)
        ASSERT_EQ(
            0, std::memcmp(part.pixel(91, y), whole.pixel(37 + 91, 51 + y), 18 * 4 * sizeof(float)))
            << y;
    // Radius 0 changes nothing.
    FloatBuffer same = big;
    box_blur_buffer(same, 0);
    EXPECT_EQ(same, big);
}

TEST(Kernels, LargeSigmaUsesThreeBoxes) {
    struct Case {
        float sigma;
        unsigned r[3];
    };
    // A box of radius r has the variance ((2r + 1)^2 - 1) / 12, and variances of successive blurs
    // add up. Radii 9, 9 and 10 give 30 + 30 + 36.67 = 96.67, a sigma of 9.83 where 10 was asked.
    for (const Case& c : {Case{10, {9, 9, 10}}, Case{8.01f, {7, 8, 8}}, Case{100, {99, 99, 100}}}) {
        unsigned r[3];
        gaussian_box_radii(c.sigma, r);
        EXPECT_EQ(r[0], c.r[0]) << c.sigma;
        EXPECT_EQ(r[1], c.r[1]) << c.sigma;
        EXPECT_EQ(r[2], c.r[2]) << c.sigma;
    }
    // The three boxes come close to the true Gaussian away from the edges.
    FloatBuffer impulse = FloatBuffer::filled(201, 1, 1, 0.0f);
    // Blurring a single 1 yields the kernel itself, so its sum and second moment can be measured.
    // The one row makes the pass down the columns average copies of the same sample, which leaves
    // it alone.
    impulse.data[100] = 1;
    gaussian_blur_buffer(impulse, 12.0f);
    double var = 0, mass = 0;
    for (std::size_t x = 0; x < 201; ++x)
        mass += impulse.data[x], var += impulse.data[x] * (double(x) - 100) * (double(x) - 100);
    // A mass of 1 shows that nothing was lost or gained. The spread gets a wide tolerance because
    // whole-number radii can only come near the sigma.
    EXPECT_NEAR(mass, 1.0, 1e-5);
    EXPECT_NEAR(std::sqrt(var / mass), 12.0, 0.6);
}

TEST(Kernels, ConstantsSmallBuffersAndEmptyKernel) {
    // The first two sigmas use a sampled Gaussian kernel and 20 the three boxes; in both the
    // weights sum to 1, so a constant has to survive, edges included.
    for (float sigma : {0.5f, 4.0f, 20.0f}) {
        FloatBuffer b = FloatBuffer::filled(40, 30, 2, 0.625f);
        gaussian_blur_buffer(b, sigma);
        for (float v : b.data) ASSERT_NEAR(v, 0.625f, 1e-6) << sigma;
        FloatBuffer one = FloatBuffer::filled(1, 1, 3, 0.3f);
        gaussian_blur_buffer(one, sigma);
        for (float v : one.data) ASSERT_NEAR(v, 0.3f, 1e-6);
    }
    // One pixel wide: only the length blurs.
    FloatBuffer column = noise(1, 50, 1, 5);
    FloatBuffer c2 = column;
    box_blur_buffer(c2, 2);
    // With one column the pass along x only averages replicated copies, so blurring the transposed
    // picture along its rows alone must give the same result.
    FloatBuffer rows = transpose_buffer(column);
    box_blur_rows(rows, 2);
    expect_near(c2, transpose_buffer(rows), 1e-7f);
    FloatBuffer z = noise(5, 5, 1, 1);
    // A sum over no weights is 0, so an empty kernel clears the buffer and does not leave it as it
    // was.
    convolve_rows(z, {});
    EXPECT_EQ(z, FloatBuffer::filled(5, 5, 1, 0.0f));
}

TEST(Kernels, SampleBilinearCropAndTranspose) {
    FloatBuffer b = FloatBuffer::filled(3, 2, 2, 0.0f);
    // Each sample holds its own index, (y * 3 + x) * 2 + c, so expected values can be worked out
    // by hand. At (1.25, 0.5) channel 0 lies between 2 and 4 in the upper row, 2.5, and between 8
    // and 10 in the lower, 8.5, which makes 5.5.
    for (std::size_t i = 0; i < b.data.size(); ++i) b.data[i] = float(i);
    float out[2];
    sample_bilinear(b, -5, -5, out);
    EXPECT_EQ(out[0], 0.0f);
    sample_bilinear(b, 2, 1, out);
    EXPECT_EQ(out[1], b.pixel(2, 1)[1]);
    sample_bilinear(b, 0.5f, 0, out);
    EXPECT_FLOAT_EQ(out[0], (b.pixel(0, 0)[0] + b.pixel(1, 0)[0]) / 2);
    sample_bilinear(b, 1.25f, 0.5f, out);
    EXPECT_FLOAT_EQ(out[0], 0.5f * (2.5f) + 0.5f * (8.5f));
    const FloatBuffer c = crop_buffer(b, 1, 1, 2, 1);
    EXPECT_EQ(c.data, (std::vector<float>{8, 9, 10, 11}));
    const FloatBuffer t = transpose_buffer(b);
    EXPECT_EQ(t.width, 2u);
    EXPECT_EQ(t.height, 3u);
    EXPECT_EQ(t.pixel(1, 2)[1], b.pixel(2, 1)[1]);
    // Columns 2 and 3 are asked of a picture 3 wide: the crop must end the process, which the
    // death test runs in a child.
    EXPECT_DEATH(crop_buffer(b, 2, 0, 2, 1), "");
}

namespace {

// The blurs as defined: every pass runs along rows of a private copy, columns through
// transposes, one sample at a time.
FloatBuffer scalar_passes(FloatBuffer b, float sigma, unsigned box) {
    // After the first transpose the columns lie as rows, so one row pass serves both directions;
    // the second transpose restores the shape, and calls can follow one another.
    auto both = [&](auto&& pass) {
        pass(b);
        b = transpose_buffer(b);
        pass(b);
        b = transpose_buffer(b);
    };
    // A box radius above 0 takes precedence and the sigma is then ignored.
    if (box > 0) {
        both([&](FloatBuffer& x) { box_blur_rows(x, box); });
        return b;
    }
    // Written as a negated comparison so that a NaN sigma, for which every comparison is false,
    // also returns the picture unchanged.
    if (!(sigma >= 0.3f)) return b;
    if (sigma <= 8.0f) {
        const int radius = int(std::ceil(3.0f * sigma));
        std::vector<float> k(std::size_t(2 * radius + 1));
        float sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            // The weights are made and summed in float, unlike the double ones of the direct
            // convolution: the results are compared bit for bit, and a weight rounded differently
            // would show.
            k[std::size_t(i + radius)] = std::exp(-float(i * i) / (2.0f * sigma * sigma));
            sum += k[std::size_t(i + radius)];
        }
        for (float& v : k) v /= sum;
        both([&](FloatBuffer& x) { convolve_rows(x, k); });
        return b;
    }
    unsigned radii[3];
    gaussian_box_radii(sigma, radii);
    // Each box runs along both directions before the next begins. Passes round their results, so
    // another order could change the last bits.
    for (unsigned r : radii)
        if (r > 0) both([&](FloatBuffer& x) { box_blur_rows(x, r); });
    return b;
}

// Stricter than comparing floats in one way and looser in another: -0.0 differs from 0.0, while a
// NaN matches a NaN of the same bits. The shapes are compared first, so memcmp runs only on
// buffers of equal shape.
bool same_bits(const FloatBuffer& a, const FloatBuffer& b) {
    return a.width == b.width && a.height == b.height && a.channels == b.channels &&
           std::memcmp(a.data.data(), b.data.data(), a.data.size() * sizeof(float)) == 0;
}

// Noise with the awkward values mixed in: negatives, signed zeros, values above one, and values
// whose fixed-point form has a fraction that truncation and rounding treat differently.
FloatBuffer awkward(std::size_t w, std::size_t h, std::size_t ch, unsigned seed) {
    FloatBuffer b = noise(w, h, ch, seed);
    const float odd[] = {-0.0f,   1e-13f, -1e-13f, 2.7e-12f, -2.7e-12f,
                         1.5e-7f, -0.25f, 3.5f,    1.0f,     0.0f};
    constexpr std::size_t n = std::size(odd);
    // A step of 5 samples walks through the channels, 0, 1, 2, 3 in turn for four of them, so the
    // odd values do not stay in one channel. With five channels they all land in the first.
    for (std::size_t i = 0; i < b.data.size(); i += 5) b.data[i] = odd[(i / 5) % n];
    return b;
}

// The chosen lane width stays in force after the call that sets it. Restoring it in the destructor
// covers the early return of a failed ASSERT too, so later tests start from the width they would
// have had.
struct LaneGuard {
    KernelLanes was = kernel_lanes();
    ~LaneGuard() { use_kernel_lanes(was); }
};

}  // namespace

TEST(Kernels, EveryLaneWidthGivesTheScalarPassesBitForBit) {
    struct Size {
        std::size_t w, h, ch;
    };
    // Most rows are no multiple of 4 or 8 floats, which leaves a tail after the vectors: 37
    // samples of one channel are four groups of 8 and 5 over.
    const Size sizes[] = {{1, 1, 4},   {1, 40, 4},  {40, 1, 3},  {7, 5, 4},
                          {37, 23, 1}, {70, 64, 4}, {33, 41, 2}, {29, 31, 5}};
    struct Blur {
        float sigma;
        unsigned box;
    };
    // Each entry uses either the sigma or the box. 8 and 8.01 lie on the two sides of the switch
    // from the sampled kernel to three boxes.
    const Blur blurs[] = {{0.3f, 0},  {1.7f, 0}, {8.0f, 0}, {8.01f, 0}, {10.0f, 0},
                          {25.0f, 0}, {0, 1},    {0, 4},    {0, 30}};
    LaneGuard guard;
    int widths = 0;
    for (KernelLanes lanes : {KernelLanes::scalar, KernelLanes::sse2, KernelLanes::avx2}) {
        // A width that cannot be selected is skipped, so the loop may compare fewer than three.
        if (!use_kernel_lanes(lanes)) continue;
        ++widths;
        for (const Size& s : sizes)
            for (const Blur& b : blurs) {
                const FloatBuffer src = awkward(s.w, s.h, s.ch, unsigned(s.w * 31 + s.h));
                const FloatBuffer want = scalar_passes(src, b.sigma, b.box);
                FloatBuffer got = src;
                if (b.box)
                    box_blur_buffer(got, b.box);
                else
                    gaussian_blur_buffer(got, b.sigma);
                ASSERT_TRUE(same_bits(got, want))
                    << int(lanes) << " " << s.w << "x" << s.h << "x" << s.ch << " sigma " << b.sigma
                    << " box " << b.box;
                // An inner window equals the same part of the whole result.
                const std::size_t x = s.w / 3, y = s.h / 4, w = s.w - x - s.w / 5,
                                  h = s.h - y - s.h / 6;
                // For 37 by 23 the window starts at (12, 5) and measures 18 by 15. The function
                // gets the whole source, because samples outside the window still contribute to
                // the pixels in it.
                const FloatBuffer part = b.box ? box_blur_window(src, b.box, x, y, w, h)
                                               : gaussian_blur_window(src, b.sigma, x, y, w, h);
                ASSERT_TRUE(same_bits(part, crop_buffer(want, x, y, w, h)))
                    << int(lanes) << " window of " << s.w << "x" << s.h << " sigma " << b.sigma;
            }
    }
    // Without this the test would pass having compared nothing if every width were refused.
    EXPECT_GE(widths, 1);
}

// A blur streamed down the rows gives the rows the window functions give the band blurred whole,
// at every lane width: one box and the three of a Gaussian, the result's columns from the band's
// left edge (where a row pass's window starts at the source's first column), inside it and up to
// its right edge, with channels of 4 and of 2, and samples in [0, 1] as 8 and 16 bits give.
TEST(Kernels, ABlurStreamedDownTheRowsIsTheWindowsBlurBitForBit) {
    struct Case {
        float sigma;  // 0: a box of `box`
        unsigned box;
        std::size_t w, h, ch, x, out_w;
    };
    const Case cases[] = {{0, 1, 9, 7, 4, 1, 7},
                          {0, 5, 40, 30, 4, 5, 30},
                          {0, 6, 40, 31, 4, 0, 40},
                          {0, 3, 21, 25, 2, 7, 11},
                          {20.0f, 0, 190, 150, 4, 58, 74},
                          {20.0f, 0, 190, 150, 4, 70, 120},
                          {43.0f, 0, 300, 260, 4, 125, 50},
                          {12.5f, 0, 120, 90, 2, 36, 48}};
    LaneGuard guard;
    for (KernelLanes lanes : {KernelLanes::scalar, KernelLanes::sse2, KernelLanes::avx2}) {
        if (!use_kernel_lanes(lanes)) continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << int(lanes) << " sigma " << c.sigma << " box "
                                            << c.box << " columns " << c.x << "+" << c.out_w);
            std::vector<unsigned> radii{c.box};
            if (c.sigma > 0) {
                // The Gaussian needs room for three radii, and the call overwrites the box radius
                // put there before.
                radii.resize(3);
                gaussian_box_radii(c.sigma, radii.data());
            }
            BoxRowStream stream(radii, c.w, c.ch, c.x, c.out_w);
            // Rows within the reach of the top or bottom give no result: with a reach of 1, the
            // first case of 7 rows yields rows 1 to 5. The subtraction is unsigned, so a case must
            // be higher than twice the reach.
            const std::size_t reach = stream.reach(), rows = c.h - 2 * reach;
            const FloatBuffer src = noise(c.w, c.h, c.ch, unsigned(c.w + c.x));
            const FloatBuffer want =
                c.sigma > 0 ? gaussian_blur_window(src, c.sigma, c.x, reach, c.out_w, rows)
                            : box_blur_window(src, c.box, c.x, reach, c.out_w, rows);
            // Filled with -1, which no mean of samples from 0 to 1 can equal, so a row that was
            // never delivered shows up in the comparison.
            struct Got {
                FloatBuffer rows;
                std::vector<std::size_t> order;
            } got{FloatBuffer::filled(c.out_w, rows, c.ch, -1.0f), {}};
            for (std::size_t y = 0; y < c.h; ++y)
                stream.push(
                    src.pixel(0, y),
                    [](void* context, std::size_t t, const float* samples) {
                        // The lambda captures nothing, so its state comes through the context
                        // pointer. The row number is recorded before the copy because `order[0]`,
                        // needed already at the first call, maps the first delivered row to row 0.
                        Got& g = *static_cast<Got*>(context);
                        g.order.push_back(t);
                        std::copy_n(samples, g.rows.row_stride(), g.rows.pixel(0, t - g.order[0]));
                    },
                    &got);
            ASSERT_EQ(got.order.size(), rows);
            // Rows must arrive once each, from the top down and without gaps.
            for (std::size_t i = 0; i < rows; ++i) ASSERT_EQ(got.order[i], reach + i);
            EXPECT_TRUE(same_bits(got.rows, want));
        }
    }
}

TEST(Kernels, ValuesTooLargeForExactVectorSumsKeepTheScalarResult) {
    LaneGuard guard;
    FloatBuffer src = noise(50, 40, 4, 9);
    // One huge finite value, a NaN and an infinity, placed in different rows. Both sigmas below
    // are above 8, so it is the box sums that meet them.
    src.data[123] = 3000.0f;
    src.data[777] = std::nanf("");
    src.data[901] = -INFINITY;
    for (KernelLanes lanes : {KernelLanes::sse2, KernelLanes::avx2}) {
        if (!use_kernel_lanes(lanes)) continue;
        for (float sigma : {12.0f, 40.0f}) {
            FloatBuffer got = src;
            gaussian_blur_buffer(got, sigma);
            EXPECT_TRUE(same_bits(got, scalar_passes(src, sigma, 0))) << sigma;
        }
    }
}

// Premultiplying and dividing by alpha again at every lane width give each sample as the scalar
// `c * a` and `c * (1 / a)` make it, the alpha untouched, 0 where the alpha is not above 0: alphas
// of none, a trace, opaque, above one, negative, not-a-number, and an odd count of pixels (the
// vectors' tail).
TEST(Kernels, PremultiplyingAtEveryLaneWidthRoundsAsOneSampleAtATime) {
    const float alphas[] = {0.0f, -0.0f, 1e-30f, 0.003f, 0.5f, 1.0f, 1.75f, -0.25f, std::nanf("")};
    for (const std::size_t pixels :
         {std::size_t(1), std::size_t(2), std::size_t(7), std::size_t(64)}) {
        FloatBuffer src = awkward(pixels, 1, 4, unsigned(pixels));
        // Set after the awkward values, which may have landed on an alpha. It takes at least 9
        // pixels to go through the list; 7 stop at 1.75.
        for (std::size_t i = 0; i < pixels; ++i)
            src.data[i * 4 + 3] = alphas[i % std::size(alphas)];
        FloatBuffer want_pre = src, want_un = src;
        for (std::size_t i = 0; i < pixels; ++i) {
            float* p = want_pre.pixel(i, 0);
            float* q = want_un.pixel(i, 0);
            // The inverse is rounded once and then multiplied, which can differ in the last bit
            // from dividing each colour by alpha. A NaN alpha fails the test and counts as not
            // above 0.
            const float al = q[3], inv = al > 0 ? 1.0f / al : 0.0f;
            for (int c = 0; c < 3; ++c) {
                p[c] = p[c] * p[3];
                // The 0 is chosen outright: multiplying a negative colour by an inverse of 0 would
                // give -0.0, which the bit comparison tells apart.
                q[c] = al > 0 ? q[c] * inv : 0.0f;
            }
        }
        LaneGuard guard;
        for (KernelLanes lanes : {KernelLanes::scalar, KernelLanes::sse2, KernelLanes::avx2}) {
            if (!use_kernel_lanes(lanes)) continue;
            SCOPED_TRACE(testing::Message() << int(lanes) << " " << pixels << " pixels");
            FloatBuffer pre = src, un = src;
            premultiply_rgba(pre.data.data(), pixels);
            unpremultiply_rgba(un.data.data(), pixels);
            EXPECT_TRUE(same_bits(pre, want_pre));
            EXPECT_TRUE(same_bits(un, want_un));
        }
    }
}
