#pragma once
// Shared pieces of the picture tests: a scratch folder, the outside tools, pixel comparison.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "picture_io/decode.h"

namespace raster {
inline void PrintTo(const ImageWriteError& e, std::ostream* os) {
    *os << '"' << e.message() << '"';
}
}  // namespace raster

namespace pio_test {

namespace fs = std::filesystem;

// A folder of this process's own, removed when the process ends.
inline fs::path scratch() {
    struct Folder {
        fs::path path;
        Folder() {
            char tmpl[] = "/tmp/lumara-pio-XXXXXX";
            if (const char* d = mkdtemp(tmpl)) path = d;
        }
        ~Folder() {
            std::error_code ec;
            if (!path.empty()) fs::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

struct Output {
    int status = -1;
    std::string out;
};

// Runs a shell command (tools only, fixed arguments built by the tests) and collects stdout.
inline Output run(const std::string& cmd) {
    Output r;
    FILE* f = popen((cmd + " 2>/dev/null").c_str(), "r");
    if (!f) return r;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) r.out.append(buf.data(), n);
    r.status = pclose(f);
    return r;
}

inline std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

inline void write_file(const fs::path& p, const std::vector<std::uint8_t>& b) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

inline std::string q(const fs::path& p) {
    return "'" + p.string() + "'";
}

// The picture as 8-bit RGBA, for comparison with ImageMagick's raw output.
inline std::vector<std::uint8_t> as_rgba8(const raster::FlatPicture& p) {
    std::vector<std::uint8_t> out;
    const unsigned c = raster::colour_channels(p.mode), step = p.samples_per_pixel();
    for (std::size_t i = 0; i < std::size_t(p.width) * p.height; ++i) {
        float px[4];
        for (unsigned k = 0; k < 3; ++k) px[k] = p.samples.get_f32(i * step + (c == 1 ? 0 : k));
        px[3] = p.extra_channels ? p.samples.get_f32(i * step + c) : 1.0f;
        for (float v : px) out.push_back(raster::float_to_u8(v));
    }
    return out;
}

// ImageMagick's own reading of a file as 8-bit RGBA (an independent decoder).
inline std::vector<std::uint8_t> magick_rgba8(const fs::path& file, const std::string& extra = "") {
    const fs::path raw = file.string() + ".rgba";
    run("convert " + q(file) + "[0] " + extra + " -depth 8 RGBA:" + q(raw));
    return read_file(raw);
}

// Largest difference of two RGBA8 pictures; the colour of a pixel both see as fully
// transparent does not count.
inline int max_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return 1000;
    int m = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        const bool hidden = a[i + 3] == 0 && b[i + 3] == 0;
        for (std::size_t k = hidden ? 3 : 0; k < 4; ++k)
            m = std::max(m, std::abs(int(a[i + k]) - int(b[i + k])));
    }
    return m;
}

inline double mean_difference(const std::vector<std::uint8_t>& a,
                              const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 1000;
    double s = 0;
    for (std::size_t i = 0; i < a.size(); ++i) s += std::abs(int(a[i]) - int(b[i]));
    return s / double(a.size());
}

inline common::Result<picture_io::DecodedPicture, raster::ImageWriteError> decode_file(
    const fs::path& p, raster::DecodeLimits limits = raster::DecodeLimits::opening()) {
    const auto bytes = read_file(p);
    auto kind = picture_io::sniff_picture_kind(bytes);
    if (p.extension() == ".tga") kind = picture_io::PictureKind::targa;
    return picture_io::decode_flat_picture(bytes, kind, limits);
}

}  // namespace pio_test
