// The file writer: header, resources, layer and mask section, merged image, lengths patched in
// place so that the channel data streams straight to the sink.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "psd/import.h"
#include "psd/writer_document.h"
#include "raster/composite.h"

namespace psd {

namespace {

WriteStatus write_merged(PsdSink& sink, const raster::TiledImage& comp, std::uint32_t w,
                         std::uint32_t h, unsigned cc, unsigned bps, bool psb,
                         PsdChannelSources& src) {
    const raster::Rect rect{0, 0, std::int32_t(w), std::int32_t(h)};
    const std::int64_t key = std::numeric_limits<std::int64_t>::max();
    std::vector<std::uint8_t> row(std::size_t(w) * bps);
    if (bps == 4) {
        static constexpr std::uint8_t raw[2] = {0, 0};
        LUMARA_TRY(sink.write(raw));
        for (unsigned c = 0; c <= cc; ++c)
            for (std::uint32_t y = 0; y < h; ++y) {
                src.read_row(key, comp, rect, y, c, row);
                LUMARA_TRY(sink.write(row));
            }
        return common::ok();
    }
    static constexpr std::uint8_t rle[2] = {0, 1};
    LUMARA_TRY(sink.write(rle));
    const std::uint64_t table_at = sink.pos();
    const unsigned entry = psb ? 4 : 2;
    {
        std::vector<std::uint8_t> zeros(std::size_t(h) * entry, 0);
        for (unsigned c = 0; c <= cc; ++c) LUMARA_TRY(sink.write(zeros));
    }
    std::vector<std::uint8_t> table, enc;
    table.reserve(std::size_t(h) * entry * (cc + 1));
    enc.reserve(psd_rle_worst_case(row.size()));
    for (unsigned c = 0; c <= cc; ++c)
        for (std::uint32_t y = 0; y < h; ++y) {
            src.read_row(key, comp, rect, y, c, row);
            enc.clear();
            encode_psd_rle_row(row, enc);
            LUMARA_TRY(sink.write(enc));
            LUMARA_TRY(psd_put_rle_row_length(table, enc.size(), psb));
        }
    return psd_patch_section_length(sink, table_at, table);
}

}  // namespace

void PsdChannelSources::read_band(const raster::TiledImage& image, const raster::Rect& rect,
                                  std::int64_t band) {
    const std::int32_t top = std::int32_t(std::max<std::int64_t>(band, rect.y0));
    const std::int32_t bottom = std::int32_t(std::min<std::int64_t>(band + 256, rect.y1));
    buf_ = raster::FloatBuffer::filled(rect.width(), std::size_t(std::max(0, bottom - top)),
                                       image.samples_per_pixel(), image.default_value());
    raster::read_tiles_into_buffer(image, raster::Rect{rect.x0, top, rect.x1, bottom}, buf_);
    band_ = band;
    band_top_ = top;
}

void PsdChannelSources::cache_plane(std::int64_t key, const raster::TiledImage& image,
                                    const raster::Rect& rect) {
    const std::size_t w = rect.width(), h = rect.height();
    const unsigned spp = image.samples_per_pixel();
    const std::size_t row_bytes = w * bps_;
    plane_.resize(row_bytes * h * spp);
    line_.resize(w);
    for (std::int64_t y = rect.y0; y < rect.y1;) {
        read_band(image, rect, y & ~std::int64_t(255));
        const std::size_t rows = buf_.height;
        for (unsigned c = 0; c < spp; ++c)
            for (std::size_t by = 0; by < rows; ++by) {
                const float* src = buf_.data.data() + by * w * spp + c;
                for (std::size_t x = 0; x < w; ++x) line_[x] = src[x * spp];
                const std::size_t r = std::size_t(band_top_ - rect.y0) + by;
                put_psd_samples(line_, bps_, plane_.data() + (c * h + r) * row_bytes);
            }
        y = band_top_ + std::int64_t(rows);
        if (rows == 0) break;
    }
    cached_ = false;  // the band buffer now holds the plane's last band only
    plane_cached_ = true;
    plane_key_ = key;
    plane_rows_ = h;
    plane_channels_ = spp;
}

void PsdChannelSources::read_row(std::int64_t key, const raster::TiledImage& image,
                                 const raster::Rect& rect, std::uint64_t row, unsigned channel,
                                 std::span<std::uint8_t> out) {
    const std::uint64_t plane_bytes = std::uint64_t(rect.width()) * rect.height() * bps_ *
                                      image.samples_per_pixel();
    if (plane_bytes <= plane_cache_limit) {
        if (!plane_cached_ || plane_key_ != key) cache_plane(key, image, rect);
        const std::size_t row_bytes = std::size_t(rect.width()) * bps_;
        if (channel < plane_channels_ && row < plane_rows_)
            std::memcpy(out.data(), plane_.data() + (channel * plane_rows_ + row) * row_bytes,
                        row_bytes);
        else
            std::fill(out.begin(), out.end(), std::uint8_t(0));
        return;
    }
    const std::int64_t y = std::int64_t(rect.y0) + std::int64_t(row);
    const std::int64_t band = y & ~std::int64_t(255);
    if (!cached_ || key_ != key || band_ != band) {
        read_band(image, rect, band);
        cached_ = true;
        key_ = key;
    }
    const std::size_t w = rect.width();
    line_.resize(w);
    const std::size_t by = std::size_t(y - band_top_);
    const unsigned spp = unsigned(buf_.channels);
    for (std::size_t x = 0; x < w; ++x)
        line_[x] = channel < spp && by < buf_.height ? buf_.pixel(x, by)[channel] : 0.0f;
    put_psd_samples(line_, bps_, out.data());
}

void put_psd_image_resource(std::vector<std::uint8_t>& out, std::uint16_t id,
                            std::span<const std::uint8_t> data) {
    out.insert(out.end(), {'8', 'B', 'I', 'M'});
    put_be(out, id, 2);
    out.insert(out.end(), {0, 0});
    put_be(out, data.size(), 4);
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2) out.push_back(0);
}

