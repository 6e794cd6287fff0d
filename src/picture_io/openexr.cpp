// OpenEXR through the library's RGBA interface over the bytes in memory.
#include <cstring>
#include <exception>

#include <ImfArray.h>
#include <ImfChannelList.h>
#include <ImfHeader.h>
#include <ImfVersion.h>
#include <ImfIO.h>
#include <ImfRgbaFile.h>

#include "picture_io/decode_detail.h"

namespace picture_io {

namespace {

class MemoryStream : public Imf::IStream {
  public:
    explicit MemoryStream(std::span<const std::uint8_t> b) : Imf::IStream("memory"), b_(b) {}
    bool read(char c[], int n) override {
        if (n < 0 || std::uint64_t(n) > b_.size() - pos_) throw std::runtime_error("unexpected end of the file");
        std::memcpy(c, b_.data() + pos_, std::size_t(n));
        pos_ += std::uint64_t(n);
        return pos_ < b_.size();
    }
    uint64_t tellg() override { return pos_; }
    void seekg(uint64_t pos) override {
        if (pos > b_.size()) throw std::runtime_error("seek past the end of the file");
        pos_ = pos;
    }

  private:
    std::span<const std::uint8_t> b_;
    std::uint64_t pos_ = 0;
};

// The library allocates each header attribute at the size the file states; a size that the
// bytes cannot hold is refused before it gets there.
bool header_sizes_fit(std::span<const std::uint8_t> b) {
    std::size_t at = 8;
    const auto text = [&]() -> std::size_t {
        const std::size_t start = at;
        while (at < b.size() && b[at] != 0 && at - start < 256) ++at;
        if (at >= b.size() || b[at] != 0) return std::size_t(-1);
        return at++ - start;
    };
    for (int n = 0; n < 100000; ++n) {
        const std::size_t name = text();
        if (name == std::size_t(-1)) return false;
        if (name == 0) return true;
        if (text() == std::size_t(-1) || b.size() - at < 4) return false;
        const std::uint32_t size = std::uint32_t(b[at]) | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
        at += 4;
        if (size > b.size() - at) return false;
        at += size;
    }
    return false;
}

}  // namespace

common::Result<DecodedPicture, ImageWriteError> decode_openexr(std::span<const std::uint8_t> bytes,
                                                               const DecodeLimits& limits) {
    try {
        if (!header_sizes_fit(bytes)) return common::err(ImageWriteError::damaged("the header is damaged"));
        // The header alone first: the file object reads the whole offset table.
        MemoryStream header_stream(bytes);
        char start[8];
        header_stream.read(start, 8);
        if (!Imf::isImfMagic(start)) return common::err(ImageWriteError::damaged("not an OpenEXR file"));
        int version = int(std::uint32_t(std::uint8_t(start[4])) | std::uint32_t(std::uint8_t(start[5])) << 8 |
                          std::uint32_t(std::uint8_t(start[6])) << 16 | std::uint32_t(std::uint8_t(start[7])) << 24);
        if (Imf::isMultiPart(version) || Imf::isNonImage(version))
            return common::err(ImageWriteError::unsupported());
        Imf::Header header;
        header.readFrom(header_stream, version);
        const Imath::Box2i dw = header.dataWindow();
        const std::int64_t w64 = std::int64_t(dw.max.x) - dw.min.x + 1, h64 = std::int64_t(dw.max.y) - dw.min.y + 1;
        if (w64 <= 0 || h64 <= 0) return common::err(ImageWriteError::damaged("the image has no pixels"));
        if (w64 > 0xffffffffLL || h64 > 0xffffffffLL)
            return common::err(ImageWriteError::too_large("one side is longer than allowed"));
        const auto w = std::uint32_t(w64), h = std::uint32_t(h64);
        const bool alpha = header.channels().findChannel("A") != nullptr;
        const detail::Layout layout = alpha ? detail::Layout::rgba_f32 : detail::Layout::rgb_f32;
        LUMARA_TRY(detail::check_announced(limits, w, h, detail::layout_bytes_per_pixel(layout)));
        MemoryStream stream(bytes);
        Imf::RgbaInputFile file(stream, 1);
        if (file.dataWindow() != dw) return common::err(ImageWriteError::damaged("the header changed"));
        raster::FlatPicture pic = LUMARA_TRY(detail::new_picture(w, h, layout, limits));
        std::vector<float>& out = pic.samples.f32();
        const unsigned ch = alpha ? 4 : 3;
        // One band of rows at a time keeps the half-float copy small.
        const std::uint32_t band = std::max<std::uint32_t>(1, std::uint32_t(std::min<std::uint64_t>(h, (1u << 22) / w + 1)));
        std::vector<Imf::Rgba> rows(std::size_t(w) * band);
        for (std::uint32_t y0 = 0; y0 < h; y0 += band) {
            const std::uint32_t n = std::min(band, h - y0);
            const std::int64_t origin = std::int64_t(dw.min.x) + (std::int64_t(dw.min.y) + y0) * std::int64_t(w);
            file.setFrameBuffer(rows.data() - origin, 1, w);
            file.readPixels(dw.min.y + int(y0), dw.min.y + int(y0 + n - 1));
            for (std::size_t i = 0; i < std::size_t(n) * w; ++i) {
                float* o = &out[(std::size_t(y0) * w) * ch + i * ch];
                o[0] = rows[i].r;
                o[1] = rows[i].g;
                o[2] = rows[i].b;
                if (alpha) o[3] = rows[i].a;
            }
        }
        auto s = detail::check_announced(limits, w, h, 4);
        if (!s.ok()) return common::err(std::move(s).error());
        return finish_decoded_picture(std::move(pic), {});
    } catch (const std::exception& e) {
        return common::err(picture_error_from_codec({CodecError::Kind::decoding, e.what()}));
    } catch (...) {
        return common::err(picture_error_from_codec({CodecError::Kind::decoding, "OpenEXR error"}));
    }
}

}  // namespace picture_io
