// A tiled image from a flat picture and back: the rows of an opened or pasted picture become
// tiles, and an export or a save reads a rect of tiles into one flat picture.
#include "raster/tiled_image.h"

#include "raster/picture_tiler.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>
#include <type_traits>

#include "common/pool.h"

namespace raster {

namespace {

// Where a picture's samples go in a pixel of the layout: the first `copied` colour channels as
// they are, the first extra channel from the picture's last sample (opaque when it has none),
// every other channel 0.
struct PixelMap {
    unsigned tcc = 0, target = 0, pspp = 0, copied = 0;
    bool extra = false;         // the layout has an extra channel
    bool source_alpha = false;  // the picture has one
    bool same = false;          // every sample goes where it stands
};

PixelMap pixel_map(const FlatPicture& pic, const PlaneLayout& layout) {
    PixelMap m;
    m.tcc = colour_channels(layout.mode);
    m.target = m.tcc + layout.extra_channels;
    m.pspp = pic.samples_per_pixel();
    m.copied = m.tcc;
    if (pic.mode == ColourMode::gray)
        m.copied = 1;
    else if (pic.mode == ColourMode::rgb || pic.mode == ColourMode::lab)
        m.copied = std::min(m.copied, 3u);
    m.copied = std::min(m.copied, colour_channels(pic.mode));
    m.extra = layout.extra_channels > 0;
    m.source_alpha = pic.extra_channels > 0;
    m.same = m.pspp == m.target && m.copied == m.tcc &&
             (layout.extra_channels == 0 || pic.extra_channels == 1);
    return m;
}

// Pixels [x0, x0 + n) of row y in the layout's channels into out (n x target floats); samples
// past the end of the picture's buffer read as 0. `row` is scratch of the caller's.
void segment_to_floats(const FlatPicture& pic, const PixelMap& m, std::uint32_t y, std::uint32_t x0,
                       std::uint32_t n, float* out, std::vector<float>& row) {
    const std::size_t size = pic.samples.size();
    const std::size_t row_start = std::size_t(y) * pic.width * m.pspp;
    std::fill(out, out + std::size_t(n) * m.target, 0.0f);
    if (row_start >= size) return;
    const std::size_t start = row_start + std::size_t(x0) * m.pspp;
    const std::size_t want = std::size_t(n) * m.pspp;
    if (m.same) {
        if (start < size) pic.samples.read_f32(start, out, want);
        return;
    }
    row.resize(want);
    const std::size_t got = start < size ? pic.samples.read_f32(start, row.data(), want) : 0;
    std::fill(row.begin() + std::ptrdiff_t(got), row.end(), 0.0f);
    for (std::uint32_t x = 0; x < n; ++x) {
        const float* s = row.data() + std::size_t(x) * m.pspp;
        float* d = out + std::size_t(x) * m.target;
        for (unsigned c = 0; c < m.copied; ++c) d[c] = s[c];
        if (m.extra) d[m.tcc] = m.source_alpha ? s[m.pspp - 1] : 1.0f;
    }
}

// Whether `pixels` pixels of floats read as the default 0 of a new image: by their last
// channel (the alpha) in a layout with extra channels, else by every sample.
bool floats_empty(const float* p, std::size_t pixels, unsigned spp, bool by_alpha) {
    if (!by_alpha) {
        bool ok = true;
        for (std::size_t i = 0; i < pixels * spp; ++i) ok &= std::fabs(p[i]) <= default_tolerance;
        return ok;
    }
    for (std::size_t x = 0; x < pixels; ++x)
        if (!(p[x * spp + spp - 1] <= default_tolerance)) return false;
    return true;
}

// The same for stored integers: a sample of 1 already reads above the tolerance.
template <class T>
bool integers_empty(const T* p, std::size_t pixels, unsigned spp, bool by_alpha) {
    if (!by_alpha) {
        T any = 0;
        for (std::size_t i = 0; i < pixels * spp; ++i) any |= p[i];
        return any == 0;
    }
    for (std::size_t x = 0; x < pixels; ++x)
        if (p[x * spp + spp - 1] != 0) return false;
    return true;
}

// How a row of the picture becomes a row of a tile. At the same depth a u8, u16 or f32 sample
// survives the float round trip unchanged, so those rows are copied as they stand. Where the
// layout wants an alpha the picture lacks, the tiles store the colour samples alone
// (`opaque_colour`) and their alpha reads as opaque: the picture costs no more than its samples.
enum class RowCopy : std::uint8_t { bytes, opaque_colour, floats };

RowCopy row_copy(const FlatPicture& pic, const PixelMap& m, const PlaneLayout& layout) {
    const SampleDepth d = pic.samples.depth();
    const bool complete =
        pic.samples.size() / std::max<std::size_t>(1, std::size_t(pic.width) * m.pspp) >=
        pic.height;
    if (d != layout.depth || d == SampleDepth::f16 || !complete) return RowCopy::floats;
    if (m.same) return RowCopy::bytes;
    if (m.extra && !m.source_alpha && m.pspp == m.tcc && m.copied == m.tcc && m.target == m.tcc + 1)
        return RowCopy::opaque_colour;
    return RowCopy::floats;
}

// One tile being made: rows of the picture written into its samples by one or more workers.
struct TileBuild {
    const FlatPicture& pic;
    const PixelMap& m;
    RowCopy copy;
    bool by_alpha;
    SampleDepth depth;

