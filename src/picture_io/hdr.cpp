// Radiance RGBE pictures. Every loop here advances through the bytes or stops with an error:
// a run of no pixels, a run past the row or a missing byte is damage, never a wait.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "picture_io/decode_detail.h"
#include "picture_io/own_readers.h"

namespace picture_io::detail {

namespace {

struct Reader {
    Bytes b;
    std::size_t pos = 0;
    std::size_t left() const { return b.size() - pos; }

    // The next line without its end; false when no line end follows.
    bool line(std::string_view& out) {
        const auto* start = b.data() + pos;
        const auto* end = static_cast<const std::uint8_t*>(std::memchr(start, '\n', left()));
        if (!end) return false;
        std::size_t n = std::size_t(end - start);
        out = std::string_view(reinterpret_cast<const char*>(start), n);
        while (!out.empty() && (out.back() == '\r' || out.back() == ' ' || out.back() == '\t'))
            out.remove_suffix(1);
        pos += n + 1;
        return true;
    }
};

// One axis of the resolution line: "-Y", "+X" and so on, then its length.
struct Axis {
    char sign = 0, name = 0;
    std::uint32_t length = 0;
};

bool parse_axis(std::string_view& s, Axis& a) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    if (s.size() < 2 || (s[0] != '-' && s[0] != '+') || (s[1] != 'X' && s[1] != 'Y')) return false;
    a.sign = s[0];
    a.name = s[1];
    s.remove_prefix(2);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    if (s.empty() || s.front() < '0' || s.front() > '9') return false;
    std::uint64_t v = 0;
    while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
        // Anything past 32 bits fails the side check as too long.
        v = std::min<std::uint64_t>(v * 10 + std::uint64_t(s.front() - '0'), 0xffffffffu);
        s.remove_prefix(1);
    }
    a.length = std::uint32_t(v);
    return true;
}

// The fewest bytes that can hold one scanline of `n` pixels in the encoding the first scanline
// used: new-style runs cover at most 127 pixels per component in 2 bytes; an old-style repeat
// multiplies its count by 256 each time it follows another.
std::uint64_t least_scanline_bytes(std::uint32_t n, bool new_style) {
    if (new_style) return 4 + 8 * ((std::uint64_t(n) + 126) / 127);
    std::uint64_t bytes = 4, covered = 1, reach = 255;
    while (covered < n) {
        covered += reach;
        reach *= 256;
        bytes += 4;
    }
    return bytes;
}

bool uses_new_style(Bytes b, std::size_t pos, std::uint32_t n) {
    return n >= 8 && n < 0x8000 && b.size() - pos >= 4 && b[pos] == 2 && b[pos + 1] == 2 &&
           (b[pos + 2] & 0x80) == 0;
}

// One scanline of `n` RGBE pixels into `out` (4n bytes).
common::Status<ImageWriteError> read_scanline(Reader& r, std::uint32_t n, std::uint8_t* out) {
    if (uses_new_style(r.b, r.pos, n)) {
        const std::uint32_t stated = std::uint32_t(r.b[r.pos + 2]) << 8 | r.b[r.pos + 3];
        if (stated != n) return common::err(damaged("a scanline has the wrong length"));
        r.pos += 4;
        for (int c = 0; c < 4; ++c) {
            std::uint32_t i = 0;
            while (i < n) {
                if (r.left() < 1) return common::err(damaged("the file ends early"));
                const unsigned count = r.b[r.pos++];
                const bool run = count > 128;
                const std::uint32_t len = run ? count - 128 : count;
                if (len == 0) return common::err(damaged("a run of no pixels"));
                if (len > n - i) return common::err(damaged("a run is longer than the row"));
                if (r.left() < (run ? 1 : len)) return common::err(damaged("the file ends early"));
                std::uint8_t* o = out + std::size_t(i) * 4 + std::size_t(c);
                const std::uint8_t* in = r.b.data() + r.pos;
                if (run) {
                    for (std::uint32_t k = 0; k < len; ++k) o[std::size_t(k) * 4] = in[0];
                    r.pos += 1;
                } else {
                    for (std::uint32_t k = 0; k < len; ++k) o[std::size_t(k) * 4] = in[k];
                    r.pos += len;
                }
                i += len;
            }
        }
        return common::ok();
    }
    // Flat pixels, where (1, 1, 1, count) repeats the pixel before it.
    std::uint32_t i = 0;
    unsigned shift = 0;
    while (i < n) {
        if (r.left() < 4) return common::err(damaged("the file ends early"));
        const std::uint8_t* p = r.b.data() + r.pos;
        r.pos += 4;
        if (p[0] == 1 && p[1] == 1 && p[2] == 1) {
            if (i == 0) return common::err(damaged("a repeat before the first pixel"));
            if (shift > 24) return common::err(damaged("a run is longer than the row"));
            const std::uint64_t count = std::uint64_t(p[3]) << shift;
            if (count > n - i) return common::err(damaged("a run is longer than the row"));
            for (std::uint64_t k = 0; k < count; ++k, ++i)
                std::memcpy(out + std::size_t(i) * 4, out + std::size_t(i - 1) * 4, 4);
            shift += 8;
        } else {
            std::memcpy(out + std::size_t(i) * 4, p, 4);
            ++i;
            shift = 0;
        }
    }
    return common::ok();
}