void write_psd_image_resources(std::vector<std::uint8_t>& out,
                               const raster::PictureMetadata& md,
                               const std::vector<raster::ImageResource>& kept) {
    auto fixed = [](double v) {
        double c = std::isnan(v) ? 72.0 : std::clamp(v, 1.0, 30000.0);
        return std::uint32_t(std::llround(c * 65536.0));
    };
    const double ppi = md.resolution.value_or(72.0);
    std::vector<std::uint8_t> res;
    put_be(res, fixed(ppi), 4);
    put_be(res, 1, 2);
    put_be(res, 1, 2);
    put_be(res, fixed(ppi), 4);
    put_be(res, 1, 2);
    put_be(res, 1, 2);
    put_psd_image_resource(out, 1005, res);
    if (md.icc) put_psd_image_resource(out, 1039, *md.icc);
    if (md.xmp) put_psd_image_resource(out, 1060, *md.xmp);
    if (md.iptc) put_psd_image_resource(out, 1028, *md.iptc);
    if (md.exif) put_psd_image_resource(out, 1058, *md.exif);
    for (const raster::ImageResource& r : kept) {
        if (r.id == 1005 || r.id == 1028 || r.id == 1039 || r.id == 1058 || r.id == 1060)
            continue;
        static const std::vector<std::uint8_t> none;
        put_psd_image_resource(out, r.id, r.bytes ? *r.bytes : none);
    }
}