    // Samples a pixel of the tiles made: the colour alone where the alpha is opaque.
    unsigned stored_spp() const { return copy == RowCopy::opaque_colour ? m.pspp : m.target; }

    // Rows [r0, r1) of the tile whose top-left pixel is (x0, y0) and which holds `width`
    // pixels a row, into `out` (laid out row after row at that width, stored_spp() samples a
    // pixel); whether any of them differs from the default.
    template <class T>
    bool rows_typed(std::uint32_t x0, std::uint32_t y0, std::uint32_t width, std::uint32_t r0,
                    std::uint32_t r1, T* out) const {
        const std::size_t out_row = std::size_t(width) * stored_spp();
        const std::size_t in_row = std::size_t(pic.width) * m.pspp;
        const T* in = reinterpret_cast<const T*>(pic.samples.raw_bytes());
        bool content = false;
        for (std::uint32_t r = r0; r < r1; ++r) {
            const T* s = in + std::size_t(y0 + r) * in_row + std::size_t(x0) * m.pspp;
            T* d = out + std::size_t(r) * out_row;
            std::memcpy(d, s, out_row * sizeof(T));
            if (copy == RowCopy::opaque_colour) {
                content = true;  // opaque
                continue;
            }
            if (content) continue;
            if constexpr (std::is_same_v<T, float>)
                content = !floats_empty(d, width, m.target, by_alpha);
            else
                content = !integers_empty(d, width, m.target, by_alpha);
        }
        return content;
    }

