/*
 * Turns the encoded bytes of a picture into a small RGBA image and keeps track of which recent
 * files already have one. Bytes are sniffed for their kind; JPEG goes through libjpeg's reduced
 * decoding and other known kinds through the merged decoder, and both paths end in to_preview,
 * which shrinks and converts. The cache itself reads and decodes nothing: lookup marks an entry as
 * loading and tells the caller to load, and the caller hands the result back to apply with the
 * stamp lookup gave it. The cache takes no lock, so calls on one object must not overlap.
 */
#include "shell/home/previews.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <unordered_set>

#include "picture_io/decode.h"
#include "picture_io/open/open.h"
#include "picture_io/picture_kind.h"
#include "raster/half.h"

namespace shell::home {
namespace {

// One sample as 0..1 whatever its depth.
float sample_at(const raster::SampleBuffer& s, std::size_t i) {
    switch (s.depth()) {
        case raster::SampleDepth::u8:
            return s.u8()[i] / 255.0f;
        case raster::SampleDepth::u16:
            return s.u16()[i] / 65535.0f;
        // Float samples come back as stored, even outside 0..1; to_byte limits the averaged colour
        // later.
        case raster::SampleDepth::f16:
            return raster::half_to_float(s.f16()[i]);
        case raster::SampleDepth::f32:
            return s.f32()[i];
    }
    return 0;
}

std::uint8_t to_byte(float v) {
    // Written as a negated test so that NaN, which fails every comparison, ends here as 0 and
    // never reaches lround. 0.5 gives 127.5, rounded to 128.
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return std::uint8_t(std::lround(v * 255.0f));
}

// Gray and RGB pictures, with or without an alpha channel; other modes have no preview.
SharedPreview to_preview(const raster::FlatPicture& p) {
    const bool gray = p.mode == raster::ColourMode::gray;
    if (!gray && p.mode != raster::ColourMode::rgb) return nullptr;
    const unsigned colour = gray ? 1 : 3;
    const unsigned spp = p.samples_per_pixel();
    const bool alpha = p.extra_channels > 0;
    // The loops below index the samples unchecked, so a buffer shorter than the size claims is
    // refused here.
    if (p.width == 0 || p.height == 0 || p.samples.size() < std::size_t(p.width) * p.height * spp) {
        return nullptr;
    }
    // Only ever shrinks: 4000 x 3000 gets scale 0.12 and becomes 480 x 360, while 200 x 100 stays
    // as it is. The lower bound of 1 keeps a very thin picture from rounding to no rows or
    // columns.
    const double scale = std::min(1.0, double(preview_side_max) / std::max(p.width, p.height));
    const std::uint32_t w = std::max<std::uint32_t>(1, std::uint32_t(std::lround(p.width * scale)));
    const std::uint32_t h =
        std::max<std::uint32_t>(1, std::uint32_t(std::lround(p.height * scale)));
    auto out = std::make_shared<PreviewImage>();
    out->width = w;
    out->height = h;
    out->rgba.resize(std::size_t(w) * h * 4);
    // A box filter over the source pixels each target pixel covers.
    for (std::uint32_t y = 0; y < h; ++y) {
        // Neighbouring ranges meet without gap or overlap: for 1000 rows reduced to 480, row 0
        // covers 0 to 1 and row 1 covers 2 to 3. The products are 64-bit so that they cannot wrap.
        const std::uint32_t y0 = std::uint32_t(std::uint64_t(y) * p.height / h);
        const std::uint32_t y1 =
            std::max(y0 + 1, std::uint32_t(std::uint64_t(y + 1) * p.height / h));
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t x0 = std::uint32_t(std::uint64_t(x) * p.width / w);
            const std::uint32_t x1 =
                std::max(x0 + 1, std::uint32_t(std::uint64_t(x + 1) * p.width / w));
            float sum[4] = {0, 0, 0, 0};
            for (std::uint32_t sy = y0; sy < y1; ++sy) {
                for (std::uint32_t sx = x0; sx < x1; ++sx) {
                    std::size_t i = (std::size_t(sy) * p.width + sx) * spp;
                    // Colour is weighted by alpha, so that hidden colour in transparent pixels
                    // does not bleed into the edges.
                    float a = alpha ? std::clamp(sample_at(p.samples, i + colour), 0.0f, 1.0f) : 1;
                    for (unsigned c = 0; c < 3; ++c) {
                        sum[c] += sample_at(p.samples, i + (gray ? 0 : c)) * a;
                    }
                    sum[3] += a;
                }
            }
            std::uint8_t* px = &out->rgba[(std::size_t(y) * w + x) * 4];
            const float n = float(y1 - y0) * float(x1 - x0);
            // Dividing by the summed alpha makes the colour straight again; a wholly transparent
            // area becomes black instead of dividing by zero. One opaque red and one clear green
            // pixel give pure red with alpha 128.
            for (unsigned c = 0; c < 3; ++c) px[c] = to_byte(sum[3] > 0 ? sum[c] / sum[3] : 0);
            px[3] = to_byte(sum[3] / n);
        }
    }
    return out;
}

// mgr must stay the first member: jpeg_fail casts libjpeg's pointer to it back to the whole
// struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return. The jump runs no destructors, so an object
// that owns memory must not be created between setjmp and a libjpeg call that may fail.
[[noreturn]] void jpeg_fail(j_common_ptr c) {
    std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
}

// Data that libjpeg only warns about neither stops the decoding nor prints anything.
void jpeg_quiet(j_common_ptr, int) {}

// A camera's photo is far above the preview limits, so JPEG is read reduced by the decoder's
// own scaling (1/2, 1/4, 1/8): the largest reduction that keeps at least the preview's size,
// and never a picture beyond the limits.
SharedPreview decode_jpeg_reduced(std::span<const std::uint8_t> bytes) {
    const raster::DecodeLimits limits = raster::DecodeLimits::preview();
    jpeg_decompress_struct c;
    JpegError err;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.emit_message = jpeg_quiet;
    jpeg_create_decompress(&c);
    raster::FlatPicture p;  // declared before the jump point: its storage is freed on failure
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&c);
        return nullptr;
    }
    jpeg_mem_src(&c, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&c, TRUE);
    // libjpeg has no conversion from these two to RGB, so they are turned away before decoding
    // starts.
    if (c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&c);
        return nullptr;
    }
    // Set after jpeg_read_header, which fills in the defaults. Gray files are expanded too, so a
    // row has three samples per pixel.
    c.out_color_space = JCS_RGB;
    auto fits = [&](unsigned d) {
        const std::uint64_t w = (c.image_width + d - 1) / d, h = (c.image_height + d - 1) / d;
        return w <= limits.max_width && h <= limits.max_height && w * h <= limits.max_pixels;
    };
    unsigned d = 1;
    // Tests whether the next halving would still leave 480 pixels: 3000 x 2000 stops at 1/4 (750 x
    // 500), as 1/8 would give 375. A size beyond the limits is halved regardless.
    while (d < 8 &&
           (!fits(d) || std::max(c.image_width, c.image_height) / (2 * d) >= preview_side_max)) {
        d *= 2;
    }
    if (!fits(d)) {
        jpeg_destroy_decompress(&c);
        return nullptr;
    }
    c.scale_num = 1;
    c.scale_denom = d;
    jpeg_start_decompress(&c);
    p.width = c.output_width;
    p.height = c.output_height;
    p.mode = raster::ColourMode::rgb;
    p.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(p.width) * p.height * 3);
    while (c.output_scanline < c.output_height) {
        JSAMPROW row = p.samples.u8().data() + std::size_t(c.output_scanline) * p.width * 3;
        // Leaving early makes jpeg_finish_decompress raise an error for the unread rows, which
        // ends in the setjmp branch.
        if (jpeg_read_scanlines(&c, &row, 1) != 1) break;
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return to_preview(p);
}

}  // namespace

