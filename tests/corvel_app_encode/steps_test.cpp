// The export settings and the flat picture that reaches the export encoder.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "colour/profile.h"
#include "corvel_app/encode/encode_steps.h"
#include "corvel_app/ops_live/live_layers.h"
#include "fixture.h"
#include "l10n/edit_texts.h"
#include "psd/import.h"
#include "records/layer_extra.h"
#include "support/temp_folder.h"

namespace {

using picture_io::ExportFormat;
using raster::ColourMode;
using raster::SampleDepth;
using namespace export_test;

struct LanguageGuard {
    explicit LanguageGuard(std::uint8_t l) { l10n::set_ui_language(l); }
    ~LanguageGuard() { l10n::set_ui_language(0); }
};

TEST(ExportSettings, ScaleRoundsHalfAwayAndStaysWithinTheSideLimits) {
    struct Case {
        std::uint32_t w, h;
        float scale;
        ExportFormat format;
        corvel_app::encode::ExportSize want;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {101, 100, 0.5f, ExportFormat::png, {51, 50}},       // 50.5 rounds up
        {101, 100, 1.0005f, ExportFormat::png, {101, 100}},  // within 0.001 of 1
        {101, 100, 0.9995f, ExportFormat::jpeg, {101, 100}},
        {1000, 1000, 100.0f, ExportFormat::png, {60000, 60000}},
        {100, 100, 0.0001f, ExportFormat::webp, {1, 1}},
        {100, 100, 2.0f, ExportFormat::psd, {100, 100}},  // psd keeps its size
        {100, 100, nan, ExportFormat::png, {100, 100}},   // not a number counts as 1
        {100, 100, -3.0f, ExportFormat::png, {1, 1}},
        {100, 100, inf, ExportFormat::png, {60000, 60000}},
        {0, 7, 3.0f, ExportFormat::png, {1, 21}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(corvel_app::encode::export_size(c.w, c.h, c.scale, c.format), c.want)
            << c.w << "x" << c.h << " at " << c.scale;
}

TEST(ExportSettings, QualityAndDepthPerFormat) {
    EXPECT_EQ(corvel_app::encode::export_quality(0), 1);
    EXPECT_EQ(corvel_app::encode::export_quality(250), 100);
    EXPECT_EQ(corvel_app::encode::export_quality(55), 55);

    struct Case {
        SampleDepth depth;
        ExportFormat format;
        SampleDepth want;
    };
    const Case cases[] = {
        {SampleDepth::u16, ExportFormat::jpeg, SampleDepth::u8},
        {SampleDepth::u16, ExportFormat::png, SampleDepth::u16},
        {SampleDepth::f16, ExportFormat::tiff, SampleDepth::f32},
        {SampleDepth::f16, ExportFormat::png, SampleDepth::f32},
        {SampleDepth::f32, ExportFormat::tiff, SampleDepth::f32},
        {SampleDepth::u8, ExportFormat::png, SampleDepth::u8},
        {SampleDepth::f32, ExportFormat::webp, SampleDepth::u8},
        {SampleDepth::u16, ExportFormat::gif, SampleDepth::u8},
        {SampleDepth::f16, ExportFormat::bmp, SampleDepth::u8},
        {SampleDepth::u16, ExportFormat::heic, SampleDepth::u8},
    };
    for (const Case& c : cases) {
        // What the encoder is handed, not only the rule.
        const raster::Document doc = block_document(ColourMode::rgb, c.depth, 20, 10);
        corvel_app::encode::ExportSettings s;
        s.format = c.format;
        s.quality = 0;
        auto copy = corvel_app::encode::apply_export_settings(doc, s);
        ASSERT_TRUE(copy.ok());
        auto flat = corvel_app::encode::flatten_for_export(*copy, s);
        ASSERT_TRUE(flat.ok()) << flat.error().text;
        EXPECT_EQ(flat->picture.samples.depth(), c.want) << int(c.depth) << " as " << int(c.format);
        EXPECT_EQ(flat->picture.extra_channels, 1);
        EXPECT_EQ(flat->options.quality, 1);
        EXPECT_EQ(flat->kind, *picture_io::picture_kind_of(c.format));
    }
}

// Scaling resamples every plane of the copy; the caller's document keeps its size and pixels.
TEST(ExportSettings, ScaleWorksOnACopy) {
    raster::Document doc = block_document(ColourMode::rgb, SampleDepth::u8, 101, 100);
    raster::VectorMask vm;
    vm.path.push_back({raster::PathElement::Kind::move, {{{100, 50}}}});
    vm.enabled = false;  // moved with the picture, but not hiding it
    doc.layers[0].vector_mask = vm;
    doc.layers[0].mask = raster::Mask::create(pool(), true);
    const auto before = document_hash(doc);
    corvel_app::encode::ExportSettings s;
    s.scale = 0.5f;
    auto copy = corvel_app::encode::apply_export_settings(doc, s);
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(copy->width, 51u);
    EXPECT_EQ(copy->height, 50u);
    EXPECT_NEAR(copy->layers[0].vector_mask->path[0].pts[0].x, 100.0 * 51 / 101, 1e-9);
    EXPECT_NEAR(copy->layers[0].vector_mask->path[0].pts[0].y, 25.0, 1e-9);
    // Inside the right block after scaling: blue.
    const auto px = raster::composite_all(*copy).read_rect({45, 10, 46, 11});
    EXPECT_NEAR(px.data[2], 1.0f, 1e-3f);
    EXPECT_NEAR(px.data[3], 1.0f, 1e-3f);
    EXPECT_EQ(doc.width, 101u);
    EXPECT_EQ(doc.layers[0].vector_mask->path[0].pts[0].x, 100.0);
    EXPECT_EQ(document_hash(doc), before);

    // Down to a single pixel (too strong a reduction for one resampling pass), which still encodes.
    s.scale = 0.0001f;
    auto tiny = corvel_app::encode::apply_export_settings(doc, s);
    ASSERT_TRUE(tiny.ok());
    EXPECT_EQ(tiny->width, 1u);
    EXPECT_EQ(tiny->height, 1u);
    EXPECT_TRUE(corvel_app::encode::encode_document_file(doc, s).ok());
}

// Shape layers are drawn again from their scaled specs, so their edges stay sharp.
TEST(ExportSettings, ScaleDrawsShapeLayersAgain) {
    raster::Document doc;
    doc.pool = pool();
    doc.width = 80;
    doc.height = 40;
    records::ShapeSpec spec;
    spec.x0 = 20, spec.y0 = 10, spec.x1 = 60, spec.y1 = 30;
    spec.fill = records::Rgb{1, 0, 0};
    const std::uint32_t id = corvel_app::ops::add_shape_layer(doc, std::nullopt, spec);
    corvel_app::encode::ExportSettings s;
    s.scale = 0.5f;
    auto copy = corvel_app::encode::apply_export_settings(doc, s);
    ASSERT_TRUE(copy.ok());
    const raster::Layer* layer = raster::find_layer_by_id(*copy, id);
    ASSERT_TRUE(layer);
    auto extra = records::read_layer_extra(layer->kept_blocks);
    ASSERT_TRUE(extra && extra->shape);
    EXPECT_EQ(extra->shape->x0, 10.0);
    EXPECT_EQ(extra->shape->y1, 15.0);
    EXPECT_EQ(layer->content_image()->content_bounds(), (raster::Rect{10, 5, 30, 15}));
    const raster::FloatBuffer px = raster::composite_all(*copy).read_rect({10, 5, 11, 6});
    EXPECT_EQ(px.data, (std::vector<float>{1, 0, 0, 1}));
    // The caller's layer keeps its spec.
    auto original = records::read_layer_extra(raster::find_layer_by_id(doc, id)->kept_blocks);
    EXPECT_EQ(original->shape->x0, 20.0);
}

TEST(ExportSettings, TooLargeIsRefusedWithTheLocalisedText) {
    const raster::Document doc = block_document(ColourMode::rgb, SampleDepth::u8, 1000, 1000);
    corvel_app::encode::ExportSettings s;
    s.scale = 100.0f;  // 60000 x 60000
    auto r = corvel_app::encode::encode_document_file(doc, s);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "That is too large.");
    {
        LanguageGuard de(1);
        auto g = corvel_app::encode::encode_document_file(doc, s);
        ASSERT_FALSE(g.ok());
        EXPECT_EQ(g.error(), std::string(l10n::edit_table.in(1).too_large));
        EXPECT_EQ(g.error(), "Das ist zu groß.");
    }
    s.format = ExportFormat::psd;  // not scaled, so nothing to refuse
    EXPECT_TRUE(corvel_app::encode::encode_document_file(doc, s).ok());
}

// A flat export whose picture would not fit beside the pool is refused before anything is
// composited; a small one of the same pool goes through.
TEST(ExportSettings, FlatExportIsRefusedBeforeCompositing) {
    auto small = raster::TilePool::create(16ULL << 20);  // the working memory is then 64 MiB
    EXPECT_EQ(corvel_app::encode::flat_export_limit(small.get()), 64ULL << 20);
    raster::Document doc;
    doc.pool = small;
    doc.width = 5000;
    doc.height = 4000;  // 80,000,000 bytes as RGBA 8-bit
    auto fill = std::make_shared<const raster::Fill>(raster::SolidFill{{0.2f, 0.4f, 0.6f}});
    doc.layers.push_back(raster::Layer::make(1, "Fill", raster::FillContent{fill}));
    doc.next_layer_id = 2;
    EXPECT_EQ(corvel_app::encode::flat_export_bytes(5000, 4000, ColourMode::rgb, SampleDepth::u8,
                                                    ExportFormat::png),
              80'000'000u);
    EXPECT_EQ(corvel_app::encode::flat_export_bytes(5000, 4000, ColourMode::cmyk, SampleDepth::f16,
                                                    ExportFormat::tiff),
              320'000'000u);  // CMYK becomes RGB, half floats 32-bit floats
    for (ExportFormat f : {ExportFormat::png, ExportFormat::jpeg, ExportFormat::gif}) {
        corvel_app::encode::ExportSettings s;
        s.format = f;
        auto r = corvel_app::encode::encode_document_file(doc, s);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "That is too large.");
    }
    EXPECT_EQ(small->resident_bytes(), 0u);
    EXPECT_EQ(small->tiles_written(), 0u);
    // Scaled down far enough it fits, and the refusal is decided on the scaled size.
    corvel_app::encode::ExportSettings half;
    half.scale = 0.5f;
    EXPECT_TRUE(corvel_app::encode::encode_document_file(doc, half).ok());
    corvel_app::encode::ExportSettings up;
    up.scale = 1.5f;
    auto r = corvel_app::encode::encode_document_file(doc, up);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "That is too large.");
}

