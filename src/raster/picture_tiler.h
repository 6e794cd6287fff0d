#pragma once
// Tiles made while a picture is still being decoded. A decoder that fills its one buffer from the
// top tells a row sink how many rows are final; the tiler turns each finished band of 256 rows
// into tiles on the workers meanwhile and gives those rows back to the system, so that opening a
// picture costs little more than decoding it. A decoder whose rows do not sit in one buffer of the
// whole picture hands over band buffers of 256 rows instead, and gets emptied ones back to fill.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "raster/tiled_image.h"

namespace raster {

class PictureRowSink {
  public:
    virtual ~PictureRowSink() = default;
    // Rows [0, rows) of `picture` are final. The picture object and its buffer stay where they
    // are, and those rows unchanged, until stop() has returned.
    virtual void rows_ready(const FlatPicture& picture, std::uint32_t rows) = 0;
    // No more rows come. Returns once nothing reads the picture any more; `complete` says every
    // row was told (otherwise the work on the rows told is dropped).
    virtual void stop(bool complete) = 0;
    // For decoders that keep no buffer of the whole picture: rows [first_row, first_row +
    // band.height) of the picture, top band first, every band tile_size rows high but the
    // last. Answers a band buffer to fill next, its samples still holding an earlier band's rows
    // (or an empty picture). A decoder hands bands or tells rows, never both.
    virtual FlatPicture band_ready(FlatPicture&& band, std::uint32_t first_row) = 0;
};

class PictureTiler final : public PictureRowSink {
  public:
    explicit PictureTiler(std::shared_ptr<TilePool> pool);
    ~PictureTiler() override;
    PictureTiler(const PictureTiler&) = delete;
    PictureTiler& operator=(const PictureTiler&) = delete;

    void rows_ready(const FlatPicture& picture, std::uint32_t rows) override;
    void stop(bool complete) override;
    FlatPicture band_ready(FlatPicture&& band, std::uint32_t first_row) override;

    // The image of `picture` in `layout`, as TiledImage::from_samples makes it: the bands tiled
    // during the decode are used when they were made from this very buffer in this layout, the
    // rest are made now. The picture's samples are given back. When the decoder handed every
    // band of a picture of this shape over, `picture` holds no samples and the image is made of
    // those bands (in the layout of its one-layer document, {1, its mode, its depth}); bands
    // that stopped short (no memory or thread for them) and no samples throw std::bad_alloc.
    TiledImage finish(FlatPicture&& picture, const PlaneLayout& layout);

    // Bands tiled while the picture was decoded (for tests and benchmarks).
    std::uint32_t bands_made() const;

    struct Bands;  // the band maker (inside the tiler's source)

  private:
    void run();
    void run_bands();
    bool bands_complete(const FlatPicture& picture, const PlaneLayout& layout) const;

    std::shared_ptr<TilePool> pool_;
    std::unique_ptr<Bands> bands_;
    const std::uint8_t* buffer_ = nullptr;  // the picture the bands were made from
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::uint32_t ready_rows_ = 0;
    std::uint32_t next_band_ = 0;  // the first band not yet tiled
    bool stopping_ = false, dropped_ = false, stopped_ = false;
    std::vector<std::pair<TileKey, TileRef>> made_;
    // Handed bands: the picture they are part of (its samples empty), those waiting for the
    // workers and the emptied buffers kept for the decoder.
    bool banded_ = false;
    std::uint32_t handed_rows_ = 0;
    FlatPicture band_shape_;
    std::deque<std::pair<std::uint32_t, FlatPicture>> queued_;
    std::vector<FlatPicture> spare_;
    std::condition_variable room_;
    std::thread thread_;
};

}  // namespace raster
