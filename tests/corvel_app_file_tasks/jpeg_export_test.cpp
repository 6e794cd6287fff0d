// A JPEG export of a photo opened from its file writes the bytes of the whole-picture road,
// whether its tiles are taken straight from the photo or merged: opened flat, grey, with a
// profile, with holes, at 16 bits, and once the document has changed so that the photo no longer
// stands alone over the matte.
#include <gtest/gtest.h>

#include <string_view>

#include "colour/profile.h"
#include "corvel_app/file_tasks/export_tasks.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "corvel_app_encode/fixture.h"
#include "corvel_app_file_tasks/support.h"
#include "picture_io/export.h"

namespace {

using picture_io::ExportFormat;
using raster::ColourMode;
using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

// Noise over ramps, so every 8-bit value turns up in every channel; with `holes` the alpha is
// nothing in the first 40 columns and partial in the next 80, so that the first tile of each band
// is merged and the others are opaque.
raster::FlatPicture photo(ColourMode mode, std::uint32_t w, std::uint32_t h, bool holes) {
    // Samples per pixel: 1 for grey, 3 for colour, and one more for the alpha when there are
    // holes, so a colour picture with holes has 4.
    const unsigned cc = mode == ColourMode::gray ? 1 : 3, spp = cc + (holes ? 1 : 0);
    raster::FlatPicture p;
    p.width = w;
    p.height = h;
    p.mode = mode;
    p.extra_channels = holes ? 1 : 0;
    // The width is widened first, so the product is worked out in std::size_t and not in 32 bits.
    p.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(w) * h * spp);
    std::uint8_t* s = p.samples.u8().data();
    std::uint32_t seed = 11;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x, s += spp) {
            for (unsigned k = 0; k < cc; ++k) {
                // The seed starts from a fixed number, so every run makes the same picture and a
                // failure can be repeated.
                seed = seed * 1664525u + 1013904223u;
                // The top five bits of the seed add 0 to 31 to the ramp, and the sum wraps at 256.
                // The ramp is steeper down the picture for each further channel: at x = 10, y = 20
                // it is 10 for the first and 16 for the second, so swapped channels would show.
                s[k] = std::uint8_t((x + y * (k + 1)) / 3 + (seed >> 27));
            }
            // The partial alpha runs from 80 at column 40 to 238 at column 119, so it never
            // reaches 0 or 255 within that stretch.
            if (holes) s[cc] = x < 40 ? 0 : x < 120 ? std::uint8_t(x * 2) : 255;
        }
    return p;
}

// The same at 16 bits a sample, the low byte noise of its own.
raster::FlatPicture sixteen_bit(const raster::FlatPicture& eight) {
    // The copy brings the size, mode and channel count along; only the samples are replaced.
    raster::FlatPicture p = eight;
    p.samples = raster::SampleBuffer(raster::SampleDepth::u16, eight.samples.size());
    std::uint32_t seed = 3;
    const unsigned spp = raster::colour_channels(eight.mode) + eight.extra_channels;
    for (std::size_t i = 0; i < eight.samples.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const unsigned v = eight.samples.u8()[i];
        // An alpha keeps its extremes, so opaque stays opaque and a hole stays empty.
        const bool alpha = eight.extra_channels && i % spp == spp - 1;
        // The shifts bind before the or, so 0x12 becomes a value from 0x1200 to 0x12FF. Shifting
        // alone would leave a full alpha of 255 somewhere from 0xFF00 up, mostly short of opaque;
        // 255 * 257 is exactly 65535.
        p.samples.u16()[i] =
            std::uint16_t(alpha && (v == 0 || v == 255) ? v * 257 : v << 8 | seed >> 24);
    }
    return p;
}

// Makes a document the way a user gets one: the picture is encoded, written to a file and read
// back with read_document_file. A document built straight from the samples would not be a photo
// opened from its file.
raster::Document opened(const TempFolder& dir, const char* name, const raster::FlatPicture& pic,
                        picture_io::PictureKind kind, bool with_profile) {
    picture_io::EncodeOptions o;
    o.quality = 97;
    // The profile's bytes are put into the file only for the case that asks for them; the other
    // files are encoded without one.
    if (with_profile) o.metadata.icc = colour::srgb_profile()->icc_bytes();
    auto bytes = picture_io::encode_export_picture(pic, kind, o);
    EXPECT_TRUE(bytes.ok());
    const auto path = dir.path / name;
    write_file(path, std::string(bytes->begin(), bytes->end()));
    auto read = corvel_app::file_tasks::read_document_file(path, tasks_test::pool());
    EXPECT_TRUE(read.ok());
    // EXPECT is used here because ASSERT cannot leave a function that returns a value. A failed
    // read gives a default document, and the test checks for layers before it exports a case.
    return read.ok() ? std::move(read->document) : raster::Document{};
}