TEST(ExportSettings, MatteGoesUnderJpegAndBmpOnly) {
    const raster::Document doc = block_document(ColourMode::rgb, SampleDepth::u8, 40, 20);
    for (ExportFormat f :
         {ExportFormat::png, ExportFormat::jpeg, ExportFormat::webp, ExportFormat::tiff,
          ExportFormat::psd, ExportFormat::heic, ExportFormat::gif, ExportFormat::bmp}) {
        corvel_app::encode::ExportSettings s;
        s.format = f;
        s.scale = 2.0f;
        s.matte = {1.0f, 0.5f, 0.0f};
        auto copy = corvel_app::encode::apply_export_settings(doc, s);
        ASSERT_TRUE(copy.ok());
        const bool matte = f == ExportFormat::jpeg || f == ExportFormat::bmp;
        ASSERT_EQ(copy->layers.size(), matte ? 2u : 1u) << int(f);
        EXPECT_EQ(copy->width, f == ExportFormat::psd ? 40u : 80u);
        if (!matte) continue;
        const raster::Layer& m = copy->layers[0];
        EXPECT_EQ(m.name, "matte");
        EXPECT_EQ(m.id, 2u);
        EXPECT_EQ(copy->next_layer_id, 3u);
        EXPECT_EQ(m.blend, raster::BlendMode::normal);
        EXPECT_TRUE(m.visible && !m.clipped && !m.mask && !m.vector_mask && m.kept_blocks.empty());
        const auto* fill = std::get_if<raster::FillContent>(&m.kind);
        ASSERT_TRUE(fill);
        EXPECT_EQ(std::get<raster::SolidFill>(*fill->fill).color,
                  (std::vector<float>{1.0f, 0.5f, 0.0f}));
        // The transparent strip now shows the matte.
        auto flat = corvel_app::encode::flatten_for_export(*copy, s);
        ASSERT_TRUE(flat.ok());
        const auto& p = flat->picture;
        EXPECT_NEAR(p.samples.get_f32(0), 1.0f, 1e-3f);
        EXPECT_NEAR(p.samples.get_f32(1), 128.f / 255, 1e-3f);
        EXPECT_NEAR(p.samples.get_f32(2), 0.0f, 1e-3f);
        EXPECT_NEAR(p.samples.get_f32(3), 1.0f, 1e-3f);
    }
    EXPECT_EQ(doc.layers.size(), 1u);
    EXPECT_EQ(doc.next_layer_id, 2u);
}

