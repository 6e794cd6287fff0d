#pragma once
// Separable blurs and sampling on one FloatBuffer, single-threaded; every channel (alpha too)
// is treated alike and pixel edges are replicated. Callers parallelise over tiles.
//
// The blurs run on vector lanes (AVX2 when the processor has it, else SSE2) and give the same
// bits as the scalar passes convolve_rows and box_blur_rows applied through transposes: each
// sample goes through the same operations in the same order, and the box sums are exact.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "raster/float_buffer.h"

namespace raster {

// Sample storage kept on the calling thread between the tiles of a run: a worker filtering tile
// after tile takes its buffers here instead of having fresh pages mapped and cleared for each
// (a fifth of a narrow blur's time went to the page faults). A taken vector holds `count`
// samples of no particular value: its user writes every one before reading it.
std::vector<float> take_samples(std::size_t count);
// Keeps `samples` for the thread's next take: a few buffers of the size of a tile with a narrow
// apron at most, so that an idle worker holds little. Larger ones go back to the stock the
// thread works for, if any.
void give_back_samples(std::vector<float>&& samples);

// Buffers too large to keep on an idle worker (a wide blur's block with its apron, tens of MB),
// kept for the length of one run: the run's tasks take them again instead of having fresh pages
// mapped and cleared for each block, and the stock lets them go when the run ends. It holds no
// more than the run's tasks held at once.
class SampleStock {
  public:
    SampleStock();
    ~SampleStock();
    SampleStock(const SampleStock&) = delete;
    SampleStock& operator=(const SampleStock&) = delete;
    std::vector<float> take(std::size_t count);
    void give_back(std::vector<float>&& samples);

  private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};
// While it lives, the calling thread's large takes and give-backs go to `stock`.
class SampleStockScope {
  public:
    explicit SampleStockScope(SampleStock& stock);
    ~SampleStockScope();
    SampleStockScope(const SampleStockScope&) = delete;
    SampleStockScope& operator=(const SampleStockScope&) = delete;

  private:
    SampleStock* outer_;
};

// Columns x..x+width and rows y..y+height of `src`; the rect must lie inside it (else the
// process stops).
FloatBuffer crop_buffer(const FloatBuffer& src, std::size_t x, std::size_t y, std::size_t width,
                        std::size_t height);
// Pixel (x, y) of the result is pixel (y, x) of `src`.
FloatBuffer transpose_buffer(const FloatBuffer& src);

// Every row convolved with `kernel` (centred on index K / 2); an empty kernel gives zeros.
void convolve_rows(FloatBuffer& buffer, std::span<const float> kernel);
// Every row replaced by its mean over 2r + 1 pixels. The window sums are kept in fixed point
// so a pixel's mean does not depend on where its row starts: a tile blurred with a margin
// equals the same pixels of a whole picture blurred at once, bit for bit.
void box_blur_rows(FloatBuffer& buffer, unsigned radius);
void box_blur_buffer(FloatBuffer& buffer, unsigned radius);
// Exact kernel up to sigma 8, three boxes above; sigma below 0.3 changes nothing.
void gaussian_blur_buffer(FloatBuffer& buffer, float sigma);
// Columns x..x+width and rows y..y+height of what the blur makes of `src`, bit for bit, working
// only on the pixels they depend on (a tile with its apron blurs little more than the tile).
// The rect must lie inside `src` (else the process stops).
FloatBuffer gaussian_blur_window(const FloatBuffer& src, float sigma, std::size_t x, std::size_t y,
                                 std::size_t width, std::size_t height);
// As above, the source's storage taken over as scratch once it is read (it is left empty): a
// wide blur's block holds one buffer the less.
FloatBuffer gaussian_blur_window(FloatBuffer&& src, float sigma, std::size_t x, std::size_t y,
                                 std::size_t width, std::size_t height);
FloatBuffer box_blur_window(const FloatBuffer& src, unsigned radius, std::size_t x, std::size_t y,
                            std::size_t width, std::size_t height);
// The three box radii used for a sigma above 8.
void gaussian_box_radii(float sigma, unsigned radii[3]);

// A box blur run down a band of rows from the top, a row at a time: a row pass then a column
// pass for each radius, as box_blur_window makes them for one radius and gaussian_blur_window
// for a sigma above 8 from its three. Each source row is `width` pixels of `channels`; the
// result's rows are its columns [x, x + out_width). Once row t is pushed, result row
// t - reach() comes out (the sum of the radii): rows [reach(), rows - reach()) of a band of
// `rows`, each the bits of the same row of the band blurred whole by the window functions. A
// column pass holds its last 2r + 2 rows instead of the band, so that the rows worked stay in
// the cache and a worker holds a few MB rather than tens. Sums exact only while the samples stay
// within [-1, 2]: for 8- and 16-bit planes, which never leave [0, 1].
class BoxRowStream {
  public:
    BoxRowStream(std::span<const unsigned> radii, std::size_t width, std::size_t channels,
                 std::size_t x, std::size_t out_width);
    ~BoxRowStream();
    BoxRowStream(const BoxRowStream&) = delete;
    BoxRowStream& operator=(const BoxRowStream&) = delete;
    std::size_t reach() const { return reach_; }
    // The next source row (`width` pixels); `out(t, samples)` takes each result row it makes,
    // out_width pixels, valid during the call.
    using RowOut = void (*)(void* context, std::size_t t, const float* samples);
    void push(const float* row, RowOut out, void* context);

  private:
    struct Stage;
    void feed(std::size_t k, const float* row, std::size_t t, RowOut out, void* context);
    std::vector<Stage> stages_;
    std::size_t width_, channels_, reach_ = 0, pushed_ = 0;
};

// Pixels of four samples, the alpha last, at the blurs' vector width: the colours times the
// alpha (the alpha kept), and the colours times the alpha's reciprocal again (0 where the alpha
// is not above 0). Each sample rounds as `c * a` and `c * (1 / a)` one at a time do.
void premultiply_rgba(float* samples, std::size_t pixels);
void unpremultiply_rgba(float* samples, std::size_t pixels);

// Bilinear value of every channel at (x, y) in buffer pixel units (no half-pixel offset);
// `out` holds at least the buffer's channels.
void sample_bilinear(const FloatBuffer& buffer, float x, float y, std::span<float> out);

// The vector width of the blurs, for tests that hold every width to the same bits.
enum class KernelLanes : std::uint8_t { scalar, sse2, avx2 };
KernelLanes kernel_lanes();
KernelLanes widest_kernel_lanes();
// Switches the width for the whole process (call it while no blur runs); false, and no change,
// when the processor lacks it.
bool use_kernel_lanes(KernelLanes lanes);

}  // namespace raster
