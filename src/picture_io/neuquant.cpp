// NeuQuant neural-net colour quantisation (A. Dekker, 1994), written for this program from the
// published description of the algorithm.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_map>

#include "picture_io/export.h"

namespace picture_io {

namespace {

// Strides in pixels for the sampling walk in learn, which prefers one that does not divide the
// picture's length.
constexpr int prime1 = 499, prime2 = 491, prime3 = 487, prime4 = 503;
constexpr int min_picture_bytes = 3 * prime4;
// Network colours carry 4 fraction bits: a channel of 255 is held as 4080.
constexpr int net_bias_shift = 4;
constexpr int cycles = 100;
constexpr int int_bias_shift = 16, int_bias = 1 << int_bias_shift;
constexpr int gamma_shift = 10;
constexpr int beta_shift = 10, beta = int_bias >> beta_shift;
constexpr int beta_gamma = int_bias << (gamma_shift - beta_shift);
constexpr int radius_bias_shift = 6, radius_bias = 1 << radius_bias_shift;
constexpr int radius_dec = 30;
constexpr int alpha_bias_shift = 10, init_alpha = 1 << alpha_bias_shift;
constexpr int rad_bias_shift = 8, rad_bias = 1 << rad_bias_shift;
constexpr int alpha_rad_bias = 1 << (alpha_bias_shift + rad_bias_shift);

// A row of neurons, one for each palette entry, pulled towards sampled pixels. For each sample
// learn asks contest for a neuron, then moves it and those beside it. radpower must match the
// current radius and alpha, so set_radpower runs after each change; its size fits the starting
// radius s >> 3, which only shrinks.
struct Net {
    int size;
    std::vector<std::array<int, 3>> n;
    std::vector<int> bias, freq, radpower;

    explicit Net(int s)
        : size(s),
          n(std::size_t(s)),
          bias(std::size_t(s)),
          freq(std::size_t(s)),
          radpower(std::size_t(s >> 3) + 1) {
        for (int i = 0; i < s; ++i) {
            // The neurons start as a grey ramp: of 256, number 128 starts at 2048, which is grey
            // 128.
            const int v = (i << (net_bias_shift + 8)) / s;
            n[std::size_t(i)] = {v, v, v};
            freq[std::size_t(i)] = int_bias / s;
        }
    }

    // Two winners are found: the nearest neuron pays for the win, the nearest after bias is
    // returned to be moved. A win takes 65536 from the bias, and 65536 >> 12 makes that neuron
    // look 16 farther away, one step of an 8-bit channel, so frequent winners give way to others.
    int contest(int r, int g, int b) {
        int bestd = 0x7fffffff, bestbiasd = bestd, bestpos = 0, bestbiaspos = 0;
        for (int i = 0; i < size; ++i) {
            auto& p = n[std::size_t(i)];
            const int dist = std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b);
            if (dist < bestd) bestd = dist, bestpos = i;
            const int biasdist = dist - (bias[std::size_t(i)] >> (int_bias_shift - net_bias_shift));
            if (biasdist < bestbiasd) bestbiasd = biasdist, bestbiaspos = i;
            const int betafreq = freq[std::size_t(i)] >> beta_shift;
            freq[std::size_t(i)] -= betafreq;
            bias[std::size_t(i)] += betafreq << gamma_shift;
        }
        freq[std::size_t(bestpos)] += beta;
        bias[std::size_t(bestpos)] -= beta_gamma;
        return bestbiaspos;
    }

    void alter_single(int alpha, int i, int r, int g, int b) {
        auto& p = n[std::size_t(i)];
        // alpha is a fraction of 1024: at 1024 the neuron jumps onto the sample, at 512 it goes
        // half way.
        p[0] -= (alpha * (p[0] - r)) / init_alpha;
        p[1] -= (alpha * (p[1] - g)) / init_alpha;
        p[2] -= (alpha * (p[2] - b)) / init_alpha;
    }

    void alter_neighbours(int rad, int i, int r, int g, int b) {
        // Both bounds are exclusive. With i = 2, rad = 4 and 256 neurons they are -1 and 6, so 3
        // to 5 and 1 to 0 are moved.
        const int lo = std::max(i - rad, -1), hi = std::min(i + rad, size);
        // m starts at 1 because distance 0 is the neuron alter_single has already moved.
        int j = i + 1, k = i - 1, m = 1;
        while (j < hi || k > lo) {
            const long long a = radpower[std::size_t(m++)];
            for (int idx : {j, k}) {
                if ((idx == j && j < hi) || (idx == k && k > lo)) {
                    auto& p = n[std::size_t(idx)];
                    p[0] -= int(a * (p[0] - r) / alpha_rad_bias);
                    p[1] -= int(a * (p[1] - g) / alpha_rad_bias);
                    p[2] -= int(a * (p[2] - b) / alpha_rad_bias);
                }
            }
            ++j;
            --k;
        }
    }

