// OpenEXR through the library's RGBA interface over the bytes in memory.
#include <cstring>
#include <exception>
#include <string_view>
#include <utility>

#include <ImfArray.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputPart.h>
#include <ImfMultiPartInputFile.h>
#include <ImfPartType.h>
#include <ImfRgbaFile.h>
#include <ImfVersion.h>

#include "common/byte_order.h"
#include "picture_io/decode_detail.h"

namespace picture_io {

namespace {

// Gives the library the bytes without copying them, so they must outlive the stream. pos_ never
// passes the end, which keeps the subtraction in read from wrapping.
class MemoryStream : public Imf::IStream {
  public:
    explicit MemoryStream(std::span<const std::uint8_t> b) : Imf::IStream("memory"), b_(b) {}
    bool read(char c[], int n) override {
        if (n < 0 || std::uint64_t(n) > b_.size() - pos_)
            throw std::runtime_error("unexpected end of the file");
        std::memcpy(c, b_.data() + pos_, std::size_t(n));
        pos_ += std::uint64_t(n);
        // False means that the read ended on the last byte, not that it failed; a failure is the
        // exception above.
        return pos_ < b_.size();
    }
    uint64_t tellg() override { return pos_; }
    void seekg(uint64_t pos) override {
        // The end itself is a valid position; only a read of one or more bytes from there throws.
        if (pos > b_.size()) throw std::runtime_error("seek past the end of the file");
        pos_ = pos;
    }