// A PSD export keeps the size and the layers, with no matte, whatever the settings say.
TEST(ExportSettings, PsdKeepsSizeAndGetsNoMatte) {
    const raster::Document doc = block_document(ColourMode::rgb, SampleDepth::u16, 64, 32);
    corvel_app::encode::ExportSettings s;
    s.format = ExportFormat::psd;
    s.scale = 2.0f;
    s.matte = {0, 0, 0};
    auto bytes = corvel_app::encode::encode_document_file(doc, s);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    auto back = psd::import_psd_document(*bytes, raster::DecodeLimits::opening(), pool());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->width, 64u);
    EXPECT_EQ(back->height, 32u);
    EXPECT_EQ(back->depth, SampleDepth::u16);
    ASSERT_EQ(back->layers.size(), 1u);
    EXPECT_EQ(back->layers[0].name, "Blocks");
    EXPECT_EQ(raster::composite_all(*back).read_rect({0, 0, 64, 32}),
              raster::composite_all(doc).read_rect({0, 0, 64, 32}));
}

// CMYK and Lab documents reach the encoder as sRGB with the sRGB profile's bytes; the
// document's own profile (or the working profile when it has none) is the source.
TEST(ExportSettings, CmykAndLabBecomeSrgb) {
    const auto& srgb = colour::srgb_profile()->icc_bytes();
    ASSERT_TRUE(srgb && !srgb->empty());
    for (ColourMode mode : {ColourMode::cmyk, ColourMode::lab}) {
        raster::Document doc = block_document(mode, SampleDepth::u8, 40, 20);
        doc.metadata.icc = std::vector<std::uint8_t>{1, 2, 3};  // whatever the file held
        corvel_app::encode::ExportSettings s;
        s.format = ExportFormat::png;
        auto copy = corvel_app::encode::apply_export_settings(doc, s);
        ASSERT_TRUE(copy.ok());
        auto flat = corvel_app::encode::flatten_for_export(*copy, s);
        ASSERT_TRUE(flat.ok()) << flat.error().text;
        const raster::FlatPicture& p = flat->picture;
        EXPECT_EQ(p.mode, ColourMode::rgb);
        EXPECT_EQ(p.extra_channels, 1);
        ASSERT_TRUE(flat->options.metadata.icc);
        EXPECT_EQ(*flat->options.metadata.icc, *srgb);
        EXPECT_EQ(flat->options.metadata.resolution, 150.0);
        const auto at = [&](std::uint32_t x, std::uint32_t y, unsigned c) {
            return p.samples.get_f32((std::size_t(y) * p.width + x) * 4 + c);
        };
        // White (no ink, or L 100) stays white; the transparent strip stays transparent.
        for (unsigned c = 0; c < 3; ++c) EXPECT_NEAR(at(12, 2, c), 1.0f, 2.5f / 255) << int(mode);
        EXPECT_EQ(at(2, 2, 3), 0.0f);
        EXPECT_EQ(at(12, 2, 3), 1.0f);
        // The right block (full black ink, or L 0) is near black (black point compensation
        // takes it to sRGB's black).
        for (unsigned c = 0; c < 3; ++c)
            EXPECT_LT(at(35, 5, c), mode == ColourMode::lab ? 0.02f : 0.2f);
        if (mode == ColourMode::lab)  // L 50 grey is sRGB 119
            for (unsigned c = 0; c < 3; ++c) EXPECT_NEAR(at(12, 15, c), 119.f / 255, 2.f / 255);
        else  // full cyan ink has next to no red
            EXPECT_LT(at(12, 15, 0), 0.2f);
    }
}