namespace {

struct FileParts {
    const raster::Document& doc;
    const raster::TiledImage& comp;
    const PsdRecordsAndPlanes& rp;
    const raster::PictureMetadata& md;
    unsigned bps, cc;
    std::uint16_t mode_field;
};

WriteStatus write_psd_file(const FileParts& f, PsdSink& sink, bool psb) {
    const raster::Document& doc = f.doc;
    const raster::TiledImage& comp = f.comp;
    const PsdRecordsAndPlanes& rp = f.rp;
    const raster::PictureMetadata& md = f.md;
    const unsigned bps = f.bps, cc = f.cc;
    const std::uint16_t mode_field = f.mode_field;
    std::vector<std::uint8_t> head = {'8', 'B', 'P', 'S'};
    put_be(head, psb ? 2 : 1, 2);
    head.insert(head.end(), 6, 0);
    put_be(head, cc + 1, 2);
    put_be(head, doc.height, 4);
    put_be(head, doc.width, 4);
    put_be(head, bps * 8, 2);
    put_be(head, mode_field, 2);
    put_be(head, 0, 4);
    const std::size_t res_at = head.size();
    put_be(head, 0, 4);
    write_psd_image_resources(head, md, doc.kept_resources);
    const std::uint64_t res_len = head.size() - res_at - 4;
    for (unsigned k = 0; k < 4; ++k) head[res_at + k] = std::uint8_t(res_len >> (8 * (3 - k)));
    LUMARA_TRY(sink.write(head));

    PsdChannelSources src(bps);
    const PsdRecordRows rows = [&](std::size_t i, std::int16_t id, std::uint64_t r,
                                   std::span<std::uint8_t> out) {
        const std::optional<PsdPlane>& p = id == -2 ? rp.masks[i] : rp.pixels[i];
        if (!p) {
            std::fill(out.begin(), out.end(), std::uint8_t(0));
            return;
        }
        const std::int64_t key = id == -2 ? ~std::int64_t(i) : std::int64_t(i);
        src.read_row(key, p->image, p->rect, r, id == -2 ? 0 : id == -1 ? cc : unsigned(id), out);
    };
    const std::uint64_t section = LUMARA_TRY(psd_write_zeros(sink, psb));
    if (!rp.records.empty()) {
        if (bps == 1) {
            const std::uint64_t info = LUMARA_TRY(psd_write_zeros(sink, psb));
            LUMARA_TRY(write_psd_layer_section(sink, rp.records, rows, cc, bps, psb));
            LUMARA_TRY(psd_write_section_length(sink, sink.pos(), info, psb));
            LUMARA_TRY(psd_write_u32(sink, 0));
        } else {
            LUMARA_TRY(psd_write_zeros(sink, psb));
            LUMARA_TRY(psd_write_u32(sink, 0));
            LUMARA_TRY(psd_write_key(sink, "8BIM"));
            LUMARA_TRY(psd_write_key(sink, bps == 2 ? "Lr16" : "Lr32"));
            const std::uint64_t blk = LUMARA_TRY(psd_write_zeros(sink, psb));
            LUMARA_TRY(write_psd_layer_section(sink, rp.records, rows, cc, bps, psb));
            LUMARA_TRY(psd_write_section_length(sink, sink.pos(), blk, psb));
        }
    }
    LUMARA_TRY(psd_write_section_length(sink, sink.pos(), section, psb));
    LUMARA_TRY(write_merged(sink, comp, doc.width, doc.height, cc, bps, psb, src));
    return common::ok();
}

}  // namespace

WriteStatus write_psd_document(const raster::Document& doc, PsdSink& sink) {
    LUMARA_TRY(raster::list_layers_with_lost_tiles(doc));
    const bool psb = doc.width > psd_max_side || doc.height > psd_max_side;
    const unsigned bps = doc.depth == raster::SampleDepth::u8    ? 1
                         : doc.depth == raster::SampleDepth::u16 ? 2
                                                                 : 4;
    const unsigned cc = raster::colour_channels(doc.mode);
    const std::uint16_t mode_field = doc.mode == raster::ColourMode::gray  ? 1
                                     : doc.mode == raster::ColourMode::rgb ? 3
                                     : doc.mode == raster::ColourMode::cmyk ? 4
                                                                            : 9;
    const raster::TiledImage comp = raster::composite_all(doc);
    const PsdRecordsAndPlanes rp = build_psd_layer_records(doc);
    if (rp.records.size() > psd_max_records)
        return common::err(image_write_error_from_display(
            "a PSD holds at most 32767 layers and group markers"));
    raster::PictureMetadata md = doc.metadata;
    md.resolution = doc.resolution;

    const FileParts parts{doc, comp, rp, md, bps, cc, mode_field};
    if (auto w = write_psd_file(parts, sink, psb); !w) {
        // A section or layer past PSD's 4-byte lengths: the same file as PSB, under the name
        // the user chose, rather than a refusal.
        if (psb || !is_psd_size_refusal(w.error())) return w;
        LUMARA_TRY(sink.restart());
        LUMARA_TRY(write_psd_file(parts, sink, true));
    }
    LUMARA_TRY(raster::list_layers_with_lost_tiles(doc));
    // The images made for the file live in the same pool and can lose tiles too; written
    // incomplete, they would pass for a sound file.
    LUMARA_TRY(list_rendered_lost_tiles(rp));
    if (comp.has_lost_tile())
        return common::err(raster::ImageWriteError::lost_pixels({"an earlier edit"}));
    return common::ok();
}

}  // namespace psd