SharedPreview decode_preview_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > preview_bytes_max) return nullptr;
    const picture_io::PictureKind kind =
        picture_io::sniff_picture_kind(bytes.first(std::min<std::size_t>(bytes.size(), 16)));
    if (kind == picture_io::PictureKind::unknown) return nullptr;
    if (kind == picture_io::PictureKind::jpeg) return decode_jpeg_reduced(bytes);
    auto decoded =
        picture_io::open::decode_merged_picture(bytes, kind, raster::DecodeLimits::preview());
    if (!decoded.ok()) return nullptr;
    return to_preview(decoded->picture);
}

RecentPreviewCache::Lookup RecentPreviewCache::lookup(const std::string& path,
                                                      const RecentFileState& state) {
    const std::string key = path_key(path);
    auto it = entries_.find(key);
    if (state.kind == RecentFileState::Kind::pending) {
        if (it != entries_.end() && it->second.state == State::ready)
            return {it->second.image, false, std::nullopt};
        return {};
    }
    // A file that is neither pending nor known keeps an empty stamp, which is compared like a real
    // one, so it too is loaded just once.
    std::optional<FileStamp> stamp;
    if (state.kind == RecentFileState::Kind::known) stamp = state.written;
    if (it != entries_.end() && it->second.stamp == stamp) {
        if (it->second.state == State::ready) return {it->second.image, false, std::nullopt};
        // Still loading or failed: without this return every frame would start another load.
        return {};
    }
    Entry& e = entries_[key];
    // The old picture is taken out before the entry is overwritten. A path seen for the first time
    // has none, as a new entry starts as loading.
    SharedPreview previous = e.state == State::ready ? std::move(e.image) : nullptr;
    e = Entry{stamp, State::loading, nullptr};
    return {std::move(previous), true, stamp};
}

bool RecentPreviewCache::apply(const std::string& path, const std::optional<FileStamp>& stamp,
                               SharedPreview image) {
    auto it = entries_.find(path_key(path));
    // The loading test also drops a second result for the same stamp.
    if (it == entries_.end() || it->second.stamp != stamp || it->second.state != State::loading) {
        return false;
    }
    // The state is set first, because the move below empties image.
    it->second.state = image ? State::ready : State::failed;
    it->second.image = std::move(image);
    return true;
}

void RecentPreviewCache::prune(const std::vector<std::string>& recent) {
    std::unordered_set<std::string> keep;
    for (const std::string& p : recent) keep.insert(path_key(p));
    std::erase_if(entries_, [&](const auto& kv) { return !keep.contains(kv.first); });
}

}  // namespace shell::home
