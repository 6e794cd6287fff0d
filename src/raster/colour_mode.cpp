/*
 * Converts stored colours between modes, from a bare span up to a whole document. A transform is
 * made once from two profiles and then applied: samples are expanded from their stored form into
 * the profile units, run through the transform, and packed back into the stored form. Buffers add
 * alpha handling around that step, and the document change walks the layer tree, sending tiles,
 * fill colours, gradient stops and patterns through the same conversion. Errors from the colour
 * library travel back up as image write errors, and a document change works on a clone, so a
 * failure halfway drops only the clone.
 */
#include "raster/colour_mode.h"

#include <cmath>
#include <vector>

#include "common/pool.h"
#include "raster/unit_clamp.h"

namespace raster {

namespace {

ImageWriteError conversion_error(const colour::ColourError& e) {
    return ImageWriteError::colour_conversion(e.message());
}

// Expects values already expanded, so white is no ink for cmyk, not the stored 1. The tolerance
// only absorbs float rounding: a 16-bit gray of 65534 / 65535 is about 0.999985 and does not count
// as white.
bool is_white(const float* v, ColourMode mode) {
    switch (mode) {
        case ColourMode::gray:
            return v[0] >= 0.999999f;
        case ColourMode::rgb:
            return v[0] >= 0.999999f && v[1] >= 0.999999f && v[2] >= 0.999999f;
        case ColourMode::cmyk:
            return v[0] <= 1e-6f && v[1] <= 1e-6f && v[2] <= 1e-6f && v[3] <= 1e-6f;
        case ColourMode::lab:
            return false;
    }
    return false;
}

}  // namespace

SharedProfile default_profile_for_mode(ColourMode mode) {
    switch (mode) {
        case ColourMode::gray:
            return colour::gray_gamma_profile(2.2f);
        case ColourMode::cmyk:
            return colour::cmyk_working_profile();
        case ColourMode::lab:
            return colour::lab_profile();
        default:
            return colour::srgb_profile();
    }
}

SharedProfile profile_or_default_for_mode(const SharedProfile& profile, ColourMode mode) {
    return profile ? profile : default_profile_for_mode(mode);
}

common::Result<ColourTransform, ImageWriteError> make_colour_transform(
    ColourMode source_mode, const SharedProfile& source_profile, ColourMode target_mode,
    const SharedProfile& target_profile, bool bpc, RenderingIntent intent) {
    SharedProfile src = profile_or_default_for_mode(source_profile, source_mode);
    SharedProfile dst = profile_or_default_for_mode(target_profile, target_mode);
    // A profile of another colour space would misread every pixel.
    if (src->space() != colour_space_of(source_mode) ||
        dst->space() != colour_space_of(target_mode))
        return common::err(conversion_error(colour::ColourError::format_mismatch()));
    ColourTransform t{source_mode, target_mode, nullptr, std::nullopt};
    // Leaving here skips the rounding of a trip through the profiles and keeps white_preservation
    // unset. Two different CMYK profiles do not match, so that conversion goes on and has its
    // white preserved.
    if (source_mode == target_mode && src->same_as(*dst)) return t;
    // Absolute colorimetric is left out because that intent is meant to reproduce the source's
    // white on the target paper, which forcing zero ink would undo.
    if (dst->space() == colour::ColourSpace::cmyk && src->space() != colour::ColourSpace::lab &&
        intent != RenderingIntent::absolute_colorimetric)
        t.white_preservation = colour_mode_of(src->space());
    auto prepared = colour::PixelTransform::make(src, dst, bpc, intent);
    if (!prepared.ok()) return common::err(conversion_error(prepared.error()));
    t.prepared = std::move(prepared).value();
    return t;
}

// For example, a stored Lab colour of (0.5, 1, 0) becomes (50, 127, -128), and a stored cmyk value
// of 0.25 becomes 0.75 ink. An incomplete Lab triple at the end is left untouched.
void expand_stored_colours(std::span<float> colours, ColourMode mode) {
    if (mode == ColourMode::lab)
        for (std::size_t i = 0; i + 2 < colours.size(); i += 3) {
            colours[i] *= 100;
            colours[i + 1] = colours[i + 1] * 255 - 128;
            colours[i + 2] = colours[i + 2] * 255 - 128;
        }
    else if (mode == ColourMode::cmyk)
        for (float& v : colours) v = 1 - v;
}

common::Status<ImageWriteError> convert_colour_mode(std::span<float> target,
                                                    std::span<const float> source,
                                                    const ColourTransform& t) {
    const auto mismatch = [] {
        return common::err(conversion_error(colour::ColourError::buffer_size_mismatch()));
    };
    if (!t.prepared) {
        // The copy accepts a longer source and takes only as many values as the target holds; the
        // converting path below demands exactly matching pixel counts.
        if (source.size() < target.size()) return mismatch();
        std::copy_n(source.begin(), target.size(), target.begin());
        return common::ok();
    }
    const std::size_t sc = colour_channels(t.source), tc = colour_channels(t.target);
    const std::size_t pixels = source.size() / sc;
    if (source.size() % sc != 0 || target.size() != pixels * tc) return mismatch();

    // The source is read-only, and the white test after the transform still needs the expanded
    // values, so they get a buffer of their own.
    std::vector<float> expanded(source.begin(), source.end());
    expand_stored_colours(expanded, t.source);

    auto run = t.prepared->run(expanded.data(), target.data(), pixels);
    if (!run.ok()) return common::err(conversion_error(run.error()));

    // Has to come after the transform, which fills the target, and before the inversion below. A
    // white pixel gets four zero inks here, which the inversion stores as four ones.
    if (t.white_preservation && tc == 4)
        for (std::size_t p = 0; p < pixels; ++p)
            if (is_white(&expanded[p * sc], *t.white_preservation))
                std::fill_n(&target[p * 4], 4, 0.0f);

    // Undoes the expansion: L 50 is stored as 0.5 and a neutral a or b of 0 as 128 / 255, about
    // 0.502. Gray and rgb results are not clamped, so finite values outside 0..1 stay.
    if (t.target == ColourMode::lab)
        for (std::size_t i = 0; i < target.size(); i += 3) {
            target[i] = clamp01(target[i] / 100);
            target[i + 1] = clamp01((target[i + 1] + 128) / 255);
            target[i + 2] = clamp01((target[i + 2] + 128) / 255);
        }
    else if (t.target == ColourMode::cmyk)
        for (float& v : target) v = clamp01(1 - v);
    for (float& v : target)
        if (!std::isfinite(v)) v = 0;
    return common::ok();
}

common::Result<FloatBuffer, ImageWriteError> convert_buffer_colour_mode(const FloatBuffer& source,
                                                                        ColourMode source_mode,
                                                                        const ColourTransform& t) {
    const std::size_t sc = colour_channels(source_mode), tc = colour_channels(t.target);
    const std::size_t n = source.width * source.height;
    if (source.channels < sc || source.data.size() < n * source.channels)
        return common::err(conversion_error(colour::ColourError::buffer_size_mismatch()));
    // The converter takes colour channels only, so they are packed without alpha first and spread
    // out again afterwards.
    std::vector<float> colours(n * sc), converted(n * tc);
    for (std::size_t p = 0; p < n; ++p)
        std::copy_n(&source.data[p * source.channels], sc, &colours[p * sc]);
    LUMARA_TRY(convert_colour_mode(converted, colours, t));
    // Filling with 1 makes the result opaque where the source has no alpha. From rgb with alpha to
    // cmyk, alpha moves from index 3 to index 4; further extra channels are dropped.
    FloatBuffer out = FloatBuffer::filled(source.width, source.height, tc + 1, 1.0f);
    const bool alpha = source.channels > sc;
    for (std::size_t p = 0; p < n; ++p) {
        std::copy_n(&converted[p * tc], tc, &out.data[p * (tc + 1)]);
        if (alpha) out.data[p * (tc + 1) + tc] = source.data[p * source.channels + sc];
    }
    return out;
}

namespace {

// Holds the transform by reference, so the transform must outlive it. source_mode has to equal
// t.source, since it decides how many channels are cut from each pixel.
struct ModeChange {
    const ColourTransform& t;
    ColourMode source_mode;
    SampleDepth depth;

