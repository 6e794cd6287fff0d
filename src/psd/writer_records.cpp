// The layer tree as PSD layer records: groups become a closing marker, their children and their
// own record; every value is brought into the width of its field, so building never fails.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "psd/import.h"
#include "psd/writer_adjust.h"
#include "psd/writer_fill.h"
#include "psd/writer_records.h"
#include "raster/adjust.h"
#include "raster/composite.h"
#include "raster/fill_render.h"
#include "records/adjust/kinds.h"

namespace psd {

namespace {

// Walks a document's layers from the bottom up and appends records with optional pixel and mask
// planes to three vectors that share one index. Builder does the walk and recurses into groups,
// while the free functions turn opacity, locks, masks, gradients and vector paths into the file's
// units. Making a plane also fills in rectangles of the record, so planes are made before the
// record is pushed. Some adjustments and fills are rendered into new images, and the indexes of
// their records are kept so that list_rendered_lost_tiles can check those images once the channels
// were written.
PsdWriteBlock kept_block(std::array<char, 4> key, const raster::SharedBytes& bytes) {
    PsdWriteBlock b;
    b.key = key;
    if (bytes) b.data = *bytes;
    return b;
}

// Top, left, bottom, right: the y values go before the x values.
PsdWriteRect to_write_rect(const raster::Rect& r) {
    return {r.y0, r.x0, r.y1, r.x1};
}

// The exact bounds of the image's content; none when it has none.
std::optional<PsdPlane> pixel_data(const raster::TiledImage& image, PsdLayerRecord& rec) {
    const raster::Rect r = image.content_bounds();
    // Without content the record keeps its initial rectangle and has_pixel_data, and the caller
    // gets no plane.
    if (r.empty()) return std::nullopt;
    rec.has_pixel_data = true;
    // Record and plane share one rectangle, so the size the record states agrees with the samples
    // written for it.
    rec.rect = to_write_rect(r);
    return PsdPlane{image, r};
}

raster::Rect canvas_rect(const raster::Document& doc) {
    return {0, 0, raster::sat_i32(doc.width), raster::sat_i32(doc.height)};
}

// The sums are made in 64 bits, since a margin added near the ends of the 32-bit range would
// overflow. With m = 3 a span of 0..100 becomes -3..103.
raster::Rect grown(const raster::Rect& r, std::int64_t m) {
    return {raster::sat_i32(std::int64_t(r.x0) - m), raster::sat_i32(std::int64_t(r.y0) - m),
            raster::sat_i32(std::int64_t(r.x1) + m), raster::sat_i32(std::int64_t(r.y1) + m)};
}

// Stores a rendered square: whole tiles go in as they are, anything else (only near the 32-bit
// limits) through the general write.
void store_square(raster::TiledImage& out, raster::TileKey key, const raster::Rect& square,
                  const raster::FloatBuffer& buf) {
    // A buffer can stand for a whole tile only when its size and channel count both match those of
    // the image.
    if (buf.width == std::size_t(raster::tile_size) &&
        buf.height == std::size_t(raster::tile_size) && buf.channels == out.samples_per_pixel())
        out.put_tile(key.col, key.row, buf.data);
    else if (buf.width && buf.height)
        out.write_buffer(square.x0, square.y0, buf);
}

// The picture below the layer with the adjustment applied, so that readers without
// the adjustment still show its effect. It is left unmasked: the record carries the layer's
// masks, and a reader applies them to these pixels once.
raster::TiledImage render_adjusted_below(const raster::Document& doc, std::size_t index,
                                         const records::Adjustment& adjustment, bool& lost) {
    raster::Document below = doc.shallow_clone();
    // Cuts the clone's list to the layers under index, so the adjustment itself and all above it
    // stay out of the composite. The index has to be a place in doc.layers, which holds for
    // top-level layers only.
    below.layers.assign(doc.layers.begin(), doc.layers.begin() + std::ptrdiff_t(index));
    const raster::TiledImage comp = raster::composite_all(below);
    raster::TiledImage out = raster::TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
    const std::int64_t margin = std::int64_t(raster::adjustment_margin(adjustment));
    for (const raster::TileKey& key : raster::TiledImage::tiles_in_rect(canvas_rect(doc))) {
        const raster::Rect square = key.rect();
        // The adjustment gets the square plus its margin on every side, so that results at a
        // tile's edge can use the pixels of the neighbouring tiles.
        const raster::Rect read = grown(square, margin);
        auto buf = raster::FloatBuffer::filled(read.width(), read.height(),
                                               comp.samples_per_pixel(), comp.default_value());
        raster::read_tiles_into_buffer(buf, comp, read);
        if (buf.channels >= 2) raster::premultiply(buf, unsigned(buf.channels - 1));
        raster::FloatBuffer res = raster::apply_adjustment_to_buffer(buf, adjustment, doc.mode);
        // Only a result of exactly the square's size lines up with the square's corner; any other
        // size is passed over and nothing is stored for that tile.
        if (res.width != square.width() || res.height != square.height()) continue;
        store_square(out, key, square, res);
    }
    // A lost tile of the picture below reads as zeros: the result would look sound but is not.
    lost = comp.has_lost_tile();
    return out;
}

// The pattern rendered over the canvas, tile by tile.
raster::TiledImage render_pattern(const raster::Document& doc, const raster::Fill& fill) {
    raster::TiledImage out = raster::TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
    const raster::Rect canvas = canvas_rect(doc);
    const unsigned cc = raster::colour_channels(doc.mode);
    for (const raster::TileKey& key : raster::TiledImage::tiles_in_rect(canvas)) {
        // Tiles in the last row and column can reach past the canvas, so each is cut to it before
        // rendering.
        const raster::Rect r = key.rect().intersect(canvas);
        if (r.empty()) continue;
        // Each piece is rendered with its place on the canvas and the full canvas size, not the
        // size of the piece.
        out.write_buffer(r.x0, r.y0,
                         raster::render_gradient_fill(fill, r, cc, doc.width, doc.height));
    }
    return out;
}

// The document keeps the offset in pixels from the canvas centre; the file in percent of the
// canvas.
PsdGradient psd_gradient(const raster::Gradient& g, raster::ColourMode mode, std::uint32_t width,
                         std::uint32_t height) {
    PsdGradient out;
    for (const raster::ColorStop& s : g.stops)
        out.stops.push_back({double(s.position), psd_colour_from_mode(mode, s.color)});
    for (const raster::OpacityStop& o : g.opacity)
        out.opacity.push_back({double(o.position), double(o.opacity)});
    out.angle = g.angle;
    out.scale = g.scale;
    // An offset of 50 pixels on a canvas 400 wide is stored as 12.5. A side of 0 gives 0 instead
    // of a division by zero.
    out.offset_x = width ? double(g.offset_x) / width * 100 : 0;
    out.offset_y = height ? double(g.offset_y) / height * 100 : 0;
    out.reverse = g.reverse;
    out.kind = std::uint8_t(g.kind);
    return out;
}

// Fills one result during one walk. It holds only references, so the document and the output must
// outlive it.
class Builder {
  public:
    Builder(const raster::Document& doc, PsdRecordsAndPlanes& out) : doc_(doc), out_(out) {}

