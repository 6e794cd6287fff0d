// Colour modes in stored form: transforms, the storage rules, white preservation and the
// change of a whole document's mode.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "raster/colour_mode.h"
#include "support/oracle.h"

namespace colour_mode_test {

using namespace raster;

namespace {

ColourTransform transform(ColourMode from, ColourMode to,
                          RenderingIntent intent = RenderingIntent::relative_colorimetric,
                          SharedProfile src = nullptr, SharedProfile dst = nullptr) {
    auto t = make_colour_transform(from, src, to, dst, true, intent);
    EXPECT_TRUE(t.ok()) << (t.ok() ? "" : t.error().message());
    return t.ok() ? *t : ColourTransform{};
}

std::vector<float> convert(const ColourTransform& t, std::vector<float> src) {
    std::vector<float> dst(src.size() / colour_channels(t.source) * colour_channels(t.target), -7);
    auto s = convert_colour_mode(dst, src, t);
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().message());
    return dst;
}

TEST(ColourTransforms, SameSidesCopyAndMismatchesAreErrors) {
    ColourTransform same = transform(ColourMode::lab, ColourMode::lab);
    EXPECT_FALSE(same.prepared);
    // Without a prepared conversion the stored values are copied as they are.
    EXPECT_EQ(convert(same, {1, 0.5f, 0.5f}), (std::vector<float>{1, 0.5f, 0.5f}));
    EXPECT_TRUE(transform(ColourMode::rgb, ColourMode::rgb).prepared == nullptr);

    // Ten values are not a whole number of rgb pixels: an error, never zeros taken as colour.
    ColourTransform t = transform(ColourMode::rgb, ColourMode::cmyk);
    std::vector<float> ten(10, 0.5f), out(12, 0.5f);
    auto r = convert_colour_mode(out, ten, t);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(),
              "colour conversion failed: the source and destination buffers hold different numbers "
              "of pixels");
    std::vector<float> nine(9, 0.5f), eight(8);
    EXPECT_FALSE(convert_colour_mode(eight, nine, t).ok());

    // A profile of another colour space than the mode cannot make a transform.
    auto wrong =
        make_colour_transform(ColourMode::rgb, colour::generic_cmyk_profile(), ColourMode::lab,
                              nullptr, true, RenderingIntent::relative_colorimetric);
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(
        wrong.error().message(),
        "colour conversion failed: the pixel format does not match the profile's colour space");
}

TEST(ColourTransforms, StorageRulesAtTheBoundary) {
    // Stored lab (1, 0.5, 0.5) reaches the profile as L 100, a -0.5, b -0.5.
    ColourTransform lab_rgb = transform(ColourMode::lab, ColourMode::rgb);
    ColourTransform rgb_lab = transform(ColourMode::rgb, ColourMode::lab);
    auto direct = colour::PixelTransform::make(colour::lab_profile(), colour::srgb_profile(), true,
                                               RenderingIntent::relative_colorimetric);
    ASSERT_TRUE(direct.ok());
    float real[3] = {100, -0.5f, -0.5f}, expect[3];
    ASSERT_TRUE((*direct)->run(real, expect, 1).ok());
    auto stored = convert(lab_rgb, {1, 0.5f, 0.5f});
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(stored[c], expect[c], 1e-6);
    EXPECT_LT(stored[0], 0.999f);  // not neutral: a and b are -0.5
    for (float v : convert(lab_rgb, {1, 128.0f / 255, 128.0f / 255})) EXPECT_NEAR(v, 1.0f, 2e-3);
    auto back = convert(rgb_lab, {1, 1, 1});
    EXPECT_NEAR(back[0], 1.0f, 1e-3);
    EXPECT_NEAR(back[1], 128.0f / 255, 2e-3);
    EXPECT_NEAR(back[2], 128.0f / 255, 2e-3);
    // Mid grey: lab L 53.39 of sRGB 0.5 (CIE value), a and b about 0.
    auto grey = convert(rgb_lab, {0.5f, 0.5f, 0.5f});
    EXPECT_NEAR(grey[0] * 100, 53.39f, 0.1);
    // Stored cmyk is inverted: black ink 1 is stored 0; sRGB black is dark on every ink.
    auto cmyk_black = convert(transform(ColourMode::rgb, ColourMode::cmyk), {0, 0, 0});
    for (float v : cmyk_black) EXPECT_LT(v, 0.6f);
    auto rgb_of_no_ink = convert(transform(ColourMode::cmyk, ColourMode::rgb), {1, 1, 1, 1});
    for (float v : rgb_of_no_ink) EXPECT_NEAR(v, 1.0f, 1e-2);
}

