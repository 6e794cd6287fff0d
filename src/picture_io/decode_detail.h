#pragma once
// Internal pieces shared by the decoding roads.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "picture_io/decode.h"
#include "raster/flat_picture.h"

namespace raster {
class PictureRowSink;
}

namespace picture_io::detail {

// The names every decoding road writes in.
using Bytes = std::span<const std::uint8_t>;
using DecodeResult = common::Result<DecodedPicture, ImageWriteError>;
using Block = std::optional<std::vector<std::uint8_t>>;
using raster::FlatPicture;
using raster::SampleDepth;

// The sample layouts a codec announces.
enum class Layout : std::uint8_t {
    grey8,
    grey_alpha8,
    rgb8,
    rgba8,
    grey16,
    grey_alpha16,
    rgb16,
    rgba16,
    rgb_f32,
    rgba_f32
};

unsigned layout_channels(Layout l);
raster::SampleDepth layout_depth(Layout l);
inline std::uint64_t layout_bytes_per_pixel(Layout l) {
    return layout_channels(l) * raster::bytes_per_sample(layout_depth(l));
}

// The checks of the announced size, in order, with their details.
common::Status<ImageWriteError> check_announced(const DecodeLimits& limits, std::uint32_t width,
                                                std::uint32_t height,
                                                std::uint64_t bytes_per_pixel);

// A zeroed buffer for the layout; only after check_announced passed. The whole buffer exists
// before any data is read, so decoders of outside input write into PictureRows instead.
common::Result<raster::FlatPicture, ImageWriteError> new_picture(std::uint32_t width,
                                                                 std::uint32_t height,
                                                                 Layout layout,
                                                                 const DecodeLimits& limits);

// What every decoder answers when the system has no memory for what the file holds.
ImageWriteError out_of_memory();

// The samples of one flat picture, taken from the system band by band as rows are written,
// so that memory follows the data actually decoded: a tiny file that announces a huge picture
// costs a row or two, not the announced size. Bands start at one row and double up to about
// 16 MiB, and a band is only taken when one of its rows is first asked for. Rows may be asked
// for in any order (planar files visit every row once per channel); rows never asked for read
// as zero. Once the rows asked for add up to an eighth of the picture, the file has shown it
// holds real data: the picture's final storage is reserved (address space only; its pages are
// touched as rows arrive), the bands are copied in and given back, and later rows are written
// in place, so `commit` hands the storage over without a copy of the whole picture and a real
// picture's peak stays near its decoded size.
class PictureRows {
  public:
    // Checks the size against the limits; no sample memory is taken yet.
    static common::Result<PictureRows, ImageWriteError> start(
        std::uint32_t width, std::uint32_t height, raster::ColourMode mode,
        std::uint8_t extra_channels, raster::SampleDepth depth, const DecodeLimits& limits);
    static common::Result<PictureRows, ImageWriteError> start(std::uint32_t width,
                                                              std::uint32_t height, Layout layout,
                                                              const DecodeLimits& limits);

    PictureRows() = default;
    PictureRows(PictureRows&& other) noexcept;
    PictureRows& operator=(PictureRows&& other) noexcept;
    PictureRows(const PictureRows&) = delete;
    PictureRows& operator=(const PictureRows&) = delete;
    ~PictureRows();

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    raster::SampleDepth depth() const { return depth_; }
    unsigned samples_per_pixel() const;
    std::size_t row_samples() const { return row_bytes_ / raster::bytes_per_sample(depth_); }
    std::size_t row_bytes() const { return row_bytes_; }

    // The row_bytes() bytes of row y (< height), zero until written and kept until commit;
    // null when the system has no memory for its band (the decode then fails with
    // out_of_memory()). Samples are in host order, aligned for the depth's type.
    std::uint8_t* row(std::uint32_t y);
    template <class T>
    T* row_as(std::uint32_t y) {
        return reinterpret_cast<T*>(row(y));
    }

    // For stores that are read once, top to bottom, while another is filled, and never
    // committed: they stay in bands, and release_above gives back every band that lies wholly
    // above row y (those rows must not be asked for again).
    void keep_in_bands() { banded_only_ = true; }
    void release_above(std::uint32_t y);

    // Rows go band by band to `sink` (its band_ready) instead of into one picture; only before
    // the first row is asked for. Rows are then asked for from the top, and each row asked for
    // is written whole (in a reused band buffer it holds old samples until then):
    // done_through(y) says rows [0, y) are final and hands over every whole band above y (rows
    // of it never asked for read as zero), and those rows must not be asked for again. commit()
    // hands the rest and answers the picture without samples. The bands' memory follows the rows
    // asked for, and a decoder faster than the sink holds a few bands at most.
    void feed(raster::PictureRowSink* sink) { sink_ = sink; }
    bool feeding() const { return sink_ != nullptr; }
    // False when the system had no memory for the handing over.
    bool done_through(std::uint32_t y);

    // The bytes taken from the system so far and now.
    std::uint64_t bytes_held() const { return held_; }

    // The rows as one FlatPicture (its samples exactly width x height x samples per pixel).
    // Fails with out_of_memory() when the final storage cannot be had; the rows are gone then.
    common::Result<raster::FlatPicture, ImageWriteError> commit() &&;