    void list(const raster::LayerList& layers, bool top_level) {
        // The index counts within the list at hand, so inside a group it says nothing about
        // doc_.layers; top_level travels with it for that reason.
        for (std::size_t i = 0; i < layers.size(); ++i) layer(layers[i], top_level, i);
    }

  private:
    void push(PsdLayerRecord rec, std::optional<PsdPlane> pixels, std::optional<PsdPlane> mask,
              bool rendered = false) {
        // Taken before the push, when size() is still the place this record is about to get. A
        // rendered layer without content is not listed, as it has no image to check.
        if (rendered && pixels) out_.rendered.push_back(out_.records.size());
        out_.records.push_back(std::move(rec));
        out_.pixels.push_back(std::move(pixels));
        out_.masks.push_back(std::move(mask));
    }

    // Appends one record for a plain layer and two for a group, with the records of the children
    // between them.
    void layer(const raster::Layer& L, bool top_level, std::size_t index) {
        if (const auto* group = std::get_if<raster::GroupContent>(&L.kind)) {
            // The list runs bottom first, so the marker that ends the group comes before its
            // content: a group holding A and B gives marker, A, B, group record.
            PsdLayerRecord end;
            end.name = "</Layer group>";
            end.section = PsdSection::group_end;
            push(std::move(end), std::nullopt, std::nullopt);
            list(group->children, false);
            PsdLayerRecord rec = make_psd_layer_record(L, doc_.width, doc_.height);
            rec.section = group->open ? PsdSection::open_group : PsdSection::closed_group;
            // A statement of its own, because psd_mask_plane writes into rec and the call below
            // moves rec away; the order in which arguments are evaluated is not fixed.
            auto mask = psd_mask_plane(L, rec);
            push(std::move(rec), std::nullopt, std::move(mask));
            return;
        }
        PsdLayerRecord rec = make_psd_layer_record(L, doc_.width, doc_.height);
        std::optional<PsdPlane> pixels;
        bool rendered = false;
        if (const auto* p = std::get_if<raster::PixelContent>(&L.kind)) {
            pixels = pixel_data(p->image, rec);
        } else if (const auto* t = std::get_if<raster::TextContent>(&L.kind)) {
            // The layer's image is written in either case. The block beside it is the kept type
            // data if its text still matches, otherwise the bytes of the text alone.
            pixels = pixel_data(t->image, rec);
            // The kept type data goes back only while it still says what the layer says.
            if (t->kept_tysh && read_type_layer_text(*t->kept_tysh) == t->text)
                rec.blocks.push_back(PsdWriteBlock::make("TySh", *t->kept_tysh));
            else
                rec.blocks.push_back(PsdWriteBlock::make(
                    "qvtx", std::vector<std::uint8_t>(t->text.begin(), t->text.end())));
        } else if (const auto* s = std::get_if<raster::SmartContent>(&L.kind)) {
            pixels = pixel_data(s->image, rec);
            // Only embedded bytes that begin with the soLD signature go back as a block. The size
            // is tested first so that the comparison does not read past the end; other sources
            // leave the record with its pixels alone.
            if (const auto* e = std::get_if<raster::SmartContent::Embedded>(&s->source))
                if (e->bytes && e->bytes->size() >= 4 &&
                    std::memcmp(e->bytes->data(), "soLD", 4) == 0)
                    rec.blocks.push_back(PsdWriteBlock::make("SoLd", *e->bytes));
        } else if (const auto* f = std::get_if<raster::FillContent>(&L.kind)) {
            // A layer without a fill still gets its record, with neither a fill block nor pixels.
            if (f->fill) fill(*f->fill, rec, pixels, rendered);
        } else if (const auto* a = std::get_if<raster::AdjustmentContent>(&L.kind)) {
            if (a->adjustment) {
                for (PsdWriteBlock& b : adjustment_layer_blocks(*a->adjustment))
                    rec.blocks.push_back(std::move(b));
                // Other applications cannot read the program's own block: they get the pixels.
                if (records::adjustment_row(*a->adjustment).own_psd_block != 0 && top_level &&
                    !L.clipped) {
                    // The index is valid for doc_.layers only at the top level, so an adjustment
                    // inside a group gets no rendered pixels, and neither does a clipped one.
                    // Their blocks were added above all the same.
                    bool lost = false;
                    raster::TiledImage img =
                        render_adjusted_below(doc_, index, *a->adjustment, lost);
                    // Noted now, because the loss is in the composite and not in img: a later
                    // check of the rendered image would not find it.
                    if (lost) out_.lost_while_rendering.push_back(L.name);
                    pixels = pixel_data(img, rec);
                    rendered = true;
                }
            }
        } else if (const auto* k = std::get_if<raster::KeptAdjustmentContent>(&L.kind)) {
            // The block goes out under its stored key with its stored bytes, without being
            // interpreted.
            rec.blocks.push_back(kept_block(k->key, k->bytes));
        }
        auto mask = psd_mask_plane(L, rec);
        push(std::move(rec), std::move(pixels), std::move(mask), rendered);
    }