// A grey or RGB export carries the profile's own bytes; a kept block of another colour space
// (left from before a change of mode) is not written over pixels it does not describe.
TEST(ExportSettings, GreyAndRgbCarryAMatchingProfileOnly) {
    const auto& srgb = *colour::srgb_profile()->icc_bytes();
    const auto grey_profile = colour::gray_gamma_profile(1.8f);
    ASSERT_TRUE(grey_profile->icc_bytes());
    const auto& grey = *grey_profile->icc_bytes();
    struct Case {
        ColourMode mode;
        bool with_profile;
        std::optional<std::vector<std::uint8_t>> kept;
        std::optional<std::vector<std::uint8_t>> want;
    };
    const Case cases[] = {
        {ColourMode::rgb, true, std::nullopt, srgb},
        {ColourMode::rgb, false, srgb, srgb},
        {ColourMode::rgb, false, grey, std::nullopt},
        {ColourMode::rgb, false, std::vector<std::uint8_t>{9, 9}, std::nullopt},
        {ColourMode::rgb, false, std::nullopt, std::nullopt},
        {ColourMode::gray, false, grey, grey},
        {ColourMode::gray, false, srgb, std::nullopt},
    };
    for (const Case& c : cases) {
        raster::Document doc = block_document(c.mode, SampleDepth::u8, 8, 8);
        if (c.with_profile) doc.profile = colour::srgb_profile();
        doc.metadata.icc = c.kept;
        corvel_app::encode::ExportSettings s;
        auto flat = corvel_app::encode::flatten_for_export(doc, s);
        ASSERT_TRUE(flat.ok());
        EXPECT_EQ(flat->options.metadata.icc, c.want);
        EXPECT_EQ(flat->options.metadata.resolution, 150.0);
    }
}

