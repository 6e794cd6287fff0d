/*
 * Turns HEIF data into 16-bit RGB or RGBA pictures with their ICC, EXIF and XMP blocks, and writes
 * gray or RGB pictures as 8-bit HEVC-coded HEIF. Both directions initialise libheif first and keep
 * its objects in small owning structs, so an early return releases them. Decoding checks the
 * announced size before it touches metadata or pixels, settles who applies the orientation, and
 * checks the size again once the pixels exist. Whether encoding works is found by encoding a tiny
 * picture once and remembering the result.
 */
#include "picture_io/heic.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include <lcms2.h>
#include <libheif/heif.h>

#include "picture_io/decode_detail.h"
#include "picture_io/open_error.h"

namespace picture_io {

namespace {

using raster::FlatPicture;
using raster::ImageWriteError;

void init_libheif() {
    // Concurrent first callers wait here until heif_init has returned.
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

// The allocation can fail, so users test c before the first call. Like the three owners below, it
// must not be copied, since two copies would free the same pointer. Declared first in a function,
// it is freed after the handles and images made from it.
struct Context {
    heif_context* c = heif_context_alloc();
    ~Context() {
        if (c) heif_context_free(c);
    }
};
struct Handle {
    heif_image_handle* h = nullptr;
    ~Handle() {
        if (h) heif_image_handle_release(h);
    }
};
struct Image {
    heif_image* i = nullptr;
    ~Image() {
        if (i) heif_image_release(i);
    }
};
struct Encoder {
    heif_encoder* e = nullptr;
    ~Encoder() {
        if (e) heif_encoder_release(e);
    }
};

ImageWriteError no_codec() {
    return ImageWriteError::no_codec("HEIF");
}

// Only a codec libheif lacks is the missing-codec case; a file it cannot make sense of is
// damaged, and its own size limit or a failed allocation is too large.
ImageWriteError heif_failure(const heif_error& e) {
    // The subcode is tested before the main codes, so a limit is reported as a limit whichever
    // code comes with it.
    if (e.subcode == heif_suberror_Security_limit_exceeded)
        return picture_error_from_codec({CodecError::Kind::limits, e.message ? e.message : ""});
    if (e.code == heif_error_Memory_allocation_error)
        return ImageWriteError::too_large("decoder limits");
    // An item type libheif does not know is a picture coded in a way it has no decoder for.
    if (e.subcode == heif_suberror_Unsupported_codec ||
        e.subcode == heif_suberror_Unsupported_image_type ||
        e.code == heif_error_Unsupported_filetype || e.code == heif_error_Plugin_loading_error)
        return no_codec();
    // Reached only when neither missing-codec subcode was set, so this is a feature other than the
    // codec itself.
    if (e.code == heif_error_Unsupported_feature) return ImageWriteError::unsupported();
    return ImageWriteError::damaged(e.message && *e.message ? e.message
                                                            : "the HEIF data is damaged");
}

// Rounds to the nearest step: 0.25 gives 63.75 + 0.5 = 64.25 and so 64, and 1.0 gives 255.5, which
// the upper test holds at 255.
std::uint8_t to_byte(float v) {
    float s = v * 255.0f + 0.5f;
    // Written as a negation because NaN fails every comparison; converting it to an integer would
    // be undefined.
    if (!(s > 0.0f)) return 0;  // NaN and negatives
    return s >= 255.0f ? 255 : std::uint8_t(s);
}

// Appends instead of assigning, so output delivered in several calls stays in order. The user
// pointer is the vector that encode_heif hands to heif_context_write.
heif_error write_to_vector(heif_context*, const void* data, size_t size, void* user) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(user);
    auto* b = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), b, b + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// Returns the first block of the given type that is not empty and can be read, looking at no more
// than 16 of them. A null content_type accepts any content type; a block that fails is passed over
// for the next.
std::optional<std::vector<std::uint8_t>> metadata_block(heif_image_handle* h, const char* type,
                                                        const char* content_type) {
    heif_item_id ids[16];
    const int n = heif_image_handle_get_list_of_metadata_block_IDs(h, type, ids, 16);
    for (int i = 0; i < n; ++i) {
        if (content_type &&
            std::strcmp(heif_image_handle_get_metadata_content_type(h, ids[i]), content_type) != 0)
            continue;
        const std::size_t size = heif_image_handle_get_metadata_size(h, ids[i]);
        std::vector<std::uint8_t> b(size);
        if (size == 0 || heif_image_handle_get_metadata(h, ids[i], b.data()).code != heif_error_Ok)
            continue;
        return b;
    }
    return std::nullopt;
}

}  // namespace

// sRGB (or unspecified) needs none; PQ and HLG have no ICC form here and give none.
std::optional<std::vector<std::uint8_t>> icc_from_nclx(const heif_color_profile_nclx& n) {
    const int tc = n.transfer_characteristics;
    const bool srgb_primaries = n.color_primaries == 1 || n.color_primaries == 2;
    // Both halves must match. Transfer 13 with other primaries still needs a profile and goes on
    // to the first curve below.
    if (srgb_primaries && (tc == 13 || tc == 2)) return std::nullopt;
    double params[5];
    cmsToneCurve* curve = nullptr;
    if (tc == 13 || tc == 2) {
        // Type 4 in lcms is (a*x + b)^g from d upwards and c*x below it, with the parameters in
        // the order g, a, b, c, d. The two pieces meet at d: 0.04045 / 12.92 and ((0.04045 +
        // 0.055) / 1.055)^2.4 are both about 0.00313.
        const double p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        std::copy(p, p + 5, params);
        curve = cmsBuildParametricToneCurve(nullptr, 4, params);
    } else if (tc == 1 || tc == 6 || tc == 14 || tc == 15) {
        const double p[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
        std::copy(p, p + 5, params);
        curve = cmsBuildParametricToneCurve(nullptr, 4, params);
    } else if (tc == 8 || tc == 4 || tc == 5) {
        curve = cmsBuildGamma(nullptr, tc == 8 ? 1.0 : tc == 4 ? 2.2 : 2.8);
    } else {
        return std::nullopt;
    }
    if (!curve) return std::nullopt;
    const cmsCIExyY white{n.color_primary_white_x, n.color_primary_white_y, 1.0};
    const cmsCIExyYTRIPLE primaries{{n.color_primary_red_x, n.color_primary_red_y, 1.0},
                                    {n.color_primary_green_x, n.color_primary_green_y, 1.0},
                                    {n.color_primary_blue_x, n.color_primary_blue_y, 1.0}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // The profile holds its own copies of the curve. One call is enough, as the three array
    // entries are the same pointer.
    cmsFreeToneCurve(curve);
    if (!profile) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> out;
    cmsUInt32Number size = 0;
    // The first call, without a buffer, only yields the size; the second fills the bytes. If
    // either fails, out stays empty and the profile is still closed.
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        std::vector<std::uint8_t> bytes(size);
        if (cmsSaveProfileToMem(profile, bytes.data(), &size)) out = std::move(bytes);
    }
    cmsCloseProfile(profile);
    return out;
}

namespace detail {

common::Result<DecodedPicture, ImageWriteError> decode_heif(std::span<const std::uint8_t> bytes,
                                                            const DecodeLimits& limits) {
    init_libheif();
    Context ctx;
    if (!ctx.c) return common::err(no_codec());
    // libheif takes a single limit for both sides, so it gets the larger one, capped to fit an
    // int. With 100 by 200 allowed it is told 200, and check_announced below judges width and
    // height separately.
    heif_context_set_maximum_image_size_limit(
        ctx.c,
        int(std::min<std::uint64_t>(std::max(limits.max_width, limits.max_height), 0x7fffffff)));
    // libheif keeps reading from the caller's bytes until the image is decoded, so they must stay
    // valid as long as ctx.
    const heif_error read =
        heif_context_read_from_memory_without_copy(ctx.c, bytes.data(), bytes.size(), nullptr);
    if (read.code != heif_error_Ok) return common::err(heif_failure(read));
    Handle handle;
    if (heif_error e = heif_context_get_primary_image_handle(ctx.c, &handle.h);
        e.code != heif_error_Ok)
        return common::err(heif_failure(e));
    const int w = heif_image_handle_get_width(handle.h), h = heif_image_handle_get_height(handle.h);
    if (w < 0 || h < 0) return common::err(ImageWriteError::damaged("negative size"));
    // Only a file with an alpha plane opens with an alpha channel.
    const bool alpha = heif_image_handle_has_alpha_channel(handle.h) != 0;
    const Layout layout = alpha ? Layout::rgba16 : Layout::rgb16;
    LUMARA_TRY(check_announced(limits, std::uint32_t(w), std::uint32_t(h),
                               layout_bytes_per_pixel(layout)));

    PictureMetadata m;
    // An embedded ICC profile takes precedence; the nclx description is consulted only when the
    // file has none.
    if (heif_image_handle_get_color_profile_type(handle.h) == heif_color_profile_type_prof ||
        heif_image_handle_get_color_profile_type(handle.h) == heif_color_profile_type_rICC) {
        const std::size_t n = heif_image_handle_get_raw_color_profile_size(handle.h);
        std::vector<std::uint8_t> icc(n);
        if (n &&
            heif_image_handle_get_raw_color_profile(handle.h, icc.data()).code == heif_error_Ok)
            m.icc = std::move(icc);
    } else if (heif_color_profile_nclx* nclx = nullptr;
               heif_image_handle_get_nclx_color_profile(handle.h, &nclx).code == heif_error_Ok &&
               nclx) {
        m.icc = icc_from_nclx(*nclx);
        heif_nclx_color_profile_free(nclx);
    }
    if (auto exif = metadata_block(handle.h, "Exif", nullptr); exif && exif->size() >= 4) {
        // A HEIF EXIF item starts with the 32-bit offset of the TIFF header.
        const std::uint64_t off =
            std::uint64_t((*exif)[0]) << 24 | (*exif)[1] << 16 | (*exif)[2] << 8 | (*exif)[3];
        // The size is at least 4 here, so the subtraction cannot wrap. An item starting 0, 0, 0, 6
        // has its TIFF header at byte 4 + 6 = 10.
        if (off <= exif->size() - 4)
            m.exif =
                std::vector<std::uint8_t>(exif->begin() + 4 + std::ptrdiff_t(off), exif->end());
    }
    m.xmp = metadata_block(handle.h, "mime", "application/rdf+xml");
    // Done before the orientation is read, so that the decision below rests on m.exif as this step
    // leaves it.
    take_metadata_within_limit(m, limits.max_block_bytes);

    // When EXIF carries a turn, the metadata step applies it and libheif must not turn as well.
    const std::uint16_t orientation = m.exif ? exif_orientation(*m.exif).value_or(1) : 1;
    heif_decoding_options* options = heif_decoding_options_alloc();
    options->ignore_transformations = orientation >= 2 && orientation <= 8;
    const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle.h) > 8;
    const heif_chroma chroma =
        alpha ? (deep ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA)
              : (deep ? heif_chroma_interleaved_RRGGBB_LE : heif_chroma_interleaved_RGB);
    Image img;
    const heif_error e = heif_decode_image(handle.h, &img.i, heif_colorspace_RGB, chroma, options);
    // Freed before the result is tested, so the error return does not leak it.
    heif_decoding_options_free(options);
    if (e.code != heif_error_Ok) return common::err(heif_failure(e));
    // The size is taken from the decoded image, since it can differ from the handle's when
    // transformations are ignored, for example with the sides swapped. That is why the limits are
    // checked again.
    const int iw = heif_image_get_width(img.i, heif_channel_interleaved);
    const int ih = heif_image_get_height(img.i, heif_channel_interleaved);
    if (iw <= 0 || ih <= 0) return common::err(ImageWriteError::damaged("the image has no pixels"));
    LUMARA_TRY(check_announced(limits, std::uint32_t(iw), std::uint32_t(ih),
                               layout_bytes_per_pixel(layout)));
    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(img.i, heif_channel_interleaved, &stride);
    if (!plane) return common::err(ImageWriteError::damaged("the pixels could not be decoded"));
    FlatPicture pic = LUMARA_TRY(new_picture(std::uint32_t(iw), std::uint32_t(ih), layout, limits));
    const int ch = alpha ? 4 : 3;
    std::vector<std::uint16_t>& out = pic.samples.u16();
    // Asks for the bits that carry the value, such as 10, not the storage width of the interleaved
    // pixel.
    const int bits =
        deep ? heif_image_get_bits_per_pixel_range(img.i, heif_channel_interleaved) : 8;
    // The clamp keeps the shift valid and max_in above zero, which the division below relies on.
    // Ten bits give 1023.
    const std::uint32_t max_in = (1u << std::clamp(bits, 1, 16)) - 1;
    for (int y = 0; y < ih; ++y) {
        // Rows are stride bytes apart, which may be more than the pixels need; the output rows are
        // packed.
        const std::uint8_t* row = plane + std::ptrdiff_t(y) * stride;
        std::uint16_t* o = out.data() + std::size_t(y) * std::size_t(iw) * std::size_t(ch);
        for (int i = 0; i < iw * ch; ++i) {
            const std::uint32_t v = deep ? std::uint32_t(row[2 * i] | row[2 * i + 1] << 8) : row[i];
            // Scales to the full 16 bits with rounding: 512 of 1023 becomes (33553920 + 511) /
            // 1023 = 32800. Even 65535 * 65535 + 32767 fits in 32 unsigned bits, and the min keeps
            // the result within 65535.
            o[i] = std::uint16_t((std::min(v, max_in) * 65535u + max_in / 2) / max_in);
        }
    }
    return finish_decoded_picture(std::move(pic), std::move(m));
}

}  // namespace detail

common::Result<std::vector<std::uint8_t>, ImageWriteError> encode_heif(const FlatPicture& p) {
    if (p.mode != raster::ColourMode::gray && p.mode != raster::ColourMode::rgb)
        return common::err(ImageWriteError::write_failed("convert the image to RGB first"));
    const unsigned c = raster::colour_channels(p.mode), step = c + p.extra_channels;
    // libheif takes the sides as int, and the loop below reads step samples for each pixel, so
    // both are ensured before anything is allocated.
    if (p.width == 0 || p.height == 0 || p.width > 0x7fffffff || p.height > 0x7fffffff ||
        p.samples.size() < std::size_t(p.width) * p.height * step)
        return common::err(no_codec());
    init_libheif();
    Context ctx;
    if (!ctx.c) return common::err(no_codec());
    Image img;
    if (heif_image_create(int(p.width), int(p.height), heif_colorspace_RGB,
                          heif_chroma_interleaved_RGBA, &img.i)
                .code != heif_error_Ok ||
        heif_image_add_plane(img.i, heif_channel_interleaved, int(p.width), int(p.height), 8)
                .code != heif_error_Ok)
        return common::err(no_codec());
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(img.i, heif_channel_interleaved, &stride);
    if (!plane) return common::err(no_codec());
    // Runs through the packed samples without a reset per row. With three colours and one extra
    // channel step is 4, so the sixth pixel starts at sample 20 and its alpha is sample 23.
    std::size_t s = 0;
    for (std::uint32_t y = 0; y < p.height; ++y) {
        std::uint8_t* o = plane + std::ptrdiff_t(y) * stride;
        for (std::uint32_t x = 0; x < p.width; ++x, s += step, o += 4) {
            o[0] = to_byte(p.samples.get_f32(s));
            // Unless there are three colour channels, the one at s is repeated for green and blue.
            o[1] = to_byte(p.samples.get_f32(c == 3 ? s + 1 : s));
            o[2] = to_byte(p.samples.get_f32(c == 3 ? s + 2 : s));
            // Only the first extra channel is written, as alpha; step carries s past the others.
            // Without one the pixel is opaque.
            o[3] = p.extra_channels ? to_byte(p.samples.get_f32(s + c)) : 255;
        }
    }
    Encoder enc;
    if (heif_context_get_encoder_for_format(ctx.c, heif_compression_HEVC, &enc.e).code !=
        heif_error_Ok)
        return common::err(no_codec());
    Handle out;
    if (heif_context_encode_image(ctx.c, img.i, enc.e, nullptr, &out.h).code != heif_error_Ok)
        return common::err(no_codec());
    std::vector<std::uint8_t> bytes;
    heif_writer writer{1, write_to_vector};
    if (heif_context_write(ctx.c, &writer, &bytes).code != heif_error_Ok || bytes.empty())
        return common::err(no_codec());
    return bytes;
}

bool heic_encoding_available() {
    static std::once_flag once;
    static bool answer = false;
    // This flag is separate from the one in init_libheif, so the nested call_once does not wait on
    // itself. encode_heif must not call this function, or the trial would wait for its own end.
    std::call_once(once, [] {
        std::thread t([] {
            init_libheif();
            // Returning early leaves the answer false.
            if (!heif_have_encoder_for_format(heif_compression_HEVC)) return;
            FlatPicture p;
            p.width = p.height = 16;
            p.mode = raster::ColourMode::rgb;
            // 768 is 16 * 16 * 3, the sample count encode_heif demands for this picture.
            p.samples = raster::SampleBuffer(raster::SampleDepth::u8, 768);
            answer = encode_heif(p).ok();
        });
        // The join makes the thread's write to answer visible before any caller reads it.
        t.join();
    });
    return answer;
}

}  // namespace picture_io