    bool rows(std::uint32_t x0, std::uint32_t y0, std::uint32_t width, std::uint32_t r0,
              std::uint32_t r1, SampleBuffer& out) const {
        if (copy != RowCopy::floats) {
            switch (depth) {
                case SampleDepth::u8:
                    return rows_typed(x0, y0, width, r0, r1, out.u8().data());
                case SampleDepth::u16:
                    return rows_typed(x0, y0, width, r0, r1, out.u16().data());
                case SampleDepth::f32:
                    return rows_typed(x0, y0, width, r0, r1, out.f32().data());
                case SampleDepth::f16:
                    break;
            }
        }
        std::vector<float> row(std::size_t(width) * m.target), scratch;
        bool content = false;
        for (std::uint32_t r = r0; r < r1; ++r) {
            segment_to_floats(pic, m, y0 + r, x0, width, row.data(), scratch);
            content = content || !floats_empty(row.data(), width, m.target, by_alpha);
            out.write_f32_at(std::size_t(r) * row.size(), row);
        }
        return content;
    }
};

// Pages are given back in whole huge pages, so that a picture kept in huge pages is not split
// into small ones.
constexpr std::uintptr_t give_back_unit = std::uintptr_t(2) << 20;

// Gives the memory of [from, to) back to the system, from the first unit boundary at or after
// `from` (`to` is one); those bytes read as zeros should anyone look. Returns where the memory
// still held now ends.
std::uintptr_t give_back(std::uintptr_t from, std::uintptr_t to) {
    const std::uintptr_t a = (from + give_back_unit - 1) & ~(give_back_unit - 1);
    if (a >= to) return to;
    ::madvise(reinterpret_cast<void*>(a), to - a, MADV_DONTNEED);
    return a;
}

}  // namespace

FloatBuffer picture_rows_to_floats(const FlatPicture& pic, std::uint32_t first_row,
                                   std::uint32_t count, const PlaneLayout& layout) {
    const PixelMap m = pixel_map(pic, layout);
    FloatBuffer out = FloatBuffer::filled(pic.width, count, m.target, 0.0f);
    std::vector<float> row;
    for (std::uint32_t r = 0; r < count; ++r)
        segment_to_floats(pic, m, first_row + r, 0, pic.width, out.pixel(0, r), row);
    return out;
}

TiledImage TiledImage::from_picture(std::shared_ptr<TilePool> pool, const FlatPicture& pic,
                                    const PlaneLayout& layout) {
    TiledImage img(std::move(pool), layout.mode, layout.depth, layout.extra_channels, 0.0f);
    for (std::uint32_t y = 0; y < pic.height; y += tile_size) {
        const std::uint32_t n = std::min<std::uint32_t>(tile_size, pic.height - y);
        img.write_buffer(0, sat_i32(y), picture_rows_to_floats(pic, y, n, layout));
    }
    return img;
}

// The tiles of one band of 256 rows at a time, each band's tiles side by side on the workers.
struct PictureTiler::Bands {
    // What a picture is, beside its samples: the tiler compares the decoded picture with the
    // one it saw, whose object has moved on by then.
    struct Shape {
        std::uint32_t width, height;
        ColourMode mode;
        std::uint32_t extra;
        SampleDepth depth, layout_depth;
        ColourMode layout_mode;
        std::uint32_t layout_extra;
        friend bool operator==(const Shape&, const Shape&) = default;
        static Shape of(const FlatPicture& p, const PlaneLayout& l) {
            return {p.width,           p.height, p.mode, p.extra_channels,
                    p.samples.depth(), l.depth,  l.mode, l.extra_channels};
        }
    };
    const FlatPicture& pic;
    Shape shape;
    PlaneLayout layout;
    PixelMap m;
    TileBuild build;
    std::shared_ptr<TilePool> pool;
    unsigned spp;
    std::uint32_t cols, bands, runs;
    std::size_t row_bytes;
    std::vector<SampleBuffer> samples;
    std::vector<TileRef> made;
    std::vector<char> content;

    Bands(const FlatPicture& p, const PlaneLayout& l, std::shared_ptr<TilePool> tile_pool)
        : pic(p),
          shape(Shape::of(p, l)),
          layout(l),
          m(pixel_map(p, l)),
          build{pic, m, row_copy(p, m, l), l.extra_channels > 0, l.depth},
          pool(std::move(tile_pool)),
          spp(m.target),
          cols((p.width + tile_size - 1) / tile_size),
          bands((p.height + tile_size - 1) / tile_size),
          runs(1),
          row_bytes(std::size_t(p.width) * m.pspp * bytes_per_sample(p.samples.depth())) {
        // A narrow picture has few tiles a band: its tiles are cut into runs of rows as well,
        // so that every worker has work.
        const std::size_t want = 4 * common::worker_count();
        runs = std::uint32_t(std::clamp<std::size_t>((want + cols - 1) / cols, 1, 16));
        samples.resize(cols);
        made.resize(cols);
        content.resize(std::size_t(cols) * runs);
    }
    Bands(const Bands&) = delete;
    Bands& operator=(const Bands&) = delete;