// A tile lost while the layers are composited fails the export with the layer's name.
TEST(ExportSettings, LostTilesFailTheExport) {
    test_support::TempFolder dir("lumara-export-lost");
    {
        auto p = raster::TilePool::create(64ULL * 256 * 256 * 2, dir.path);
        raster::Document doc = block_document(ColourMode::gray, SampleDepth::u8, 300, 300, p);
        p->set_budget(1);
        p->faults().read = 1;
        corvel_app::encode::ExportSettings s;
        auto r = corvel_app::encode::encode_document_file(doc, s);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "some pixels could not be read back from the scratch file (Blocks)");
        // Known lost before encoding: refused at once, in every format.
        s.format = ExportFormat::psd;
        auto again = corvel_app::encode::encode_document_file(doc, s);
        ASSERT_FALSE(again.ok());
        EXPECT_EQ(again.error(), r.error());
    }
}

// A tile of the flattened picture itself lost on its way back from the scratch file (no layer
// holds it) fails the export instead of leaving a blank tile in the file.
TEST(ExportSettings, LostTileOfTheFlatPictureFailsTheExport) {
    test_support::TempFolder dir("lumara-export-flat");
    {
        auto p = raster::TilePool::create(1, dir.path);
        raster::Document doc;
        doc.pool = p;
        doc.width = doc.height = 300;
        auto fill = std::make_shared<const raster::Fill>(raster::SolidFill{{0.2f, 0.4f, 0.6f}});
        doc.layers.push_back(raster::Layer::make(1, "Fill", raster::FillContent{fill}));
        for (const auto& [mode, format] : {std::pair{ColourMode::rgb, ExportFormat::png},
                                           std::pair{ColourMode::cmyk, ExportFormat::png},
                                           std::pair{ColourMode::rgb, ExportFormat::jpeg}}) {
            doc.mode = mode;
            p->faults().read = 1;
            corvel_app::encode::ExportSettings s;
            s.format = format;
            auto r = corvel_app::encode::encode_document_file(doc, s);
            ASSERT_FALSE(r.ok()) << int(mode) << " " << int(format);
            EXPECT_EQ(r.error(),
                      "some pixels could not be read back from the scratch file (an earlier edit)");
            EXPECT_TRUE(corvel_app::encode::encode_document_file(doc, s)
                            .ok());  // nothing of the document was lost
        }
    }
}

}  // namespace