TEST(ColourTransforms, StoredValuesSurviveRoundTrips) {
    struct Row {
        ColourMode a, b;
        std::vector<float> stored;  // in mode a
        float tolerance;
    } rows[] = {
        {ColourMode::rgb,
         ColourMode::lab,
         {0.1f, 0.5f, 0.9f, 0.7f, 0.2f, 0.3f, 0, 0, 0, 1, 1, 1},
         1.0f / 255},
        {ColourMode::lab,
         ColourMode::rgb,
         {0.5f, 128.0f / 255, 128.0f / 255, 0.7f, 0.45f, 0.6f},
         1.0f / 255},
        {ColourMode::gray, ColourMode::rgb, {0, 0.25f, 0.5f, 0.8f, 1}, 1.0f / 255},
        {ColourMode::gray, ColourMode::lab, {0, 0.25f, 0.5f, 0.8f, 1}, 1.0f / 255},
        // Stored cmyk through rgb: within the print gamut the inks come back close.
        {ColourMode::cmyk, ColourMode::lab, {0.8f, 0.7f, 0.9f, 0.95f, 1, 1, 1, 1}, 0.05f},
    };
    for (const Row& r : rows) {
        auto there = convert(transform(r.a, r.b), r.stored);
        auto back = convert(transform(r.b, r.a), there);
        ASSERT_EQ(back.size(), r.stored.size());
        for (std::size_t i = 0; i < back.size(); ++i)
            EXPECT_NEAR(back[i], r.stored[i], r.tolerance)
                << int(r.a) << " via " << int(r.b) << " value " << i;
    }
}