  private:
    struct Band {
        std::uint32_t first = 0;  // the band's first row
        std::uint32_t rows = 0;
        std::uint8_t* data = nullptr;
        std::size_t bytes = 0;  // what was taken from the system
    };
    std::size_t band_of(std::uint32_t y) const;
    void give_back(Band& b);
    bool move_into_final();
    std::uint8_t* fed_row(std::uint32_t y);
    std::uint32_t fed_band_rows(std::uint32_t first) const;
    bool add_fed_band();
    void hand_bands_above(std::uint32_t y);

    // The final storage, once the rows asked for have shown the data is there.
    raster::SampleBuffer final_;
    bool in_final_ = false;
    bool banded_only_ = false;

    std::vector<Band> bands_;
    std::uint32_t width_ = 0, height_ = 0;
    std::size_t row_bytes_ = 0;
    std::uint64_t held_ = 0;
    raster::ColourMode mode_ = raster::ColourMode::rgb;
    std::uint8_t extra_ = 0;
    raster::SampleDepth depth_ = raster::SampleDepth::u8;
    mutable std::size_t last_ = 0;  // the band of the last row asked for

    // Feeding: the bands not yet handed, from row handed_ on, and a band buffer to reuse. A
    // reused buffer whose rows are all there still holds its last band's rows: they are not
    // zeroed again as they are asked for, only those never asked for are, when it is handed.
    struct FedBand {
        raster::FlatPicture rows;
        std::bitset<256> asked;
        bool reused = false;
    };
    raster::PictureRowSink* sink_ = nullptr;
    std::uint32_t handed_ = 0;
    std::deque<FedBand> fed_;
    raster::FlatPicture spare_;
};

// One stb_image format, compiled alone so that no other format is ever guessed.
struct StbInfo {
    int width = 0, height = 0, comp = 0;
};
class SpentPrefix;
struct StbFormat {
    bool (*info)(std::span<const std::uint8_t>, StbInfo&);
    // Returns malloc'ed 8-bit samples of `comp` channels, or null with
    // `failure` set; allocations above `max_bytes` are refused inside the codec. The codec reads
    // the bytes as a stream, front to back, and `passed` (when given) is told how far it is.
    void* (*load)(std::span<const std::uint8_t>, int comp, std::uint64_t max_bytes,
                  const char*& failure, SpentPrefix* passed);
    void (*free_samples)(void*);
};
const StbFormat& stb_tga();

// The final check on a decoded picture and the metadata step, the last step of every road.
common::Result<DecodedPicture, ImageWriteError> finish_decode(raster::FlatPicture picture,
                                                              PictureMetadata metadata,
                                                              const DecodeLimits& limits);

// A metadata block copied out of a codec's buffer; none for an empty one.
std::optional<std::vector<std::uint8_t>> block_of(const void* p, std::size_t n);
// The same, without a leading "Exif\0\0", so every road keeps the bare TIFF structure.
std::optional<std::vector<std::uint8_t>> exif_block(const std::uint8_t* p, std::size_t n);
// A codec's own complaint about the file, as the damaged-file error.
ImageWriteError damaged(std::string text);
// Whether the picture's Exif asks for a turn or a mirror (orientations 2 to 8).
bool turns(const PictureMetadata& m);

common::Result<DecodedPicture, ImageWriteError> decode_png(std::span<const std::uint8_t> bytes,
                                                           const DecodeLimits& limits,
                                                           raster::PictureRowSink* rows,
                                                           const SpentBytes& spent = {});
common::Result<DecodedPicture, ImageWriteError> decode_gif(std::span<const std::uint8_t> bytes,
                                                           const DecodeLimits& limits,
                                                           const SpentBytes& spent = {});
// With `rows`, a picture read without a turn goes to it band by band (PictureRows::feed).
common::Result<DecodedPicture, ImageWriteError> decode_tiff(std::span<const std::uint8_t> bytes,
                                                            const DecodeLimits& limits,
                                                            raster::PictureRowSink* rows = nullptr,
                                                            const SpentBytes& spent = {});

// Tells a decode's `spent` of the bytes below a point the decoder will not go back behind, in
// steps of a few megabytes from the bytes' start, so that each part is told once.
class SpentPrefix {
  public:
    SpentPrefix(Bytes bytes, const SpentBytes& spent) : bytes_(bytes), spent_(spent) {}
    // The decoder reads nothing below `end` (an offset into the bytes) from now on.
    void passed(std::uint64_t end) {
        if (!spent_ || end > bytes_.size()) return;
        const std::uint64_t to = end == bytes_.size() ? end : end / step * step;
        if (to <= told_ || (to - told_ < step && to != bytes_.size())) return;
        spent_(bytes_.subspan(std::size_t(told_), std::size_t(to - told_)));
        told_ = to;
    }

  private:
    static constexpr std::uint64_t step = std::uint64_t(1) << 20;
    Bytes bytes_;
    const SpentBytes& spent_;
    std::uint64_t told_ = 0;
};

// Stops the row sink of a decode when the decode ends, whichever way; a decode that ends well
// says so first.
class StopRowsAtEnd {
  public:
    explicit StopRowsAtEnd(raster::PictureRowSink* rows) : rows_(rows) {}
    StopRowsAtEnd(const StopRowsAtEnd&) = delete;
    StopRowsAtEnd& operator=(const StopRowsAtEnd&) = delete;
    ~StopRowsAtEnd();
    void decoded(bool complete);

  private:
    raster::PictureRowSink* rows_;
};

common::Result<DecodedPicture, ImageWriteError> decode_heif(std::span<const std::uint8_t> bytes,
                                                            const DecodeLimits& limits);

}  // namespace picture_io::detail