    // The stored tiles converted in parallel, stored in tile order on this thread.
    common::Result<TiledImage, ImageWriteError> image(const TiledImage& old) const {
        TiledImage out = TiledImage::new_layer_image(old.pool(), t.target, depth);
        const std::vector<TileKey> keys = old.tile_coords();
        // One slot per tile, sized beforehand: each worker writes only its own slot and needs no
        // lock. The loop below reports the first failure in tile order, whichever worker finished
        // first.
        std::vector<std::optional<common::Result<FloatBuffer, ImageWriteError>>> done(keys.size());
        common::parallel_for(keys.size(), [&](std::size_t i) {
            done[i] = convert_buffer_colour_mode(old.read_rect(keys[i].rect()), source_mode, t);
        });
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (!done[i]->ok()) return common::err(done[i]->error());
            const Rect r = keys[i].rect();
            if (r.width() == tile_size && r.height() == tile_size)
                out.put_tile(keys[i].col, keys[i].row, done[i]->value().data);
            else
                out.write_buffer(r.x0, r.y0, done[i]->value());
        }
        out.carry_loss_from(old);
        return out;
    }

    // A colour of the source's channels into the target's; a shorter one becomes zeros.
    common::Result<std::vector<float>, ImageWriteError> colour(const std::vector<float>& c) const {
        const std::size_t sc = colour_channels(source_mode), tc = colour_channels(t.target);
        std::vector<float> out(tc, 0.0f);
        if (c.size() < sc) return out;
        LUMARA_TRY(convert_colour_mode(out, std::span<const float>(c.data(), sc), t));
        return out;
    }

