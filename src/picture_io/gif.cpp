// GIF through giflib: the first image of the file, on a black-and-white palette when the file
// carries no colour table.
#include <gif_lib.h>

#include <cstring>
#include <string>

#include "picture_io/decode_detail.h"

namespace picture_io::detail {
namespace {

DecodeResult finish(FlatPicture p, PictureMetadata m, const DecodeLimits& limits) {
    return finish_decode(std::move(p), std::move(m), limits);
}

// giflib reads the file once, front to back, copying what it reads.
struct GifMemory {
    Bytes bytes;
    // Stays at or below bytes.size(), so the subtraction in gif_read cannot wrap.
    std::size_t pos = 0;
    SpentPrefix* spent = nullptr;
};
// Hands giflib at most what is left: with 10 bytes remaining, a request for 16 copies 10 and
// returns 10, and the next returns 0. giflib treats a short count as a read error, so a truncated
// file ends in GIF_ERROR instead of a read past the buffer. A negative n counts as 0.
int gif_read(GifFileType* g, GifByteType* out, int n) {
    auto* m = static_cast<GifMemory*>(g->UserData);
    const std::size_t k =
        std::min<std::size_t>(std::size_t(std::max(n, 0)), m->bytes.size() - m->pos);
    std::memcpy(out, m->bytes.data() + m->pos, k);
    m->pos += k;
    if (m->spent) m->spent->passed(m->pos);
    return int(k);
}
// Closes g on every return from decode_gif. It must be declared after the GifMemory that
// g->UserData points to, so that it is destroyed first.
struct GifCloser {
    GifFileType* g;
    ~GifCloser() {
        int e = 0;
        if (g) DGifCloseFile(g, &e);
    }
};

}  // namespace

DecodeResult decode_gif(Bytes bytes, const DecodeLimits& limits, const SpentBytes& spent) {
    SpentPrefix passed(bytes, spent);
    GifMemory mem{bytes, 0, &passed};
    int error = 0;
    // giflib keeps &mem as UserData and passes it back through gif_read on later reads, so mem has
    // to outlive g. A failed open returns null and leaves nothing to close.
    GifFileType* g = DGifOpen(&mem, gif_read, &error);
    if (!g)
        return common::err(
            damaged(GifErrorString(error) ? GifErrorString(error) : "not a GIF file"));
    GifCloser closer{g};
    const auto gif_damaged = [&] {
        const char* t = GifErrorString(g->Error);
        return common::err(damaged(t ? t : "the GIF data is damaged"));
    };
    const std::uint32_t w = std::uint32_t(std::max(g->SWidth, 0)),
                        h = std::uint32_t(std::max(g->SHeight, 0));
    LUMARA_TRY(check_announced(limits, w, h, 4));
    // -1 matches no palette index, so no pixel is transparent until an extension names one.
    int transparent = -1;
    GifRecordType type;
    do {
        if (DGifGetRecordType(g, &type) == GIF_ERROR) return gif_damaged();
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(g, &code, &ext) == GIF_ERROR) return gif_damaged();
            // ext[0] is the length of the block behind it, so it is tested before ext[4] is read.
            // A later control block without the flag bit sets the index back to -1.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
                transparent = (ext[1] & 1) ? ext[4] : -1;
            // The remaining sub-blocks must be read up to the null that ends them, or the next
            // record type would be taken from inside the extension.
            while (ext) {
                if (DGifGetExtensionNext(g, &ext) == GIF_ERROR) return gif_damaged();
            }
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(g) == GIF_ERROR) return gif_damaged();
            const GifImageDesc& d = g->Image;
            // Without any colour table, index 0 is black and 1 white, as browsers show it.
            static const GifColorType black_white[2] = {{0, 0, 0}, {255, 255, 255}};
            static const ColorMapObject fallback{2, 1, false,
                                                 const_cast<GifColorType*>(black_white)};
            const ColorMapObject* map = d.ColorMap     ? d.ColorMap
                                        : g->SColorMap ? g->SColorMap
                                                       : &fallback;
            // The frame is decoded line by line even where it lies off the canvas, so its own
            // size answers to the limits as well.
            if (d.Width <= 0 || d.Height <= 0)
                return common::err(ImageWriteError::damaged("the image has no pixels"));
            LUMARA_TRY(check_announced(limits, std::uint32_t(d.Width), std::uint32_t(d.Height), 1));
            FlatPicture pic = LUMARA_TRY(new_picture(w, h, Layout::rgba8, limits));
            auto* base = const_cast<std::uint8_t*>(pic.samples.raw_bytes());
            std::vector<GifPixelType> line(std::size_t(d.Width));
            std::vector<int> order(std::size_t(d.Height));
            // Maps the i-th line in the stream to its row in the frame. An interlaced height of 10
            // gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
            if (d.Interlace) {
                std::size_t k = 0;
                for (int pass = 0; pass < 4; ++pass) {
                    static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
                    for (int y = start[pass]; y < d.Height; y += step[pass]) order[k++] = y;
                }
            } else {
                for (int y = 0; y < d.Height; ++y) order[std::size_t(y)] = y;
            }
            for (int i = 0; i < d.Height; ++i) {
                // Read before the canvas test, because lines come in stream order and skipping one
                // here would shift the rows after it.
                if (DGifGetLine(g, line.data(), d.Width) == GIF_ERROR) return gif_damaged();
                const std::int64_t y = std::int64_t(d.Top) + order[std::size_t(i)];
                if (y < 0 || y >= std::int64_t(h)) continue;
                for (int x = 0; x < d.Width; ++x) {
                    const std::int64_t cx = std::int64_t(d.Left) + x;
                    if (cx < 0 || cx >= std::int64_t(w)) continue;
                    const int idx = line[std::size_t(x)];
                    // Transparent pixels and indices beyond the colour table keep what new_picture
                    // put there.
                    if (idx == transparent || idx >= map->ColorCount) continue;
                    std::uint8_t* o = base + (std::size_t(y) * w + std::size_t(cx)) * 4;
                    o[0] = map->Colors[idx].Red;
                    o[1] = map->Colors[idx].Green;
                    o[2] = map->Colors[idx].Blue;
                    o[3] = 255;
                }
            }
            // The frames after the first are never read.
            passed.passed(bytes.size());
            return finish(std::move(pic), {}, limits);
        }
    } while (type != TERMINATE_RECORD_TYPE);
    return common::err(damaged("the GIF holds no image"));
}

}  // namespace picture_io::detail
