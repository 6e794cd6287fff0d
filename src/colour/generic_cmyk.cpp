/*
 * Predicts the XYZ of four ink amounts by mixing sixteen solid overprints, and goes from XYZ back
 * to inks by interpolating a Lab grid. The constructor must fill the primaries before the grid,
 * because solving a grid entry runs `forward`, which reads them. The power table serves
 * `forward_for_screen`, where `forward` calls pow. Afterwards the const methods only read these
 * tables, so threads can share the one instance from `get` without a lock.
 */
#include "colour/generic_cmyk.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <tuple>

namespace colour {
namespace {

constexpr float gamma_inv = 0.5555556f;  // primaries are stored raised to 1/1.8
// Ink spreads on paper: v becomes v + 0.52 v (1 - v), so 0.5 prints as 0.63 while 0 and 1 stay
// put.
constexpr float dot_gain = 0.52f;

// How much each ink dims X, Y and Z: cyan, magenta, yellow, black.
constexpr float ink_factor[4][3] = {
    {0.16780843f, 0.25273424f, 0.7052009f},
    {0.38361132f, 0.18185976f, 0.19166082f},
    {0.8164986f, 0.84458035f, 0.08334724f},
    {0.012104941f, 0.012104939f, 0.011360265f},
};

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

struct Lab {
    float l, a, b;
};

Lab lab_of(const Xyz& xyz) {
    float in[3] = {xyz.x, xyz.y, xyz.z}, out[3];
    xyz_to_lab(in, out);
    return {out[0], out[1], out[2]};
}

float sq_dist(const Lab& p, const Lab& q) {
    float dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
    return dl * dl + da * da + db * db;
}

}  // namespace

GenericCmykModel::GenericCmykModel() {
    for (std::size_t i = 0; i <= power_steps; ++i)
        power_[i] = std::pow(float(i) / float(power_steps), 1.8f);
    // An input of exactly 1 lands on entry 4096 and still reads the entry after it, so that read
    // needs this copy.
    power_[power_steps + 1] = power_[power_steps];
    const float white[3] = {paper_white.x, paper_white.y, paper_white.z};
    // Bit n of p says whether ink n is printed solid: p = 3 is cyan over magenta and dims X by
    // 0.168 * 0.384 = 0.064. The 0.012 floor keeps four solid inks above zero, and p = 0 gives
    // 0.988 + 0.012 = 1, the bare paper.
    for (int p = 0; p < 16; ++p)
        for (int c = 0; c < 3; ++c) {
            float t = 1;
            for (int ink = 0; ink < 4; ++ink)
                if (p & (1 << ink)) t *= ink_factor[ink][c];
            primaries_[p][c] = std::pow((0.988f * t + 0.012f) * white[c], gamma_inv);
        }

    auto lab_at = [&](const float cmy[3], float k) {
        float ink[4] = {cmy[0], cmy[1], cmy[2], k};
        return lab_of(forward(ink));
    };

    // Damped Gauss-Newton over cyan, magenta and yellow with black held fixed.
    auto solve = [&](const Lab& target, float k, std::array<float, 3> cmy) {
        Lab now = lab_at(cmy.data(), k);
        float e = sq_dist(now, target);
        float lambda = 0.01f;
        for (int step = 0; step < 24 && e >= 1e-4f; ++step) {
            float r[3] = {now.l - target.l, now.a - target.a, now.b - target.b};
            float jac[3][3];  // jac[row = Lab component][column = ink]
            for (int n = 0; n < 3; ++n) {
                // Steps inwards near full ink, because `forward` clamps: from 1.0 a step up would
                // change nothing and give a slope of zero.
                float h = cmy[n] + 0.001f > 1.0f ? -0.001f : 0.001f;
                std::array<float, 3> moved = cmy;
                moved[n] = cmy[n] + h;
                Lab m = lab_at(moved.data(), k);
                jac[0][n] = (m.l - now.l) / h;
                jac[1][n] = (m.a - now.a) / h;
                jac[2][n] = (m.b - now.b) / h;
            }
            float a[3][3], g[3];
            for (int i = 0; i < 3; ++i) {
                g[i] = jac[0][i] * r[0] + jac[1][i] * r[1] + jac[2][i] * r[2];
                for (int j = 0; j < 3; ++j)
                    a[i][j] = jac[0][i] * jac[0][j] + jac[1][i] * jac[1][j] + jac[2][i] * jac[2][j];
            }
            bool accepted = false;
            for (int trial = 0; trial < 6; ++trial) {
                float m[3][3];
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) m[i][j] = a[i][j];
                // The added 1 keeps the diagonal positive even for an ink that moves nothing,
                // where a[i][i] is 0; a larger lambda shortens the step.
                for (int i = 0; i < 3; ++i) m[i][i] = a[i][i] + lambda * (a[i][i] + 1);
                auto det3 = [](const float x[3][3]) {
                    return x[0][0] * (x[1][1] * x[2][2] - x[1][2] * x[2][1]) -
                           x[0][1] * (x[1][0] * x[2][2] - x[1][2] * x[2][0]) +
                           x[0][2] * (x[1][0] * x[2][1] - x[1][1] * x[2][0]);
                };
                float det = det3(m);
                if (std::fabs(det) < 1e-12f) return std::pair{cmy, now};
                std::array<float, 3> cand;
                // Cramer's rule: each component of the step is the determinant with its column
                // replaced by g, over det. It is subtracted because g points towards a larger
                // miss.
                for (int col = 0; col < 3; ++col) {
                    float mc[3][3];
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j) mc[i][j] = j == col ? g[i] : m[i][j];
                    cand[col] = clamp01(cmy[col] - det3(mc) / det);
                }
                Lab cl = lab_at(cand.data(), k);
                float e2 = sq_dist(cl, target);
                // A step is kept only if it lowers the miss, and the damping then relaxes. A
                // rejected one is retried from the same inks with ten times the damping; six
                // rejections in a row end the solve.
                if (e2 < e) {
                    cmy = cand;
                    now = cl;
                    e = e2;
                    lambda = std::max(0.3f * lambda, 1e-6f);
                    accepted = true;
                    break;
                }
                lambda *= 10;
            }
            if (!accepted) break;
        }
        return std::pair{cmy, now};
    };

    std::array<float, 3> warm{0.3f, 0.3f, 0.3f};
    for (int i = 0; i < 17; ++i)
        for (int j = 0; j < 17; ++j)
            for (int k = 0; k < 17; ++k) {
                Lab target{6.25f * i, 16.0f * j - 128, 16.0f * k - 128};
                float chroma = std::hypot(target.a, target.b);
                // Solves start from the inks of the previous b value, a near neighbour. At a new
                // row that entry lies at the far end of the b axis, hence the reset.
                if (k == 0) warm = {0.3f, 0.3f, 0.3f};
                // Black is proposed for dark, nearly neutral colours: L 37.5 without chroma gives
                // (40.5 / 78)^1.3, about 0.43, while L from 78 up or chroma from 60 up gives 0.
                float k0 = std::pow(std::clamp((78 - target.l) / 78, 0.0f, 1.0f), 1.3f) *
                           std::clamp(1 - chroma / 60, 0.0f, 1.0f);
                const float candidates[3] = {k0, k0 / 2, 0};
                float best_e = FLT_MAX;
                std::array<float, 4> best{};
                for (float kc : candidates) {
                    float black = kc;
                    auto [cmy, reached] = solve(target, black, warm);
                    for (int raise = 0; raise < 5; ++raise) {
                        // The colour inks are nearly spent and the result is still too light, so
                        // black has to rise; five raises take even 0 to full.
                        if (!(cmy[0] > 0.95f && cmy[1] > 0.95f && cmy[2] > 0.95f && black < 1 &&
                              reached.l > target.l + 0.5f))
                            break;
                        black = std::min(black + 0.2f, 1.0f);
                        std::tie(cmy, reached) = solve(target, black, warm);
                    }
                    float de = std::sqrt(sq_dist(reached, target));
                    // Candidates run from most black to none, and a later one must win by more
                    // than 0.05, so near ties keep the larger black.
                    if (de < best_e - 0.05f) {
                        best_e = de;
                        best = {cmy[0], cmy[1], cmy[2], black};
                    }
                    if (best_e < 0.5f) break;
                }
                // Taken before the ink limit below, so the next solve starts from the unscaled
                // solution.
                warm = {best[0], best[1], best[2]};
                float sum = best[0] + best[1] + best[2] + best[3];
                // Total ink is held to 3.2 by scaling the colour inks and leaving black alone: 1,
                // 1, 1, 0.8 sums to 3.8, f is 2.4 / 3 = 0.8, and each colour ink becomes 0.8.
                if (sum > 3.2f) {
                    float cmy_sum = best[0] + best[1] + best[2];
                    float f = cmy_sum == 0 ? 0 : std::max(3.2f - best[3], 0.0f) / cmy_sum;
                    for (int n = 0; n < 3; ++n) best[n] *= f;
                }
                grid_[289 * i + 17 * j + k] = best;
            }
}