    // Changes the list in place and stops at the first error, leaving earlier layers converted, so
    // callers must pass a list they can throw away.
    common::Status<ImageWriteError> layers(raster::LayerList& list) const {
        for (Layer& layer : list) {
            if (TiledImage* img = layer.content_image()) *img = LUMARA_TRY(image(*img));
            if (auto* g = std::get_if<GroupContent>(&layer.kind)) LUMARA_TRY(layers(g->children));
            if (auto* f = std::get_if<FillContent>(&layer.kind); f && f->fill) {
                // The fill is shared and const, so a copy is edited and a new pointer stored;
                // other holders of the old fill keep their colours.
                Fill fill = *f->fill;
                if (auto* s = std::get_if<SolidFill>(&fill))
                    s->color = LUMARA_TRY(colour(s->color));
                if (auto* gr = std::get_if<Gradient>(&fill))
                    for (ColorStop& stop : gr->stops) stop.color = LUMARA_TRY(colour(stop.color));
                if (auto* p = std::get_if<PatternFill>(&fill))
                    p->image = LUMARA_TRY(image(p->image));
                f->fill = std::make_shared<const Fill>(std::move(fill));
            }
            // Masks hold coverage, not colour, so they skip the transform and end as u8 whatever
            // the target depth. Only stored tiles are copied, which is why the default value must
            // be carried over.
            if (layer.mask && layer.mask->image.depth() != SampleDepth::u8) {
                const TiledImage& old = layer.mask->image;
                TiledImage m8(old.pool(), old.mode(), SampleDepth::u8, old.extra_channels(),
                              old.default_value());
                for (const TileKey& k : old.tile_coords()) {
                    const Rect r = k.rect();
                    m8.write_buffer(r.x0, r.y0, old.read_rect(r));
                }
                layer.mask->image = std::move(m8);
            }
        }
        return common::ok();
    }
};

}  // namespace

common::Result<Document, ImageWriteError> change_mode(const Document& doc, ColourMode target_mode,
                                                      SampleDepth target_depth,
                                                      const SharedProfile& target_profile) {
    ColourTransform t = LUMARA_TRY(
        make_colour_transform(doc.mode, profile_or_default_for_mode(doc.profile, doc.mode),
                              target_mode, profile_or_default_for_mode(target_profile, target_mode),
                              true, RenderingIntent::relative_colorimetric));
    Document out = doc.shallow_clone();
    out.mode = target_mode;
    out.depth = target_depth;
    // Stays empty when no profile was given, although the transform used the mode's default.
    out.profile = target_profile;
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces. With equal modes and profiles the values are only copied, but the tiles are still
    // rebuilt at the target depth.
    LUMARA_TRY((ModeChange{t, doc.mode, target_depth}.layers(out.layers)));
    return out;
}

}  // namespace raster