  private:
    std::span<const std::uint8_t> b_;
    std::uint64_t pos_ = 0;
};

// Has no bounds test: callers make sure that four bytes remain at this position.
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return common::load_le32(b.data() + at);
}

// The length of the null-terminated text at `at` (at most 255 characters), or -1.
std::size_t text_at(std::span<const std::uint8_t> b, std::size_t at) {
    // An unfinished text at the end of the bytes gives -1 too, as does a start at the very end, so
    // callers may step up to the end and ask again.
    for (std::size_t n = 0; n < 256 && at + n < b.size(); ++n)
        if (b[at + n] == 0) return n;
    return std::size_t(-1);
}

// Whether the library, reading an attribute of this type, takes exactly the value's bytes. It
// reads most types by their own layout, not by the stated size, and allocates from the lengths
// inside some of them; a value that disagrees would set it reading from the wrong place.
bool value_fits(std::string_view type, std::span<const std::uint8_t> v) {
    static constexpr std::pair<std::string_view, std::size_t> fixed[] = {{"box2i", 16},
                                                                         {"box2f", 16},
                                                                         {"chromaticities", 32},
                                                                         {"compression", 1},
                                                                         {"deepImageState", 1},
                                                                         {"double", 8},
                                                                         {"envmap", 1},
                                                                         {"float", 4},
                                                                         {"int", 4},
                                                                         {"keycode", 28},
                                                                         {"lineOrder", 1},
                                                                         {"m33f", 36},
                                                                         {"m33d", 72},
                                                                         {"m44f", 64},
                                                                         {"m44d", 128},
                                                                         {"rational", 8},
                                                                         {"tiledesc", 9},
                                                                         {"timecode", 8},
                                                                         {"v2i", 8},
                                                                         {"v2f", 8},
                                                                         {"v2d", 16},
                                                                         {"v3i", 12},
                                                                         {"v3f", 12},
                                                                         {"v3d", 24}};
    // These types have one exact size; a value longer or shorter by a byte is refused.
    for (const auto& [name, size] : fixed)
        if (type == name) return v.size() == size;
    if (type == "chlist") {
        std::size_t at = 0;
        for (;;) {
            const std::size_t name = text_at(v, at);
            if (name == std::size_t(-1)) return false;
            // An empty name ends the list and must be the value's last byte.
            if (name == 0) return at + 1 == v.size();
            // Each channel is its name, a null and 16 bytes. A list with only "Y" takes 2 + 16
            // bytes and the closing null, 19 in all.
            at += name + 1 + 16;
            if (at > v.size()) return false;
        }
    }
    if (type == "stringvector") {
        std::size_t at = 0;
        // Each string is a 4-byte length and its text, so strings of 2 and 3 characters take 13
        // bytes. The length is compared with what is left instead of being added first, so a huge
        // one cannot wrap. An empty value passes.
        while (at < v.size()) {
            if (v.size() - at < 4) return false;
            const std::uint32_t n = le32(v, at);
            at += 4;
            if (n > v.size() - at) return false;
            at += n;
        }
        return true;
    }
    if (type == "floatvector") return v.size() % 4 == 0;
    // Width and height, then 4 bytes a pixel: 2 by 3 needs 8 + 24 = 32 bytes. The product is taken
    // in 64 bits so that large sides cannot wrap round to a matching count.
    if (type == "preview")
        return v.size() >= 8 && (v.size() - 8) % 4 == 0 &&
               std::uint64_t(le32(v, 0)) * le32(v, 4) == (v.size() - 8) / 4;
    return true;  // strings and types the library does not know: read at the stated size
}

// id_manifest is kept apart from damaged because the caller reports it as an unsupported picture.
enum class HeaderCheck { fits, damaged, id_manifest };

// The library allocates each header attribute from what the file states; a header whose sizes
// the bytes cannot hold, or whose values disagree with them, is refused before it gets there.
// A multi-part file holds one header after another, ended by an empty one.
HeaderCheck check_header_sizes(std::span<const std::uint8_t> b) {
    // Magic number and version take the first 8 bytes. The magic number is tested later, by the
    // caller.
    if (b.size() < 8) return HeaderCheck::damaged;
    const bool multi_part = (le32(b, 4) & 0x1000) != 0;
    std::size_t at = 8;
    // Attributes and header ends both count towards this bound; a file that goes beyond it is
    // refused as damaged.
    for (int n = 0; n < 100000; ++n) {
        const std::size_t name = text_at(b, at);
        if (name == std::size_t(-1)) return HeaderCheck::damaged;
        // An empty name ends a header. In a multi-part file the next byte decides: a null is the
        // empty header that closes the list, anything else starts the next header's first name.
        if (name == 0) {
            if (!multi_part) return HeaderCheck::fits;
            ++at;
            if (at >= b.size()) return HeaderCheck::damaged;
            if (b[at] == 0) return HeaderCheck::fits;
            continue;
        }
        at += name + 1;
        const std::size_t type = text_at(b, at);
        if (type == std::size_t(-1)) return HeaderCheck::damaged;
        const std::string_view type_name(reinterpret_cast<const char*>(b.data() + at), type);
        at += type + 1;
        // text_at found a null inside the bytes, so at is at most their size and the subtraction
        // cannot wrap.
        if (b.size() - at < 4) return HeaderCheck::damaged;
        const std::uint32_t size = le32(b, at);
        at += 4;
        // The library reads four bytes more than an ID manifest states, so nothing after one
        // can be checked: such files (object ids of 3D renders) are not opened.
        if (type_name == "idmanifest") return HeaderCheck::id_manifest;
        // The size is tested first, since subspan must not be asked for more than is left.
        if (size > b.size() - at || !value_fits(type_name, b.subspan(at, size)))
            return HeaderCheck::damaged;
        at += size;
    }
    return HeaderCheck::damaged;
}

using DecodeResult = common::Result<DecodedPicture, ImageWriteError>;

struct Size {
    std::uint32_t w, h;
};
// The size of a data window, refused when empty or wider than a picture side may be.
common::Result<Size, ImageWriteError> window_size(const Imath::Box2i& dw) {
    // The maximum is inclusive, hence the 1: from -10 to 9 is 20 pixels. The full int range gives
    // 4294967296, which needs 64 bits here and is then refused as too large.
    const std::int64_t w = std::int64_t(dw.max.x) - dw.min.x + 1,
                       h = std::int64_t(dw.max.y) - dw.min.y + 1;
    if (w <= 0 || h <= 0) return common::err(ImageWriteError::damaged("the image has no pixels"));
    if (w > 0xffffffffLL || h > 0xffffffffLL)
        return common::err(ImageWriteError::too_large("one side is longer than allowed"));
    return Size{std::uint32_t(w), std::uint32_t(h)};
}

bool has_colour(const Imf::ChannelList& c) {
    return (c.findChannel("R") && c.findChannel("G") && c.findChannel("B")) || c.findChannel("Y");
}

// A multi-part file opens as its first image part holding colour (R, G and B, or Y) channels.
// The library reads every part's header and offset table when it opens the file, so each is
// measured against the bytes first.
DecodeResult decode_parts(std::span<const std::uint8_t> bytes, int version,
                          const DecodeLimits& limits) {
    MemoryStream header_stream(bytes);
    // The headers start behind the 8 bytes of magic number and version.
    header_stream.seekg(8);
    std::vector<Imf::Header> headers;
    // Ends at the empty header. check_header_sizes must have passed already, because readFrom
    // allocates from the sizes the file states.
    while (header_stream.tellg() < bytes.size() && bytes[header_stream.tellg()] != 0) {
        Imf::Header& h = headers.emplace_back();
        h.readFrom(header_stream, version);
        // Each chunk has an 8-byte entry in the offset table, so a file of 1000 bytes can hold 125
        // at most. A part that states no count is refused, since its table could not be measured.
        if (!h.hasChunkCount() || h.chunkCount() < 0 ||
            std::uint64_t(h.chunkCount()) * 8 > bytes.size())
            return common::err(ImageWriteError::damaged("the header is damaged"));
    }
    int chosen = -1;
    for (std::size_t i = 0; i < headers.size() && chosen < 0; ++i) {
        // A part without a type counts as an image; other types, such as deep data, are passed
        // over.
        const bool image = !headers[i].hasType() || headers[i].type() == Imf::SCANLINEIMAGE ||
                           headers[i].type() == Imf::TILEDIMAGE;
        if (image && has_colour(headers[i].channels())) chosen = int(i);
    }
    if (chosen < 0) return common::err(ImageWriteError::unsupported());
    const Imf::Header& header = headers[std::size_t(chosen)];
    const Imath::Box2i dw = header.dataWindow();
    const Size size = LUMARA_TRY(window_size(dw));
    const std::uint32_t w = size.w, h = size.h;
    const Imf::ChannelList& channels = header.channels();
    // The chosen part has R, G and B or else Y, so without R there must be a Y.
    const bool grey = !channels.findChannel("R");
    const bool alpha = channels.findChannel("A") != nullptr;
    // The slices below give every pixel its own sample, so a part with any subsampled channel is
    // refused, even if that channel would not be read.
    for (auto it = channels.begin(); it != channels.end(); ++it)
        if (it.channel().xSampling != 1 || it.channel().ySampling != 1)
            return common::err(ImageWriteError::unsupported());
    const detail::Layout layout = alpha ? detail::Layout::rgba_f32 : detail::Layout::rgb_f32;
    // Comes before the file object and the pixel buffer exist, so a picture over the limits costs
    // neither.
    LUMARA_TRY(detail::check_announced(limits, w, h, detail::layout_bytes_per_pixel(layout)));

    MemoryStream stream(bytes);
    Imf::MultiPartInputFile file(stream, 1);
    // The buffer is sized from the headers read above, so the file object must have found the same
    // number of parts and the same window, or rows could land outside it.
    if (file.parts() != int(headers.size()) || file.header(chosen).dataWindow() != dw)
        return common::err(ImageWriteError::damaged("the header changed"));
    Imf::InputPart part(file, chosen);
    raster::FlatPicture pic = LUMARA_TRY(detail::new_picture(w, h, layout, limits));
    const std::size_t ch = alpha ? 4 : 3;
    float* out = pic.samples.f32().data();
    // The library addresses a pixel by its place in the data window.
    char* origin = reinterpret_cast<char*>(out) -
                   (std::int64_t(dw.min.x) + std::int64_t(dw.min.y) * std::int64_t(w)) *
                       std::int64_t(ch * sizeof(float));
    // Steps in bytes: 16 and 1600 for a width of 100 with alpha. If the window's corner is (10,
    // 20), origin lies 10 + 20 * 100 = 2010 pixels before the buffer, which puts the corner on its
    // first float.
    const std::size_t xs = ch * sizeof(float), ys = xs * w;
    Imf::FrameBuffer fb;
    const char* names[] = {"R", "G", "B", "A"};
    for (std::size_t k = 0; k < ch; ++k) {
        const char* name = grey && k < 3 ? "Y" : names[k];
        // For grey, Y goes into the first float alone, and the loop after each band fills the next
        // two.
        if (grey && k > 0 && k < 3) continue;
        // The library converts half and integer samples to float, and fills a channel the part
        // lacks with 0.
        fb.insert(name, Imf::Slice(Imf::FLOAT, origin + k * sizeof(float), xs, ys, 1, 1, 0.0));
    }
    part.setFrameBuffer(fb);
    // Band by band, so rows are written in the order they are read.
    constexpr int band = 64;
    for (int y = dw.min.y; y <= dw.max.y; y += band) {
        const int last = int(std::min<std::int64_t>(std::int64_t(y) + band - 1, dw.max.y));
        part.readPixels(y, last);
        // Rows count from the window's top here, as out is the plain start of the buffer. Alpha,
        // in the fourth float, is left alone.
        if (grey)
            for (std::int64_t r = y - dw.min.y; r <= last - dw.min.y; ++r)
                for (std::size_t x = 0; x < w; ++x) {
                    float* o = out + (std::size_t(r) * w + x) * ch;
                    o[1] = o[2] = o[0];
                }
    }
    auto s = detail::check_announced(limits, w, h, 4);
    if (!s.ok()) return common::err(std::move(s).error());
    return finish_decoded_picture(std::move(pic), {});
}

}  // namespace