const GenericCmykModel& GenericCmykModel::get() {
    static const GenericCmykModel model;
    return model;
}

Xyz GenericCmykModel::forward_for_screen(const float ink_in[4]) const {
    float g[4];
    for (int n = 0; n < 4; ++n) {
        const float v = clamp01(ink_in[n]);
        g[n] = v + dot_gain * v * (1 - v);
    }
    // The mix of the sixteen primaries as straight lines between them, one ink at a time
    // (primary p holds ink n when bit n is set): the same weights in a third of the work.
    const auto line = [](float a, float b, float t) { return a + t * (b - a); };
    const float white[3] = {paper_white.x, paper_white.y, paper_white.z};
    const float d50[3] = {d50_white.x, d50_white.y, d50_white.z};
    float out[3];
    for (std::size_t c = 0; c < 3; ++c) {
        const auto p = [&](std::size_t k) { return primaries_[k][c]; };
        // Neighbours here differ in bit 0, so this settles cyan and leaves eight values; magenta,
        // yellow and black then halve them in turn. The order of the pairs must follow the bit
        // order of `primaries_`.
        const float a0 = line(p(0), p(1), g[0]), a1 = line(p(2), p(3), g[0]),
                    a2 = line(p(4), p(5), g[0]), a3 = line(p(6), p(7), g[0]),
                    a4 = line(p(8), p(9), g[0]), a5 = line(p(10), p(11), g[0]),
                    a6 = line(p(12), p(13), g[0]), a7 = line(p(14), p(15), g[0]);
        const float b0 = line(a0, a1, g[1]), b1 = line(a2, a3, g[1]), b2 = line(a4, a5, g[1]),
                    b3 = line(a6, a7, g[1]);
        const float m = line(line(b0, b1, g[2]), line(b2, b3, g[2]), g[3]);
        // A NaN ink as none of the light, as `forward` ends.
        const float at = (m > 0 ? (m < 1 ? m : 1.0f) : 0.0f) * float(power_steps);
        const auto i = std::size_t(at);
        const float f = at - float(i);
        out[c] = (power_[i] + f * (power_[i + 1] - power_[i])) / white[c] * d50[c];
    }
    return {out[0], out[1], out[2]};
}