// The factor of each exponent byte; 0 stands for black whatever the mantissas say.
const std::array<float, 256>& exponent_scale() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int e = 1; e < 256; ++e) t[std::size_t(e)] = std::ldexp(1.0f, e - (128 + 8));
        return t;
    }();
    return table;
}

void rgbe_to_float(const std::uint8_t* p, float* o, const std::array<float, 256>& scale) {
    const float f = scale[p[3]];
    for (int k = 0; k < 3; ++k) o[k] = float(p[k]) * f;
}

}  // namespace

DecodeResult decode_radiance_hdr(Bytes bytes, const DecodeLimits& limits, const SpentBytes& spent) {
    Reader r{bytes};
    std::string_view line;
    if (!r.line(line) || line.substr(0, 2) != "#?")
        return common::err(damaged("not a Radiance picture"));
    for (;;) {
        if (!r.line(line)) return common::err(damaged("the header does not end"));
        if (line.empty()) break;
        if (line.substr(0, 7) == "FORMAT=") {
            std::string_view format = line.substr(7);
            while (!format.empty() && format.front() == ' ') format.remove_prefix(1);
            // XYZE samples would need a conversion to some RGB this reader does not guess.
            if (format != "32-bit_rle_rgbe") return common::err(ImageWriteError::unsupported());
        }
    }
    Axis major, minor;
    if (!r.line(line) || !parse_axis(line, major) || !parse_axis(line, minor) ||
        major.name == minor.name || !line.empty())
        return common::err(damaged("the resolution line could not be read"));
    // Scanlines run along the minor axis; a major axis of X stores the picture by columns.
    const bool by_columns = major.name == 'X';
    const std::uint32_t w = by_columns ? major.length : minor.length,
                        h = by_columns ? minor.length : major.length;
    LUMARA_TRY(check_announced(limits, w, h, layout_bytes_per_pixel(Layout::rgb_f32)));

    const std::uint32_t n = minor.length, lines = major.length;
    std::vector<std::uint8_t> rgbe(std::size_t(n) * 4);
    const bool new_style = uses_new_style(bytes, r.pos, n);
    LUMARA_TRY(read_scanline(r, n, rgbe.data()));
    if (std::uint64_t(r.left()) < (lines - 1) * least_scanline_bytes(n, new_style))
        return common::err(damaged("the file ends early"));

    raster::FlatPicture pic = LUMARA_TRY(new_picture(w, h, Layout::rgb_f32, limits));
    float* out = pic.samples.f32().data();
    const auto& scale = exponent_scale();
    const bool major_forward = by_columns ? major.sign == '+' : major.sign == '-';
    const bool minor_forward = by_columns ? minor.sign == '-' : minor.sign == '+';
    SpentPrefix passed(bytes, spent);
    for (std::uint32_t s = 0; s < lines; ++s) {
        if (s > 0) LUMARA_TRY(read_scanline(r, n, rgbe.data()));
        passed.passed(r.pos);
        const std::uint32_t at = major_forward ? s : lines - 1 - s;
        if (!by_columns) {
            float* row = out + std::size_t(at) * w * 3;
            for (std::uint32_t i = 0; i < n; ++i)
                rgbe_to_float(&rgbe[std::size_t(i) * 4],
                              row + std::size_t(minor_forward ? i : n - 1 - i) * 3, scale);
        } else {
            for (std::uint32_t i = 0; i < n; ++i) {
                const std::uint32_t y = minor_forward ? i : n - 1 - i;
                rgbe_to_float(&rgbe[std::size_t(i) * 4], out + (std::size_t(y) * w + at) * 3,
                              scale);
            }
        }
    }
    passed.passed(bytes.size());
    auto s = check_announced(limits, w, h, 4);
    if (!s.ok()) return common::err(std::move(s).error());
    return finish_decoded_picture(std::move(pic), {});
}

}  // namespace picture_io::detail