    // Rows [0, y) of the picture's buffer: where its memory ends.
    std::uintptr_t end_of_rows(std::uint32_t y) const {
        return reinterpret_cast<std::uintptr_t>(pic.samples.raw_bytes()) +
               std::min(pic.samples.byte_size(), row_bytes * y);
    }

    // Appends the stored tiles of `band` to `out`.
    void make(std::uint32_t band, std::vector<std::pair<TileKey, TileRef>>& out) {
        const std::uint32_t y0 = band * tile_size;
        make_from(build, y0, band, std::min<std::uint32_t>(tile_size, pic.height - y0), out);
    }

    // The same from a buffer of that band's rows alone, of the picture's width and shape.
    void make_of_band(const FlatPicture& rows, std::uint32_t band,
                      std::vector<std::pair<TileKey, TileRef>>& out) {
        const TileBuild of_band{rows, m, row_copy(rows, m, layout), build.by_alpha, build.depth};
        make_from(of_band, 0, band, std::min<std::uint32_t>(tile_size, rows.height), out);
    }

    // The tiles of `band`, h rows high, from the rows of `from` starting at `y0`.
    void make_from(const TileBuild& from, std::uint32_t y0, std::uint32_t band, std::uint32_t h,
                   std::vector<std::pair<TileKey, TileRef>>& out) {
        const auto width_of = [&](std::uint32_t c) {
            return std::min<std::uint32_t>(tile_size, pic.width - c * tile_size);
        };
        const auto whole = [&](std::uint32_t c) {
            return width_of(c) == tile_size && h == tile_size;
        };
        const unsigned stored = from.stored_spp();
        const auto start = [&](std::uint32_t c) {
            samples[c] = SampleBuffer(layout.depth, std::size_t(width_of(c)) * h * stored);
        };
        const auto fill = [&](std::size_t task) {
            const std::uint32_t c = std::uint32_t(task / runs), run = std::uint32_t(task % runs);
            const std::uint32_t step = (h + runs - 1) / runs;
            const std::uint32_t r0 = std::min(h, run * step), r1 = std::min(h, r0 + step);
            content[task] =
                r0 < r1 && from.rows(c * tile_size, y0, width_of(c), r0, r1, samples[c]);
        };
        const auto finish = [&](std::uint32_t c) {
            bool any = false;
            for (std::uint32_t r = 0; r < runs; ++r)
                any = any || content[std::size_t(c) * runs + r];
            SampleBuffer sb = std::move(samples[c]);
            samples[c] = SampleBuffer();
            if (!any) {
                made[c] = nullptr;
            } else if (whole(c) && stored == spp) {
                made[c] = Tile::make(pool, std::move(sb));
            } else {
                Tile::Part p;
                p.width = width_of(c);
                p.height = h;
                p.side = std::uint32_t(tile_size);
                p.spp = spp;
                p.fill = 0.0f;
                p.stored_spp = stored;
                made[c] = Tile::make_part(pool, std::move(sb), p);
            }
        };
        if (runs == 1) {
            common::parallel_for(cols, [&](std::size_t c) {
                start(std::uint32_t(c));
                fill(c);
                finish(std::uint32_t(c));
            });
        } else {
            common::parallel_for(cols, [&](std::size_t c) { start(std::uint32_t(c)); });
            common::parallel_for(std::size_t(cols) * runs, fill);
            common::parallel_for(cols, [&](std::size_t c) { finish(std::uint32_t(c)); });
        }
        for (std::uint32_t c = 0; c < cols; ++c)
            if (made[c])
                out.emplace_back(TileKey{std::int32_t(c), std::int32_t(band)}, std::move(made[c]));
    }
};

TiledImage TiledImage::from_samples(std::shared_ptr<TilePool> pool, FlatPicture&& pic,
                                    const PlaneLayout& layout) {
    TiledImage img(std::move(pool), layout.mode, layout.depth, layout.extra_channels, 0.0f);
    if (pic.height == 0 || pic.width == 0) {
        pic.samples.truncate_and_shrink(0);
        return img;
    }
    PictureTiler::Bands b(pic, layout, img.pool());
    // Only memory wholly inside the samples goes: the unit holding their end may hold more.
    std::uintptr_t kept_end = b.end_of_rows(pic.height) & ~(give_back_unit - 1);
    TileMap& map = img.tiles_mut();
    map.reserve(std::size_t(b.cols) * b.bands);
    std::vector<std::pair<TileKey, TileRef>> made;
    // Bands go bottom first; the band's rows are given back as soon as its tiles are made, so
    // the picture and its tiles are never both held whole.
    for (std::uint32_t band = b.bands; band-- > 0;) {
        made.clear();
        b.make(band, made);
        for (auto& [key, tile] : made) map.emplace(key, std::move(tile));
        kept_end = give_back(b.end_of_rows(band * tile_size), kept_end);
    }
    pic.samples.truncate_and_shrink(0);
    if (img.pool() && map.size() > 1) img.pool()->evict_tiles_to_scratch();
    return img;
}

// ---- tiles while the picture is decoded ----

PictureTiler::PictureTiler(std::shared_ptr<TilePool> pool) : pool_(std::move(pool)) {}

PictureTiler::~PictureTiler() {
    stop(false);
}

void PictureTiler::rows_ready(const FlatPicture& pic, std::uint32_t rows) {
    {
        std::lock_guard g(lock_);
        if (stopping_ || dropped_) return;
        if (banded_) {
            dropped_ = true;
            return;
        }
        if (!bands_) {
            // The layout of the picture's one-layer document; a picture whose rows need the
            // float road, or that holds no pixel, is tiled at the end.
            const PlaneLayout layout{1, pic.mode, pic.samples.depth()};
            if (pic.width == 0 || pic.height == 0 || !pic.samples.raw_bytes()) {
                dropped_ = true;
                return;
            }
            auto b = std::make_unique<Bands>(pic, layout, pool_);
            if (b->build.copy == RowCopy::floats) {
                dropped_ = true;
                return;
            }
            bands_ = std::move(b);
            buffer_ = pic.samples.raw_bytes();
            try {
                thread_ = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                bands_.reset();
                dropped_ = true;
                return;
            }
        }
        ready_rows_ = std::max(ready_rows_, std::min(rows, pic.height));
    }
    wake_.notify_one();
}

void PictureTiler::run() {
    // Memory from the first whole unit of the buffer on is given back behind the bands.
    std::uintptr_t kept_from =
        (bands_->end_of_rows(0) + give_back_unit - 1) & ~(give_back_unit - 1);
    std::vector<std::pair<TileKey, TileRef>> made;
    for (;;) {
        std::uint32_t band;
        {
            std::unique_lock g(lock_);
            const auto band_ready = [&] {
                return next_band_ < bands_->bands &&
                       ready_rows_ >= std::min(bands_->pic.height, (next_band_ + 1) * tile_size);
            };
            wake_.wait(g, [&] { return dropped_ || stopping_ || band_ready(); });
            if (dropped_ || !band_ready()) return;
            band = next_band_;
        }
        made.clear();
        bands_->make(band, made);
        const std::uintptr_t to =
            bands_->end_of_rows((band + 1) * tile_size) & ~(give_back_unit - 1);
        if (to > kept_from) {
            ::madvise(reinterpret_cast<void*>(kept_from), to - kept_from, MADV_DONTNEED);
            kept_from = to;
        }
        std::lock_guard g(lock_);
        for (auto& t : made) made_.push_back(std::move(t));
        ++next_band_;
    }
}

void PictureTiler::stop(bool complete) {
    {
        std::lock_guard g(lock_);
        if (stopped_) return;
        stopping_ = true;
        if (!complete) dropped_ = true;
    }
    wake_.notify_one();
    room_.notify_one();
    if (thread_.joinable()) thread_.join();
    std::lock_guard g(lock_);
    stopped_ = true;
}

namespace {

// A handed band waits for the workers while the next one is filled; one more and the decoder
// waits, so a decoder faster than the tiling holds three bands at most.
constexpr std::size_t bands_waiting = 1;
constexpr std::uint32_t band_rows = tile_size;
constexpr std::size_t spare_bands = 2;

}  // namespace

FlatPicture PictureTiler::band_ready(FlatPicture&& band, std::uint32_t first_row) {
    std::unique_lock g(lock_);
    if (stopping_ || dropped_) return {};
    const auto drop = [&] {
        dropped_ = true;
        wake_.notify_one();
        return FlatPicture{};
    };
    if (!banded_) {
        if (bands_ || first_row != 0 || band.width == 0 || band.height == 0) return drop();
        band_shape_.width = band.width;
        band_shape_.height = 0;
        band_shape_.mode = band.mode;
        band_shape_.extra_channels = band.extra_channels;
        band_shape_.samples = SampleBuffer(band.samples.depth(), 0);
        const PlaneLayout layout{1, band.mode, band.samples.depth()};
        bands_ = std::make_unique<Bands>(band_shape_, layout, pool_);
        banded_ = true;
        try {
            thread_ = std::thread([this] { run_bands(); });
        } catch (const std::system_error&) {
            return drop();
        }
    }
    // Bands come whole, in order, in the picture's one shape; anything else is not this
    // picture's next band, and the tiling stops.
    const bool fits =
        first_row == handed_rows_ && handed_rows_ % band_rows == 0 && band.height > 0 &&
        band.height <= band_rows && band.width == band_shape_.width &&
        band.mode == band_shape_.mode && band.extra_channels == band_shape_.extra_channels &&
        band.samples.depth() == band_shape_.samples.depth() &&
        band.samples.size() == std::size_t(band.width) * band.height * band.samples_per_pixel();
    if (!fits) return drop();
    handed_rows_ += band.height;
    queued_.emplace_back(first_row, std::move(band));
    wake_.notify_one();
    room_.wait(g, [&] { return dropped_ || queued_.size() <= bands_waiting; });
    FlatPicture spare;
    if (!spare_.empty()) {
        spare = std::move(spare_.back());
        spare_.pop_back();
    }
    return spare;
}

void PictureTiler::run_bands() {
    std::vector<std::pair<TileKey, TileRef>> made;
    for (;;) {
        std::pair<std::uint32_t, FlatPicture> job;
        {
            std::unique_lock g(lock_);
            wake_.wait(g, [&] { return dropped_ || stopping_ || !queued_.empty(); });
            if (dropped_ || queued_.empty()) return;
            job = std::move(queued_.front());
            queued_.pop_front();
        }
        room_.notify_one();
        made.clear();
        try {
            bands_->make_of_band(job.second, job.first / band_rows, made);
            std::lock_guard g(lock_);
            for (auto& t : made) made_.push_back(std::move(t));
            ++next_band_;
            if (spare_.size() < spare_bands) spare_.push_back(std::move(job.second));
        } catch (const std::bad_alloc&) {
            // The bands stop short; finish answers for the picture.
            std::lock_guard g(lock_);
            dropped_ = true;
            room_.notify_one();
            return;
        }
    }
}

bool PictureTiler::bands_complete(const FlatPicture& pic, const PlaneLayout& layout) const {
    Bands::Shape want = Bands::Shape::of(pic, layout);
    want.height = 0;
    return !dropped_ && pic.samples.empty() && handed_rows_ == pic.height &&
           next_band_ == (pic.height + band_rows - 1) / band_rows && bands_->shape == want;
}

std::uint32_t PictureTiler::bands_made() const {
    std::lock_guard g(lock_);
    return next_band_;
}

TiledImage PictureTiler::finish(FlatPicture&& pic, const PlaneLayout& layout) {
    stop(true);
    if (banded_) {
        // The rows are gone; only the bands can make the image.
        const bool complete = bands_complete(pic, layout);
        bands_.reset();
        queued_.clear();
        spare_.clear();
        if (!complete) {
            made_.clear();
            // Without the rows the picture cannot be made; a blank picture in its place would
            // be a failure shown as success. The bands stop short only when the system had no
            // thread or memory for them, so that is the answer.
            if (pic.samples.empty() && pic.width > 0 && pic.height > 0) throw std::bad_alloc();
            return TiledImage::from_samples(pool_, std::move(pic), layout);
        }
        TiledImage img(pool_, layout.mode, layout.depth, layout.extra_channels, 0.0f);
        TiledImage::TileMap& map = img.tiles_mut();
        map.reserve(made_.size());
        for (auto& [key, tile] : made_) map.emplace(key, std::move(tile));
        made_.clear();
        pic.samples.truncate_and_shrink(0);
        if (img.pool() && map.size() > 1) img.pool()->evict_tiles_to_scratch();
        return img;
    }
    const bool same = bands_ && !dropped_ && next_band_ > 0 && buffer_ == pic.samples.raw_bytes() &&
                      bands_->shape == Bands::Shape::of(pic, layout);
    // The band maker looks at the decoder's picture object, which has moved on since.
    const std::uint32_t done = next_band_;
    bands_.reset();
    if (!same) {
        made_.clear();
        return TiledImage::from_samples(pool_, std::move(pic), layout);
    }
    TiledImage img(pool_, layout.mode, layout.depth, layout.extra_channels, 0.0f);
    Bands b(pic, layout, img.pool());
    TiledImage::TileMap& map = img.tiles_mut();
    map.reserve(std::size_t(b.cols) * b.bands);
    for (auto& [key, tile] : made_) map.emplace(key, std::move(tile));
    made_.clear();
    std::vector<std::pair<TileKey, TileRef>> rest;
    for (std::uint32_t band = done; band < b.bands; ++band) b.make(band, rest);
    for (auto& [key, tile] : rest) map.emplace(key, std::move(tile));
    pic.samples.truncate_and_shrink(0);
    if (img.pool() && map.size() > 1) img.pool()->evict_tiles_to_scratch();
    return img;
}

FlatPicture TiledImage::export_samples(const Rect& rect, std::optional<SampleDepth> depth) const {
    const unsigned spp = samples_per_pixel();
    const std::size_t w = rect.width(), h = rect.height();
    FlatPicture p;
    p.samples = SampleBuffer(depth.value_or(depth_), w * h * spp);
    p.width = std::uint32_t(w);
    p.height = std::uint32_t(h);
    p.extra_channels = extra_;
    p.mode = mode_;
    const std::vector<TileKey> keys = tiles_in_rect(rect);
    // Each chunk of tiles has its own buffer and writes rows no other tile writes.
    common::parallel_for_chunks(keys.size(), [&](std::size_t begin, std::size_t end) {
        FloatBuffer tile;
        for (std::size_t i = begin; i < end; ++i) {
            const Rect r = keys[i].rect().intersect(rect);
            if (r.empty()) continue;
            tile = FloatBuffer::filled(r.width(), r.height(), spp, default_);
            read_tiles_into_buffer(tile, *this, r);
            const std::size_t x0 = std::size_t(std::int64_t(r.x0) - rect.x0);
            const std::size_t y0 = std::size_t(std::int64_t(r.y0) - rect.y0);
            for (std::size_t y = 0; y < tile.height; ++y)
                p.samples.write_f32_at(((y0 + y) * w + x0) * spp,
                                       {tile.pixel(0, y), tile.row_stride()});
        }
    });
    return p;
}

}  // namespace raster