Xyz GenericCmykModel::forward(const float ink_in[4]) const {
    float g[4];
    for (int n = 0; n < 4; ++n) {
        float v = clamp01(ink_in[n]);
        g[n] = v + dot_gain * v * (1 - v);
    }
    float s[3] = {0, 0, 0};
    for (int p = 0; p < 16; ++p) {
        float w = 1;
        for (int n = 0; n < 4; ++n) w *= (p & (1 << n)) ? g[n] : 1 - g[n];
        // A NaN ink makes all sixteen weights NaN, which fail this test too, so the sums stay 0
        // and the colour comes out black.
        if (w > 0)
            for (int c = 0; c < 3; ++c) s[c] += w * primaries_[p][c];
    }
    const float white[3] = {paper_white.x, paper_white.y, paper_white.z};
    const float d50[3] = {d50_white.x, d50_white.y, d50_white.z};
    float out[3];
    for (int c = 0; c < 3; ++c) {
        float v = std::pow(std::max(s[c], 0.0f), 1.8f);
        if (std::fabs(white[c]) >= 1e-9f) v /= white[c];
        out[c] = v * d50[c];
    }
    return {out[0], out[1], out[2]};
}

void GenericCmykModel::lookup(const Xyz& xyz, float ink[4]) const {
    Lab lab = lab_of(xyz);
    float u[3] = {clamp01(lab.l / 100) * 16, clamp01((lab.a + 128) / 256) * 16,
                  clamp01((lab.b + 128) / 256) * 16};
    int idx[3];
    float frac[3];
    for (int n = 0; n < 3; ++n) {
        float f = std::floor(u[n]);
        if (!(f >= 0)) f = 0;  // a NaN colour reads the first cell
        // Stopping at cell 15 keeps the upper corner, idx + 1, inside the 17 points: L = 100 gives
        // u = 16, read as cell 15 with a fraction of 1.
        idx[n] = std::min(int(f), 15);
        frac[n] = std::clamp(u[n] - float(idx[n]), 0.0f, 1.0f);
        if (!(frac[n] == frac[n])) frac[n] = 0;
    }
    float acc[4] = {0, 0, 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        float w = 1;
        int at[3];
        for (int n = 0; n < 3; ++n) {
            // Bit 4 of the corner picks the upper side in L, bit 2 in a and bit 1 in b, matching
            // the index order of `grid_entry`.
            bool hi = corner & (4 >> n);
            w *= hi ? frac[n] : 1 - frac[n];
            at[n] = idx[n] + (hi ? 1 : 0);
        }
        if (w == 0) continue;
        const auto& e = grid_entry(at[0], at[1], at[2]);
        for (int c = 0; c < 4; ++c) acc[c] += w * e[c];
    }
    for (int c = 0; c < 4; ++c) ink[c] = clamp01(acc[c]);
}

}  // namespace colour