    // Solid colours and gradients are described by a block and leave pixels unset. Any other fill
    // is drawn over the canvas and marked as rendered, so that its tiles are checked after
    // writing.
    void fill(const raster::Fill& f, PsdLayerRecord& rec, std::optional<PsdPlane>& pixels,
              bool& rendered) {
        if (const auto* s = std::get_if<raster::SolidFill>(&f)) {
            rec.blocks.push_back(PsdWriteBlock::make(
                "SoCo", write_versioned_descriptor(
                            solid_fill_descriptor(psd_colour_from_mode(doc_.mode, s->color)))));
        } else if (const auto* g = std::get_if<raster::Gradient>(&f)) {
            rec.blocks.push_back(PsdWriteBlock::make(
                "GdFl", write_versioned_descriptor(gradient_fill_descriptor(
                            psd_gradient(*g, doc_.mode, doc_.width, doc_.height)))));
        } else {
            raster::TiledImage img = render_pattern(doc_, f);
            // The plane shares the tiles of img, so they remain after img goes out of scope.
            pixels = pixel_data(img, rec);
            rendered = true;
        }
    }

    const raster::Document& doc_;
    PsdRecordsAndPlanes& out_;
};

// Turns a position in pixels into a fraction of the canvas side, as a signed fixed-point number
// with 24 bits after the point. 50 on a side of 200 is 0.25 and gives 4194304.
std::int32_t path_fixed(double v, std::uint32_t side) {
    // A side of 0 counts as 1, which avoids dividing by zero.
    const double s = side ? double(side) : 1.0;
    const double f = std::round(v / s * double(1 << 24));
    // Tested before the cast, since converting a NaN to an integer is undefined. The clamp does
    // the same for large values: from 128 times the side upwards the result is 2147483647.
    if (std::isnan(f)) return 0;
    return std::int32_t(std::clamp(f, -2147483648.0, 2147483647.0));
}

}  // namespace

std::uint8_t psd_opacity_byte(float v) {
    // Clamping would let a NaN through to lround, so it is caught first. Of the other values, 0.5
    // gives 128 and 1.7 is cut to 1 and gives 255.
    if (std::isnan(v)) return 255;
    return std::uint8_t(std::lround(std::clamp(double(v), 0.0, 1.0) * 255.0));
}

std::uint32_t psd_lock_bits(const raster::LayerLocks& l) {
    // Transparency and position locked together give 5; the lock on everything sets the top bit
    // alone and does not imply the others.
    return (l.transparency ? 1u : 0u) | (l.pixels ? 2u : 0u) | (l.position ? 4u : 0u) |
           (l.all ? 0x80000000u : 0u);
}

PsdLayerRecord make_psd_layer_record(const raster::Layer& L, std::uint32_t w, std::uint32_t h) {
    PsdLayerRecord rec;
    rec.name = L.name;
    rec.layer_id = L.id;
    // A number beyond the table's last entry takes that last entry.
    rec.blend = std::uint8_t(L.blend) > std::uint8_t(raster::BlendMode::luminosity)
                    ? std::array<char, 4>{'l', 'u', 'm', ' '}
                    : blend_mode_key(L.blend);
    rec.opacity = psd_opacity_byte(L.opacity);
    rec.fill_opacity = psd_opacity_byte(L.fill_opacity);
    rec.clipping = L.clipped ? 1 : 0;
    rec.visible = L.visible;
    if (L.vector_mask)
        rec.blocks.push_back(PsdWriteBlock::make("vmsk", encode_vector_mask(*L.vector_mask, w, h)));
    if (const std::uint32_t locks = psd_lock_bits(L.locks)) {
        std::vector<std::uint8_t> b;
        // Most significant byte first: pixels and position locked give 6, stored as 00 00 00 06.
        put_be(b, locks, 4);
        rec.blocks.push_back(PsdWriteBlock::make("lspf", std::move(b)));
    }
    // Kept blocks follow in their stored order; the block for the layer's kind is added by the
    // caller after them.
    for (const raster::KeptBlock& k : L.kept_blocks)
        rec.blocks.push_back(kept_block(k.key, k.bytes));
    return rec;
}

std::optional<PsdPlane> psd_mask_plane(const raster::Layer& L, PsdLayerRecord& rec) {
    if (!L.mask) return std::nullopt;
    // Only where the mask differs from its default: the tile squares would store up to 255
    // rows and columns of the default colour, and other readers would see a larger mask.
    const raster::Rect r = L.mask->image.content_bounds();
    PsdWriteMask m;
    m.rect = to_write_rect(r);
    // The default is reduced to black or white: 0.5 and above becomes 255, anything lower 0.
    m.default_colour = L.mask->image.default_value() >= 0.5f ? 255 : 0;
    m.disabled = !L.mask->enabled;
    // Full density is the format's default; anything less goes into the mask parameters.
    m.density = psd_opacity_byte(L.mask->density);
    rec.mask = m;
    // A mask that equals its default everywhere has no plane, but the record still carries its
    // default colour, state and density.
    if (r.empty()) return std::nullopt;
    return PsdPlane{L.mask->image, r};
}

// A knot holds the handle coming in, the anchor and the handle going out. A segment therefore
// touches two knots: it sets after on the last one and before on the one it adds.
std::vector<PsdSubpath> psd_vector_subpaths(std::span<const raster::PathElement> path) {
    using K = raster::PathElement::Kind;
    std::vector<PsdSubpath> subs;
    // With both handles on the anchor the sides next to it are straight.
    auto point_knot = [](raster::PointF p) { return PsdKnot{p, p, p, true}; };
    for (const raster::PathElement& e : path) {
        if (e.kind == K::move) {
            subs.push_back({{point_knot(e.pts[0])}, false});
            continue;
        }
        // Also keeps back() from being called on an empty vector, so this test must stay ahead of
        // the lines below.
        if (subs.empty() || subs.back().knots.empty()) continue;
        PsdSubpath& s = subs.back();
        switch (e.kind) {
            case K::line:
                s.knots.push_back(point_knot(e.pts[0]));
                break;
            case K::quad: {
                // Knots carry cubic handles, so the quadratic curve is raised to a cubic: each
                // handle lies two thirds of the way from its end point to Q. With x values A = 0,
                // Q = 3 and E = 6 the handles fall at 2 and 4.
                const raster::PointF A = s.knots.back().anchor, Q = e.pts[0], E = e.pts[1];
                s.knots.back().after = {A.x + 2.0 / 3.0 * (Q.x - A.x),
                                        A.y + 2.0 / 3.0 * (Q.y - A.y)};
                s.knots.push_back(
                    {{E.x + 2.0 / 3.0 * (Q.x - E.x), E.y + 2.0 / 3.0 * (Q.y - E.y)}, E, E, true});
                break;
            }
            case K::cubic:
                // The first two points are the handles and the third is the end point, which
                // starts with its outgoing handle on the anchor until a later segment moves it.
                s.knots.back().after = e.pts[0];
                s.knots.push_back({e.pts[1], e.pts[2], e.pts[2], true});
                break;
            case K::close: {
                s.closed = true;
                // With a single knot, first and last are the same one, and removing it would leave
                // the subpath empty.
                if (s.knots.size() >= 2) {
                    const raster::PointF f = s.knots.front().anchor, l = s.knots.back().anchor;
                    if (std::fabs(f.x - l.x) <= 1e-9 && std::fabs(f.y - l.y) <= 1e-9) {
                        // The last knot's incoming handle shapes the curve that arrives at the
                        // start, so it is carried over before the knot is dropped.
                        s.knots.front().before = s.knots.back().before;
                        s.knots.pop_back();
                    }
                }
                break;
            }
            // Moves were dealt with before the switch.
            case K::move:
                break;
        }
    }
    return subs;
}

// Writes 8 bytes of version and flags, then records of 26 bytes: a 2-byte type and 24 bytes of
// data. One subpath of four knots takes 8 + 2 * 26 + 26 + 4 * 26 = 190 bytes.
std::vector<std::uint8_t> encode_vector_mask(const std::vector<PsdSubpath>& subs, bool inverted,
                                             bool disabled, raster::FillRule rule, std::uint32_t w,
                                             std::uint32_t h) {
    std::vector<std::uint8_t> out;
    put_be(out, 3, 4);
    // Bit 0 is inverted and bit 2 is disabled, so a mask that is both gives 5.
    put_be(out, (inverted ? 1u : 0u) | (disabled ? 4u : 0u), 4);
    put_be(out, 6, 2);
    put_be(out, rule == raster::FillRule::even_odd ? 1 : 0, 2);
    out.insert(out.end(), 22, 0);
    put_be(out, 8, 2);
    out.insert(out.end(), 24, 0);
    for (const PsdSubpath& s : subs) {
        // Type 0 starts a closed subpath and type 3 an open one; the knots that follow use types
        // of the same family.
        put_be(out, s.closed ? 0 : 3, 2);
        put_be(out, std::min<std::size_t>(s.knots.size(), 65535), 2);
        out.insert(out.end(), 22, 0);
        for (const PsdKnot& k : s.knots) {
            // Closed subpaths use 1 for linked and 2 for unlinked knots, open ones 4 and 5.
            put_be(out, s.closed ? (k.linked ? 1 : 2) : (k.linked ? 4 : 5), 2);
            for (const raster::PointF& p : {k.before, k.anchor, k.after}) {
                // The vertical value comes first, measured against the height. The cast keeps the
                // two's complement bits, so points above or left of the canvas are stored as
                // negative numbers.
                put_be(out, std::uint32_t(path_fixed(p.y, h)), 4);
                put_be(out, std::uint32_t(path_fixed(p.x, w)), 4);
            }
        }
    }
    return out;
}

std::vector<std::uint8_t> encode_vector_mask(const raster::VectorMask& vm, std::uint32_t w,
                                             std::uint32_t h) {
    // The layer model stores enabled and the file stores disabled, hence the negation.
    return encode_vector_mask(psd_vector_subpaths(vm.path), vm.inverted, !vm.enabled, vm.fill_rule,
                              w, h);
}

PsdRecordsAndPlanes build_psd_layer_records(const raster::Document& doc) {
    PsdRecordsAndPlanes out;
    // The builder writes through its reference to out, so the result is complete when list
    // returns.
    Builder(doc, out).list(doc.layers, true);
    return out;
}

common::Status<raster::ImageWriteError> list_rendered_lost_tiles(const PsdRecordsAndPlanes& rp) {
    // Starts with the losses noted during rendering and adds images that lost a tile since. Names
    // are compared, not records, so a rendered layer whose name is already listed adds nothing.
    std::vector<std::string> names = rp.lost_while_rendering;
    for (std::size_t i : rp.rendered)
        if (rp.pixels[i] && rp.pixels[i]->image.has_lost_tile() &&
            std::find(names.begin(), names.end(), rp.records[i].name) == names.end())
            names.push_back(rp.records[i].name);
    if (names.empty()) return common::ok();
    return common::err(raster::ImageWriteError::lost_pixels(std::move(names)));
}

}  // namespace psd