TEST(ColourTransforms, WhitePreservation) {
    // rgb and gray white become no ink at all, whatever the profile's paper needs.
    EXPECT_EQ(convert(transform(ColourMode::rgb, ColourMode::cmyk), {1, 1, 1}),
              (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(convert(transform(ColourMode::gray, ColourMode::cmyk), {1}),
              (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(transform(ColourMode::rgb, ColourMode::cmyk).white_preservation, ColourMode::rgb);
    // Not for lab sources, nor with absolute colorimetric.
    EXPECT_FALSE(transform(ColourMode::lab, ColourMode::cmyk).white_preservation);
    EXPECT_FALSE(
        transform(ColourMode::rgb, ColourMode::cmyk, RenderingIntent::absolute_colorimetric)
            .white_preservation);
    auto absolute = convert(
        transform(ColourMode::rgb, ColourMode::cmyk, RenderingIntent::absolute_colorimetric),
        {1, 1, 1});
    EXPECT_NE(absolute, (std::vector<float>{1, 1, 1, 1}));
    // Round trip: a colour through cmyk and back stays near; white stays white.
    ColourTransform to = transform(ColourMode::rgb, ColourMode::cmyk),
                    from = transform(ColourMode::cmyk, ColourMode::rgb);
    auto again = convert(from, convert(to, {1, 1, 1, 0.6f, 0.4f, 0.3f}));
    EXPECT_NEAR(again[0], 1, 1e-2);
    EXPECT_NEAR(again[3], 0.6f, 0.05);
    EXPECT_NEAR(again[4], 0.4f, 0.05);
}

TEST(ColourTransforms, NonFiniteAndOutOfRangeResults) {
    // rgb and gray results are not clamped; non-finite ones become 0.
    ColourTransform lab_rgb = transform(ColourMode::lab, ColourMode::rgb);
    auto out = convert(lab_rgb, {NAN, 0.5f, 0.5f});
    for (float v : out) EXPECT_EQ(v, 0.0f);
    // An L beyond 100 is stored as 1; a negative ink is stored as 1 (no ink).
    ColourTransform rgb_lab = transform(ColourMode::rgb, ColourMode::lab);
    EXPECT_EQ(convert(rgb_lab, {3, 3, 3})[0], 1.0f);
    auto bright = convert(transform(ColourMode::gray, ColourMode::rgb), {1.2f});
    EXPECT_GT(bright[0], 1.0f);
}

TEST(ColourBuffers, AlphaIsCarriedAndExtrasDropped) {
    FloatBuffer src = FloatBuffer::filled(2, 1, 5, 0);
    src.data = {1, 1, 1, 0.25f, 0.9f, 0, 0, 0, 0.75f, 0.1f};
    auto out = convert_buffer_colour_mode(src, ColourMode::rgb,
                                          transform(ColourMode::rgb, ColourMode::cmyk));
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->channels, 5u);
    EXPECT_EQ(out->data[4], 0.25f);
    EXPECT_EQ(out->data[9], 0.75f);
    FloatBuffer opaque = FloatBuffer::filled(1, 1, 3, 0.5f);
    auto o = convert_buffer_colour_mode(opaque, ColourMode::rgb,
                                        transform(ColourMode::rgb, ColourMode::gray));
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(o->channels, 2u);
    EXPECT_EQ(o->data[1], 1.0f);
    EXPECT_NEAR(o->data[0], 0.4966f, 1e-3);  // sRGB 0.5 is Y 0.214, gamma 2.2 grey 0.4966
}

Document sample_document() {
    Document d;
    d.pool = TilePool::create(std::uint64_t(1) << 30);
    d.width = 600;
    d.height = 300;
    d.mode = ColourMode::rgb;
    d.depth = SampleDepth::u8;
    Layer px = Layer::make(
        1, "Photo",
        PixelContent{TiledImage::new_layer_image(d.pool, ColourMode::rgb, SampleDepth::u8)});
    FloatBuffer b = FloatBuffer::filled(300, 200, 4, 0);
    for (std::size_t i = 0; i < b.data.size(); i += 4) {
        b.data[i] = 0.3f + 0.5f * float(i % 255) / 255;  // inside the print gamut
        b.data[i + 1] = 0.5f;
        b.data[i + 2] = 0.4f;
        b.data[i + 3] = 1;
    }
    std::get<PixelContent>(px.kind).image.write_buffer(10, 20, b);
    px.opacity = 0.6f;
    px.blend = BlendMode::multiply;
    px.mask = Mask::create(d.pool, true);
    Gradient g;
    g.stops = {{{1, 0, 0}, 0}, {{0.2f, 0.3f}, 1}};
    Layer fill = Layer::make(2, "Fill", FillContent{std::make_shared<const Fill>(g)});
    Layer group = Layer::make(3, "Group", GroupContent{});
    std::get<GroupContent>(group.kind).children.push_back(std::move(fill));
    d.layers.push_back(std::move(px));
    d.layers.push_back(std::move(group));
    d.next_layer_id = 4;
    return d;
}

TEST(ChangeMode, ConvertsLayersAndKeepsTheirSettings) {
    Document doc = sample_document();
    const auto& old_img = std::get<PixelContent>(doc.layers[0].kind).image;
    auto r = change_mode(doc, ColourMode::cmyk, SampleDepth::u16, nullptr);
    ASSERT_TRUE(r.ok()) << r.error().message();
    const Document& c = *r;
    EXPECT_EQ(c.mode, ColourMode::cmyk);
    EXPECT_EQ(c.depth, SampleDepth::u16);
    const Layer& px = c.layers[0];
    EXPECT_EQ(px.name, "Photo");
    EXPECT_EQ(px.opacity, 0.6f);
    EXPECT_EQ(px.blend, BlendMode::multiply);
    ASSERT_TRUE(px.mask);
    const TiledImage& img = std::get<PixelContent>(px.kind).image;
    EXPECT_EQ(img.mode(), ColourMode::cmyk);
    EXPECT_EQ(img.depth(), SampleDepth::u16);
    EXPECT_EQ(img.tile_coords(), old_img.tile_coords());  // empty tiles stay empty
    // A two-value stop in an rgb document becomes zeros; a whole one is converted.
    const auto& fill =
        std::get<FillContent>(std::get<GroupContent>(c.layers[1].kind).children[0].kind);
    const Gradient& g = std::get<Gradient>(*fill.fill);
    EXPECT_EQ(g.stops[1].color, (std::vector<float>(4, 0.0f)));
    EXPECT_EQ(g.stops[0].color.size(), 4u);
    // The source document is untouched.
    EXPECT_EQ(doc.mode, ColourMode::rgb);
    EXPECT_EQ(std::get<Gradient>(*std::get<FillContent>(
                                      std::get<GroupContent>(doc.layers[1].kind).children[0].kind)
                                      .fill)
                  .stops[1]
                  .color.size(),
              2u);
    // And back to rgb the picture is close to what it was.
    auto back = change_mode(c, ColourMode::rgb, SampleDepth::u8, nullptr);
    ASSERT_TRUE(back.ok());
    FloatBuffer was = old_img.read_rect({10, 20, 310, 220});
    FloatBuffer now =
        std::get<PixelContent>(back->layers[0].kind).image.read_rect({10, 20, 310, 220});
    double worst = 0;
    for (std::size_t i = 0; i < was.data.size(); ++i)
        worst = std::max(worst, double(std::fabs(was.data[i] - now.data[i])));
    EXPECT_LT(worst, 0.05);
}

TEST(ChangeMode, AFailedTransformChangesNothing) {
    Document doc = sample_document();
    auto r = change_mode(doc, ColourMode::lab, SampleDepth::u8,
                         colour::srgb_profile());  // rgb profile for lab
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, ImageWriteError::Kind::colour_conversion);
    EXPECT_EQ(doc.mode, ColourMode::rgb);
}

TEST(ChangeMode, IccProfilesOfTheDocumentAreUsed) {
    const char* path = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
    std::ifstream f(path, std::ios::binary);
    LUMARA_SKIP_WITHOUT_ORACLE(!f, path);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(f), {}};
    auto adobe = colour::parse_icc_profile(bytes);
    ASSERT_TRUE(adobe.ok());
    // The same pure green reads differently in Adobe RGB and sRGB.
    ColourTransform a =
        transform(ColourMode::rgb, ColourMode::lab, RenderingIntent::relative_colorimetric, *adobe);
    ColourTransform s = transform(ColourMode::rgb, ColourMode::lab);
    EXPECT_GT(std::fabs(convert(a, {0, 1, 0})[1] - convert(s, {0, 1, 0})[1]), 0.05f);
}

}  // namespace
}  // namespace colour_mode_test