    void set_radpower(int rad, int alpha) {
        // The pull falls with the square of the distance: with rad 4 and alpha 1024, distance 2
        // gets 1024 * 192 = 196608, three quarters of alpha_rad_bias. A rad of 0 writes nothing,
        // and learn then skips the neighbours.
        for (int i = 0; i < rad; ++i)
            radpower[std::size_t(i)] =
                int(alpha * (((long long)(rad * rad - i * i) * rad_bias) / (rad * rad)));
    }

    void learn(const std::uint8_t* rgb, std::size_t pixels, int factor) {
        const int alphadec = 30 + (factor - 1) / 3;
        const std::size_t length = pixels * 3;
        const std::size_t samples = length / (3 * std::size_t(factor));
        // alpha and radius shrink after each delta samples, about 100 times in all; the minimum of
        // 1 keeps the remainder test below from dividing by zero.
        std::size_t delta = std::max<std::size_t>(1, samples / cycles);
        int alpha = init_alpha;
        int radius = (size >> 3) * radius_bias;
        int rad = radius >> radius_bias_shift;
        // A radius of 1 reaches no neighbour, so it counts as 0.
        if (rad <= 1) rad = 0;
        set_radpower(rad, alpha);
        std::size_t step;
        // A stride whose prime does not divide the length reaches every pixel before it repeats.
        // 998 pixels make 2994 bytes, a multiple of 499 but not of 491, so the step is 1473 bytes.
        // Under 1509 bytes the walk goes pixel by pixel.
        if (length < std::size_t(min_picture_bytes))
            step = 3;
        else if (length % prime1)
            step = 3 * prime1;
        else if (length % prime2)
            step = 3 * prime2;
        else if (length % prime3)
            step = 3 * prime3;
        else
            step = 3 * prime4;
        std::size_t pos = 0;
        for (std::size_t i = 0; i < samples;) {
            const int r = rgb[pos] << net_bias_shift, g = rgb[pos + 1] << net_bias_shift,
                      b = rgb[pos + 2] << net_bias_shift;
            const int j = contest(r, g, b);
            alter_single(alpha, j, r, g, b);
            if (rad) alter_neighbours(rad, j, r, g, b);
            // Step and length are both multiples of 3, so pos stays on a pixel's first byte after
            // wrapping.
            pos += step;
            while (pos >= length) pos -= length;
            ++i;
            if (i % delta == 0) {
                alpha -= alpha / alphadec;
                // With 256 colours the radius goes from 2048 to 1980, and rad from 32 to 30.
                radius -= radius / radius_dec;
                rad = radius >> radius_bias_shift;
                if (rad <= 1) rad = 0;
                set_radpower(rad, alpha);
            }
        }
    }
};

}  // namespace

// Reads three packed bytes a pixel. The palette has the clamped number of entries, so asking for 4
// colours gives 8, and the upper bound of 256 lets an index fit in a byte. Without pixels the
// palette is the untrained grey ramp.
QuantisedPicture neuquant(const std::uint8_t* rgb, std::size_t pixels, int colours, int factor) {
    colours = std::clamp(colours, 8, 256);
    factor = std::clamp(factor, 1, 30);
    QuantisedPicture out;
    out.indices.resize(pixels);
    Net net(colours);
    if (pixels) net.learn(rgb, pixels, factor);
    out.palette.resize(std::size_t(colours) * 3);
    for (int i = 0; i < colours; ++i)
        for (int c = 0; c < 3; ++c)
            out.palette[std::size_t(i) * 3 + c] =
                std::uint8_t(std::clamp(net.n[std::size_t(i)][c] >> net_bias_shift, 0, 255));
    // Nearest palette entry of every distinct colour, found once.
    const auto nearest = [&](const std::uint8_t* px) {
        // The starting distance is above the largest possible one, 765; on a tie the lower index
        // stays.
        int best = 0, bestd = 1 << 30;
        for (int i = 0; i < colours; ++i) {
            const std::uint8_t* p = &out.palette[std::size_t(i) * 3];
            const int d = std::abs(p[0] - px[0]) + std::abs(p[1] - px[1]) + std::abs(p[2] - px[2]);
            if (d < bestd) bestd = d, best = i;
        }
        return std::uint8_t(best);
    };
    if (pixels >= (1u << 20)) {
        // One slot for each 24-bit colour takes 32 MB, used only from 1048576 pixels on. The slots
        // are signed 16-bit so that -1 can mark a colour not yet looked up beside the indices 0 to
        // 255.
        std::vector<std::int16_t> table(1u << 24, -1);
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* px = rgb + i * 3;
            auto& slot = table[std::size_t(px[0]) << 16 | px[1] << 8 | px[2]];
            if (slot < 0) slot = nearest(px);
            out.indices[i] = std::uint8_t(slot);
        }
    } else {
        std::unordered_map<std::uint32_t, std::uint8_t> cache;
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* px = rgb + i * 3;
            const std::uint32_t key = std::uint32_t(px[0]) << 16 | px[1] << 8 | px[2];
            auto it = cache.find(key);
            if (it == cache.end()) it = cache.emplace(key, nearest(px)).first;
            out.indices[i] = it->second;
        }
    }
    return out;
}

}  // namespace picture_io