// Everything that can throw, in the library or in MemoryStream, runs inside this one try, so
// callers get an error value. The order matters: attribute sizes are checked before the library
// parses a header, and the picture's size before the file object and the pixels are allocated.
common::Result<DecodedPicture, ImageWriteError> decode_openexr(std::span<const std::uint8_t> bytes,
                                                               const DecodeLimits& limits) {
    try {
        switch (check_header_sizes(bytes)) {
            case HeaderCheck::fits:
                break;
            case HeaderCheck::id_manifest:
                return common::err(ImageWriteError::unsupported());
            case HeaderCheck::damaged:
                return common::err(ImageWriteError::damaged("the header is damaged"));
        }
        // The header alone first: the file object reads the whole offset table.
        MemoryStream header_stream(bytes);
        char start[8];
        header_stream.read(start, 8);
        if (!Imf::isImfMagic(start))
            return common::err(ImageWriteError::damaged("not an OpenEXR file"));
        // The version field also carries the flags tested next. The stream now stands at byte 8,
        // where the header starts, so readFrom below needs no seek.
        int version = int(common::load_le32(reinterpret_cast<const std::uint8_t*>(start) + 4));
        if (Imf::isMultiPart(version)) return decode_parts(bytes, version, limits);
        // The flag marks a single-part file of deep data, which has no flat pixels to read.
        if (Imf::isNonImage(version)) return common::err(ImageWriteError::unsupported());
        Imf::Header header;
        header.readFrom(header_stream, version);
        const Imath::Box2i dw = header.dataWindow();
        const Size size = LUMARA_TRY(window_size(dw));
        const std::uint32_t w = size.w, h = size.h;
        const bool alpha = header.channels().findChannel("A") != nullptr;
        const detail::Layout layout = alpha ? detail::Layout::rgba_f32 : detail::Layout::rgb_f32;
        LUMARA_TRY(detail::check_announced(limits, w, h, detail::layout_bytes_per_pixel(layout)));
        MemoryStream stream(bytes);
        // This interface delivers luminance files as RGB too, so there is no grey case here as
        // there is in decode_parts.
        Imf::RgbaInputFile file(stream, 1);
        if (file.dataWindow() != dw)
            return common::err(ImageWriteError::damaged("the header changed"));
        raster::FlatPicture pic = LUMARA_TRY(detail::new_picture(w, h, layout, limits));
        std::vector<float>& out = pic.samples.f32();
        const unsigned ch = alpha ? 4 : 3;
        // One band of rows at a time keeps the half-float copy small.
        const std::uint32_t band = std::max<std::uint32_t>(
            1, std::uint32_t(std::min<std::uint64_t>(h, (1u << 22) / w + 1)));
        // A band holds about 4 million pixels: at a width of 4000 that is 4194304 / 4000 + 1 =
        // 1049 rows. window_size has refused a width of 0, so the division is defined.
        std::vector<Imf::Rgba> rows(std::size_t(w) * band);
        for (std::uint32_t y0 = 0; y0 < h; y0 += band) {
            // The last band takes what is left: a height of 2000 is read as 1049 and 951 rows.
            const std::uint32_t n = std::min(band, h - y0);
            const std::int64_t origin =
                std::int64_t(dw.min.x) + (std::int64_t(dw.min.y) + y0) * std::int64_t(w);
            // The same rows serve every band, so the base moves with y0 to bring the band's first
            // row to the front. The steps are counted in pixels here, not in bytes as in a Slice.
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
        // No EXIF block is passed, so the pixels are not turned.
        return finish_decoded_picture(std::move(pic), {});
    } catch (const std::exception& e) {
        return common::err(picture_error_from_codec({CodecError::Kind::decoding, e.what()}));
    } catch (...) {
        // Catches what does not derive from std::exception and so has no message to pass on.
        return common::err(picture_error_from_codec({CodecError::Kind::decoding, "OpenEXR error"}));
    }
}

}  // namespace picture_io