// The layer has the document's own size and mode and lives in its pool. Its holes and its multiply
// blending let the photo below show through, so the result depends on both layers.
raster::Layer noise_layer(const raster::Document& doc, std::uint32_t id) {
    raster::FlatPicture p = photo(doc.mode, doc.width, doc.height, true);
    raster::Layer l = raster::Layer::make(
        id, "Noise",
        raster::PixelContent{raster::TiledImage::from_picture(doc.pool, p, raster::PlaneLayout{})});
    l.blend = raster::BlendMode::multiply;
    return l;
}

// Only the bytes are compared, not which way the task went for a tile. A case therefore holds
// whichever way is chosen, and a wrong choice shows as soon as it alters the file.
TEST(JpegExport, AnOpenedPhotoWritesTheWholePictureRoadsBytes) {
    TempFolder dir;
    const auto jpeg = picture_io::PictureKind::jpeg, png = picture_io::PictureKind::png;
    const raster::Document rgb =
        opened(dir, "photo.jpg", photo(ColourMode::rgb, 700, 530, false), jpeg, false);
    // Each change works on a clone, so the cases do not build on one another. The layer reference
    // is taken before the change runs; one that adds to d.layers must not use it afterwards, as
    // the layers may have moved.
    const auto changed = [&](auto change) {
        raster::Document d = rgb.shallow_clone();
        change(d.layers[0], d);
        return d;
    };
    struct Case {
        const char* what;
        raster::Document doc;
        float scale = 1.0f;
    } cases[] = {
        {"flat", rgb.shallow_clone()},
        {"grey", opened(dir, "grey.jpg", photo(ColourMode::gray, 530, 610, false), jpeg, false)},
        {"with its sRGB profile",
         opened(dir, "srgb.jpg", photo(ColourMode::rgb, 520, 260, false), jpeg, true)},
        {"with holes",
         opened(dir, "holes.png", photo(ColourMode::rgb, 610, 300, true), png, false)},
        {"a grey picture with holes",
         opened(dir, "grey-holes.png", photo(ColourMode::gray, 333, 280, true), png, false)},
        {"16-bit",
         opened(dir, "deep.png", sixteen_bit(photo(ColourMode::rgb, 420, 300, false)), png, false)},
        {"16-bit with holes",
         opened(dir, "deep-holes.png", sixteen_bit(photo(ColourMode::rgb, 610, 270, true)), png,
                false)},
        {"16-bit grey", opened(dir, "deep-grey.png",
                               sixteen_bit(photo(ColourMode::gray, 300, 290, false)), png, false)},
        {"scaled", rgb.shallow_clone(), 0.7f},
        {"a layer above", changed([](raster::Layer&, raster::Document& d) {
             // Taking the id and raising the counter in one step keeps the new layer's id apart
             // from the photo's and from later ones.
             d.layers.push_back(noise_layer(d, d.next_layer_id++));
         })},
        {"at 99 %", changed([](raster::Layer& l, raster::Document&) { l.opacity = 0.99f; })},
        {"its fill at 60 %",
         changed([](raster::Layer& l, raster::Document&) { l.fill_opacity = 0.6f; })},
        {"hidden", changed([](raster::Layer& l, raster::Document&) { l.visible = false; })},
        {"screened",
         changed([](raster::Layer& l, raster::Document&) { l.blend = raster::BlendMode::screen; })},
        {"moved", changed([](raster::Layer& l, raster::Document&) {
             // Moved by 37 and -11, the photo no longer covers the whole canvas, and the matte
             // shows along two edges.
             l.kind = raster::PixelContent{l.content_image()->offset_copy(37, -11)};
         })},
        {"masked", changed([](raster::Layer& l, raster::Document& d) {
             l.mask = raster::Mask::create(d.pool, false);
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.doc.layers.empty());
        // The check hangs on the case's name, so a new deep case needs the same prefix. Without
        // it, a reader that cut samples to 8 bits would turn these cases into repeats of the 8-bit
        // ones unnoticed.
        if (std::string_view(c.what).starts_with("16-bit")) {
            ASSERT_EQ(c.doc.depth, raster::SampleDepth::u16);
        }
        corvel_app::encode::ExportSettings s;
        s.format = ExportFormat::jpeg;
        s.quality = 90;
        s.scale = c.scale;
        // The three values differ and are neither black nor white, so a missing matte or one with
        // its channels swapped changes the pixels wherever the photo has holes.
        s.matte = {0.9f, 0.3f, 0.1f};
        const std::vector<std::uint8_t> whole = export_test::whole_picture_jpeg(c.doc, s);
        ASSERT_FALSE(whole.empty());
        // The cases share one target, so from the second on each export also has to replace a file
        // that is already there, whether the old one was longer or shorter.
        const auto target = dir.path / "out.jpg";
        auto written = corvel_app::file_tasks::quick_export_task(c.doc.shallow_clone(), target, s);
        ASSERT_TRUE(written.ok()) << written.error().text;
        const std::string file = read_file(target);
        EXPECT_EQ(*written, whole.size());
        // The strings are compared inside EXPECT_TRUE so that a failure prints the two sizes and
        // not the binary content of both files.
        EXPECT_TRUE(file == std::string(whole.begin(), whole.end()))
            << file.size() << " against " << whole.size() << " bytes";
    }
}

}  // namespace
