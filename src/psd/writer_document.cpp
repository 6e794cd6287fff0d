// The file writer: header, resources, layer and mask section, merged image, lengths patched in
// place so that the channel data streams straight to the sink.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include "common/pool.h"
#include "psd/import.h"
#include "psd/writer_document.h"
#include "raster/composite.h"

namespace psd {

namespace {

// Samples stored at the file's depth are the file's samples: a u8 or u16 value converts to float
// and back to itself, and 32-bit files hold the float's bits. They are copied without the trip.
bool stored_as_file_samples(raster::SampleDepth d, unsigned bps) {
    return (d == raster::SampleDepth::u8 && bps == 1) ||
           (d == raster::SampleDepth::u16 && bps == 2) ||
           (d == raster::SampleDepth::f32 && bps == 4);
}

// `n` samples `stride` apart at `src` (host order) as big-endian file samples.
void copy_samples(const std::uint8_t* src, std::size_t stride, std::size_t n, unsigned bps,
                  std::uint8_t* out) {
    if (bps == 1) {
        for (std::size_t x = 0; x < n; ++x) out[x] = src[x * stride];
    } else if (bps == 2) {
        for (std::size_t x = 0; x < n; ++x) {
            std::uint16_t v;
            std::memcpy(&v, src + x * stride * 2, 2);
            out[2 * x] = std::uint8_t(v >> 8);
            out[2 * x + 1] = std::uint8_t(v);
        }
    } else {
        for (std::size_t x = 0; x < n; ++x) {
            std::uint32_t v;
            std::memcpy(&v, src + x * stride * 4, 4);
            out[4 * x] = std::uint8_t(v >> 24);
            out[4 * x + 1] = std::uint8_t(v >> 16);
            out[4 * x + 2] = std::uint8_t(v >> 8);
            out[4 * x + 3] = std::uint8_t(v);
        }
    }
}

// The rows of `band` (inside `rect`) straight from the tiles, as read_tiles_into_buffer would
// give them: a missing tile reads as the default value, a short one as zeros past its end.
void read_band(const raster::TiledImage& image, const raster::Rect& rect, const raster::Rect& band,
               const unsigned* map, unsigned n, unsigned bps, std::uint8_t* const* out) {
    const unsigned spp = image.samples_per_pixel();
    const std::size_t row_bytes = std::size_t(rect.width()) * bps;
    std::uint8_t def[4];
    const float dv = image.default_value();
    put_psd_samples({&dv, 1}, bps, def);
    std::vector<float> line;
    const std::vector<raster::TileKey> keys = raster::TiledImage::tiles_in_rect(band);
    for (const raster::TileKey key : keys) {
        const raster::Rect tr = key.rect();
        const raster::Rect part = tr.intersect(band);
        if (part.empty()) continue;
        const std::size_t pw = part.width();
        const std::size_t ox = std::size_t(std::int64_t(part.x0) - rect.x0) * bps;
        const raster::TileRef tile = image.tile(key);
        // An edge tile that stores only its part is read from the part: a band of a few rows
        // must not lay out the whole square for every tile it crosses. A part without its
        // opaque alpha is read laid out.
        const bool stored_part = tile && tile->part() && !tile->part()->opaque_alpha();
        const raster::Tile::Part sp = stored_part ? *tile->part() : raster::Tile::Part{};
        const std::shared_ptr<const raster::SampleBuffer> samples = !tile ? nullptr
                                                                    : stored_part
                                                                        ? tile->load_stored()
                                                                        : tile->load();
        const bool direct =
            samples && !stored_part && stored_as_file_samples(samples->depth(), bps);
        for (std::int32_t y = part.y0; y < part.y1; ++y) {
            const std::size_t dy = std::size_t(std::int64_t(y) - band.y0);
            if (samples && stored_part) {
                line.assign(pw * spp, sp.fill);
                const std::int64_t ty = std::int64_t(y) - tr.y0;
                const std::int64_t cx0 = std::int64_t(part.x0) - tr.x0;
                const std::int64_t from = std::max<std::int64_t>(cx0, sp.x);
                const std::int64_t to =
                    std::min<std::int64_t>(cx0 + std::int64_t(pw), std::int64_t(sp.x) + sp.width);
                if (ty >= sp.y && ty < std::int64_t(sp.y) + sp.height && from < to) {
                    const std::size_t start =
                        (std::size_t(ty - sp.y) * sp.width + std::size_t(from - sp.x)) * spp;
                    const std::size_t count = std::size_t(to - from) * spp;
                    if (start + count <= samples->size())
                        samples->read_f32(start, line.data() + std::size_t(from - cx0) * spp,
                                          count);
                }
                for (unsigned k = 0; k < n; ++k) {
                    const unsigned s = map[k];
                    std::uint8_t* o = out[k] + dy * row_bytes + ox;
                    if (s >= spp)
                        std::memset(o, 0, pw * bps);
                    else
                        put_psd_samples_strided(line.data() + s, spp, pw, bps, o);
                }
                continue;
            }
            if (!samples) {
                for (unsigned k = 0; k < n; ++k) {
                    std::uint8_t* o = out[k] + dy * row_bytes + ox;
                    if (map[k] >= spp)
                        std::memset(o, 0, pw * bps);
                    else
                        for (std::size_t x = 0; x < pw; ++x) std::memcpy(o + x * bps, def, bps);
                }
                continue;
            }
            const std::size_t size = samples->size();
            const std::size_t start = std::min(
                (std::size_t(y - tr.y0) * raster::tile_size + std::size_t(part.x0 - tr.x0)) * spp,
                size);
            const std::size_t got = std::min(pw * spp, size - start);
            if (!direct) {
                line.resize(pw * spp);
                samples->read_f32(start, line.data(), got);
                std::fill(line.begin() + std::ptrdiff_t(got), line.end(), 0.0f);
            }
            for (unsigned k = 0; k < n; ++k) {
                const unsigned s = map[k];
                std::uint8_t* o = out[k] + dy * row_bytes + ox;
                if (s >= spp) {
                    std::memset(o, 0, pw * bps);
                    continue;
                }
                if (!direct) {
                    put_psd_samples_strided(line.data() + s, spp, pw, bps, o);
                    continue;
                }
                // Pixels whose sample lies past the end of a short tile read as zeros.
                const std::size_t whole = got > s ? std::min(pw, (got - s + spp - 1) / spp) : 0;
                copy_samples(samples->raw_bytes() + (start + s) * bps, spp, whole, bps, o);
                std::memset(o + whole * bps, 0, (pw - whole) * bps);
            }
        }
    }
    // Tiles read back from the scratch file count against the pool's budget until settled.
    if (keys.size() > 4 && image.pool()) image.pool()->evict_tiles_to_scratch();
}

}  // namespace

PsdPlaneSource psd_image_plane(const raster::TiledImage& image, const raster::Rect& rect,
                               std::vector<unsigned> map, unsigned bps) {
    PsdPlaneSource p;
    p.width = rect.width();
    p.height = rect.height();
    p.channels = unsigned(map.size());
    p.band_phase = std::uint64_t(rect.y0) & (raster::tile_size - 1);
    p.read = [&image, rect, map = std::move(map), bps](std::uint64_t first, std::uint64_t count,
                                                       unsigned channel, unsigned n,
                                                       std::uint8_t* const* out) {
        const std::int32_t top = std::int32_t(rect.y0 + std::int64_t(first));
        read_band(image, rect,
                  raster::Rect{rect.x0, top, rect.x1, std::int32_t(top + std::int64_t(count))},
                  map.data() + channel, n, bps, out);
    };
    return p;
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

void write_psd_image_resources(std::vector<std::uint8_t>& out, const raster::PictureMetadata& md,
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
        if (r.id == 1005 || r.id == 1028 || r.id == 1039 || r.id == 1058 || r.id == 1060) continue;
        static const std::vector<std::uint8_t> none;
        put_psd_image_resource(out, r.id, r.bytes ? *r.bytes : none);
    }
}

namespace {

struct FileParts {
    const raster::Document& doc;
    // The merged picture made whole beforehand (the former road); without it, each band is
    // composited as the merged image is written and `lost` notes a band that read a lost tile.
    const raster::TiledImage* comp;
    std::atomic<bool>& lost;
    const PsdRecordsAndPlanes& rp;
    const raster::PictureMetadata& md;
    unsigned bps, cc;
    std::uint16_t mode_field;
    const PsdEncodeBudget& budget;
};

// Rows of zeros, for a record whose plane is missing.
PsdPlaneSource zero_plane(std::uint64_t w, std::uint64_t h, unsigned channels, unsigned bps) {
    PsdPlaneSource p;
    p.width = w;
    p.height = h;
    p.channels = channels;
    p.read = [w, bps](std::uint64_t, std::uint64_t count, unsigned, unsigned n,
                      std::uint8_t* const* out) {
        for (unsigned k = 0; k < n; ++k) std::memset(out[k], 0, w * bps * count);
    };
    return p;
}

// The merged picture as the writer reads it, composited a tile row at a time into an image that
// lives while its band is encoded: the same tiles composite_all would store, so the same bytes.
PsdBandedPlane composite_plane(const raster::Document& doc, const std::vector<unsigned>& map,
                               unsigned bps, std::atomic<bool>& lost) {
    PsdBandedPlane p;
    p.width = doc.width;
    p.height = doc.height;
    p.channels = unsigned(map.size());
    p.band_rows = raster::tile_size;
    const raster::Rect canvas{0, 0, std::int32_t(doc.width), std::int32_t(doc.height)};
    p.band = [&doc, &map, bps, &lost, canvas](std::uint64_t first,
                                              std::uint64_t count) -> PsdBandRows {
        const raster::Rect band{canvas.x0, std::int32_t(first), canvas.x1,
                                std::int32_t(first + count)};
        auto image = std::make_shared<raster::TiledImage>(doc.pool, doc.mode, doc.depth, 1, 0.0f);
        std::mutex m;
        std::vector<std::pair<raster::TileKey, raster::TileRef>> made;
        raster::composite_each_tile_in(doc, band,
                                       [&](raster::TileKey key, const raster::TileRef& tile) {
                                           std::lock_guard g(m);
                                           made.emplace_back(key, tile);
                                       });
        for (auto& [key, tile] : made) image->set_tile(key, std::move(tile));
        return [image, &map, bps, &lost, canvas](std::uint64_t first, std::uint64_t count,
                                                 unsigned channel, unsigned n,
                                                 std::uint8_t* const* out) {
            const std::int32_t top = std::int32_t(first);
            read_band(*image, canvas,
                      raster::Rect{canvas.x0, top, canvas.x1, std::int32_t(top + count)},
                      map.data() + channel, n, bps, out);
            if (image->has_lost_tile()) lost = true;
        };
    };
    return p;
}

WriteStatus write_psd_file(const FileParts& f, PsdSink& sink, bool psb) {
    const raster::Document& doc = f.doc;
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

    // Channel -1 is the alpha, the image's sample after the colour ones.
    std::vector<unsigned> pixel_map{cc};
    for (unsigned k = 0; k < cc; ++k) pixel_map.push_back(k);
    std::vector<PsdRecordSources> sources(rp.records.size());
    for (std::size_t i = 0; i < rp.records.size(); ++i) {
        const PsdLayerRecord& rec = rp.records[i];
        if (rp.pixels[i])
            sources[i].pixels =
                psd_image_plane(rp.pixels[i]->image, rp.pixels[i]->rect, pixel_map, bps);
        else if (rec.has_pixel_data)
            sources[i].pixels = zero_plane(rec.rect.width(), rec.rect.height(), cc + 1, bps);
        else
            sources[i].pixels.channels = cc + 1;
        if (rp.masks[i])
            sources[i].mask = psd_image_plane(rp.masks[i]->image, rp.masks[i]->rect, {0}, bps);
        else if (rec.mask)
            sources[i].mask = zero_plane(rec.mask->rect.width(), rec.mask->rect.height(), 1, bps);
    }
    const std::uint64_t section = LUMARA_TRY(psd_write_zeros(sink, psb));
    if (!rp.records.empty()) {
        if (bps == 1) {
            const std::uint64_t info = LUMARA_TRY(psd_write_zeros(sink, psb));
            LUMARA_TRY(write_psd_layer_section(sink, rp.records, sources, cc, bps, psb, f.budget));
            LUMARA_TRY(psd_write_section_length(sink, sink.pos(), info, psb));
            LUMARA_TRY(psd_write_u32(sink, 0));
        } else {
            LUMARA_TRY(psd_write_zeros(sink, psb));
            LUMARA_TRY(psd_write_u32(sink, 0));
            LUMARA_TRY(psd_write_key(sink, "8BIM"));
            LUMARA_TRY(psd_write_key(sink, bps == 2 ? "Lr16" : "Lr32"));
            const std::uint64_t blk = LUMARA_TRY(psd_write_zeros(sink, psb));
            LUMARA_TRY(write_psd_layer_section(sink, rp.records, sources, cc, bps, psb, f.budget));
            LUMARA_TRY(psd_write_section_length(sink, sink.pos(), blk, psb));
        }
    }
    LUMARA_TRY(psd_write_section_length(sink, sink.pos(), section, psb));
    std::vector<unsigned> merged_map;
    for (unsigned k = 0; k <= cc; ++k) merged_map.push_back(k);
    const raster::Rect canvas{0, 0, std::int32_t(doc.width), std::int32_t(doc.height)};
    if (f.comp)
        return write_psd_merged_plane(sink, psd_image_plane(*f.comp, canvas, merged_map, bps), bps,
                                      psb, f.budget);
    return write_psd_merged_bands(sink, composite_plane(doc, merged_map, bps, f.lost), bps, psb,
                                  f.budget);
}

}  // namespace

WriteStatus write_psd_document(const raster::Document& doc, PsdSink& sink,
                               const PsdEncodeBudget& budget) {
    LUMARA_TRY(raster::list_layers_with_lost_tiles(doc));
    const bool psb = doc.width > psd_max_side || doc.height > psd_max_side;
    const unsigned bps = doc.depth == raster::SampleDepth::u8    ? 1
                         : doc.depth == raster::SampleDepth::u16 ? 2
                                                                 : 4;
    const unsigned cc = raster::colour_channels(doc.mode);
    const std::uint16_t mode_field = doc.mode == raster::ColourMode::gray   ? 1
                                     : doc.mode == raster::ColourMode::rgb  ? 3
                                     : doc.mode == raster::ColourMode::cmyk ? 4
                                                                            : 9;
    // Neither needs the other; each runs its own parallel work.
    std::optional<raster::TiledImage> merged;
    std::optional<PsdRecordsAndPlanes> built;
    common::parallel_for(2, [&](std::size_t k) {
        if (k == 0) {
            if (budget.whole_composite) merged = raster::composite_all(doc);
        } else {
            built = build_psd_layer_records(doc);
        }
    });
    const PsdRecordsAndPlanes& rp = *built;
    if (rp.records.size() > psd_max_records)
        return common::err(
            image_write_error_from_display("a PSD holds at most 32767 layers and group markers"));
    raster::PictureMetadata md = doc.metadata;
    md.resolution = doc.resolution;

    std::atomic<bool> lost{false};
    const FileParts parts{doc,   merged ? &*merged : nullptr, lost, rp, md, bps, cc, mode_field,
                          budget};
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
    // A merged picture is made of what the layers read, lost zeros too.
    if (merged ? merged->has_lost_tile() : lost || raster::shown_layers_hold_lost_tile(doc))
        return common::err(raster::ImageWriteError::lost_pixels({"an earlier edit"}));
    return common::ok();
}

}  // namespace psd
