// The picture drawn at the level the view shows it, from each layer reduced to that level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "doc_builder.h"
#include "raster/view_level.h"
#include "raster/view_render.h"
#include "support/rgb_profiles.h"

namespace {

using namespace composite_test;

// A photo-like opaque 8-bit layer: a ramp under noise and a hard-edged block.
TiledImage photo_image(const Document& d, std::uint32_t seed) {
    FloatBuffer b = FloatBuffer::filled(d.width, d.height, 4, 1.0f);
    std::uint32_t r = seed;
    for (std::uint32_t y = 0; y < d.height; ++y)
        for (std::uint32_t x = 0; x < d.width; ++x) {
            float* p = &b.data[(std::size_t(y) * d.width + x) * 4];
            for (unsigned c = 0; c < 3; ++c) {
                r = r * 1664525u + 1013904223u;
                const float ramp = float(x + 2 * y + 40 * c) / float(d.width + 2 * d.height + 80);
                const float noise = float(r >> 24) / 255.0f - 0.5f;
                const bool block = x > d.width / 3 && x < d.width / 2 && y > d.height / 4;
                p[c] =
                    std::clamp(block ? 0.9f - 0.3f * float(c) : ramp + 0.12f * noise, 0.0f, 1.0f);
            }
        }
    TiledImage img = TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    img.write_buffer(0, 0, b);
    return img;
}

Document photo(std::uint32_t w, std::uint32_t h, std::uint32_t seed = 3) {
    Document d = make_doc(w, h, ColourMode::rgb, SampleDepth::u8);
    d.layers = {Layer::make(1, "photo", PixelContent{photo_image(d, seed)})};
    d.next_layer_id = 2;
    return d;
}

int most_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return 1000;
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

// A frame of the whole picture at 1 / 2^level, drawn the full way and from the reduced picture.
struct TwoRoads {
    std::vector<std::uint8_t> full, shown;
};
TwoRoads frames(const Document& d, std::uint32_t level, LevelReductions* kept = nullptr) {
    const double s = 1.0 / double(1u << level);
    const auto w = std::uint32_t(d.width * s), h = std::uint32_t(d.height * s);
    ViewRenderOptions o;
    ViewCache full(ViewCache::tab_budget), small(ViewCache::tab_budget);
    TwoRoads r;
    r.full = render_view_mipmapped(full, d, 1, ViewTransform::scaled(s), w, h, o);
    const std::optional<Document> reduced = reduced_document(d, level, kept);
    if (reduced)
        r.shown = render_reduced_view(small, *reduced, level, 1, ViewTransform::scaled(s), w, h, o);
    return r;
}

}  // namespace

// One opaque photo layer is what a picture opened from a camera file is: its view levels are
// 2 x 2 boxes of its own bytes, and the reduced layer is those very bytes, so the first look
// and the full-resolution frame are the same to the byte, tile by tile and frame by frame, on
// the deep levels a huge picture is shown at too.
TEST(ShownLevel, AnOpaquePhotoReducedIsItsViewLevelToTheByte) {
    const Document d = photo(1024, 768);
    for (const std::uint32_t level : {1u, 2u, 3u, 5u, 6u}) {
        const std::optional<Document> reduced = reduced_document(d, level, nullptr);
        ASSERT_TRUE(reduced) << level;
        EXPECT_EQ(reduced->width, 1024u >> level);
        EXPECT_EQ(reduced->height, 768u >> level);
        const std::int32_t cols = std::int32_t(4 >> level) > 0 ? std::int32_t(4 >> level) : 1;
        for (std::int32_t row = 0; row < cols; ++row)
            for (std::int32_t col = 0; col < cols; ++col) {
                ViewCache a(ViewCache::tab_budget), b(ViewCache::tab_budget);
                EXPECT_EQ(*render_view_tile(a, d, 1, level, col, row, {}),
                          *render_view_tile(b, *reduced, 1, 0, col, row, {}))
                    << "level " << level << " tile " << col << "," << row;
            }
        // Past the picture's top level the full road resamples its top level instead.
        if (level > top_view_level(d)) continue;
        const TwoRoads r = frames(d, level);
        EXPECT_EQ(r.full, r.shown) << "level " << level;
    }
}

// The edits a panel makes without touching pixels, worked at the shown level: a first look
// that is linear in the pixels (opacity, a multiply by a colour, a mask) stays within the
// rounding of the box taken before the edit rather than after it; a curve (levels) bends the
// box's mean rather than the mean of the bent pixels, a few levels on average over noise.
TEST(ShownLevel, LayerEditsAtTheShownLevelStayCloseToTheFullPicture) {
    struct Case {
        const char* what;
        void (*edit)(Document&);
        int most;
        double mean;
    };
    const Case cases[] = {
        {"opacity", [](Document& d) { d.layers[0].opacity = 0.6f; }, 2, 0.5},
        {"multiply by a colour",
         [](Document& d) {
             Layer top = solid_layer(d, 2, {0, 0, 1024, 768}, {0.8f, 0.5f, 0.3f, 1});
             top.blend = BlendMode::multiply;
             top.opacity = 0.7f;
             d.layers.push_back(std::move(top));
         },
         2, 0.5},
        {"hidden top layer",
         [](Document& d) {
             Layer top = solid_layer(d, 2, {0, 0, 1024, 768}, {1, 0, 0, 1});
             top.visible = false;
             d.layers.push_back(std::move(top));
         },
         0, 0},
        {"half-transparent layer with a mask",
         [](Document& d) {
             Layer top = solid_layer(d, 2, {100, 50, 900, 700}, {0.2f, 0.4f, 0.9f, 0.5f});
             top.mask = Mask::create(d.pool, false);
             FloatBuffer m = FloatBuffer::filled(400, 300, 1, 1.0f);
             top.mask->image.write_buffer(300, 200, m);
             d.layers.push_back(std::move(top));
         },
         2, 0.5},
        {"levels adjustment layer",
         [](Document& d) {
             records::adjust::Levels l;
             l.channels = {{0.1f, 0.9f, 1.2f, 0, 1}};
             d.layers.push_back(adjustment_layer(2, records::Adjustment{l}));
         },
         16, 2.0},
    };
    for (const Case& c : cases) {
        Document d = photo(1024, 768);
        c.edit(d);
        const TwoRoads r = frames(d, 2);
        ASSERT_EQ(r.shown.size(), r.full.size()) << c.what;
        double sum = 0;
        for (std::size_t i = 0; i < r.full.size(); ++i)
            sum += std::abs(int(r.full[i]) - int(r.shown[i]));
        EXPECT_LE(most_difference(r.full, r.shown), c.most) << c.what;
        EXPECT_LE(sum / double(r.full.size()), c.mean) << c.what;
    }
}

// A picture the screen sees through a colour transform or an adjustment: gamut clipping, tone
// curves and Levels' clip bend a box's mean otherwise than they bend its pixels, and over grain
// the two differ by tens of levels. Its view levels are therefore made from its colours reduced
// first, as its first look is, so the first look and the level tiles that replace it agree within
// the rounding of the screen's road and the screen does not change again a second later.
TEST(ShownLevel, AConvertedOrAdjustedPictureShowsItsFirstLookAtEveryLevel) {
    using namespace test_support;
    struct Case {
        const char* what;
        colour::SharedProfile profile;
        float black_point, opacity;
    };
    const Case cases[] = {
        {"sRGB under Levels", nullptr, 50, 1},
        {"Display P3", rgb_profile(p3_primaries), 0, 1},
        {"Display P3 under Levels", rgb_profile(p3_primaries), 50, 1},
        {"1998 RGB faded", rgb_profile(adobe_primaries, false, true), 0, 0.6f},
        {"1998 RGB faded under Levels", rgb_profile(adobe_primaries, false, true), 50, 0.8f},
    };
    for (const Case& c : cases) {
        Document d = photo(1024, 768);
        d.profile = c.profile;
        d.layers[0].opacity = c.opacity;
        if (c.black_point > 0) {
            records::adjust::Levels l;
            l.channels = {{c.black_point / 255.0f, 1, 1, 0, 1}};
            d.layers.push_back(adjustment_layer(2, records::Adjustment{l}));
        }
        for (const std::uint32_t level : {1u, 2u}) {
            const TwoRoads r = frames(d, level);
            ASSERT_EQ(r.shown.size(), r.full.size()) << c.what;
            EXPECT_LE(most_difference(r.full, r.shown), 1) << c.what << ", level " << level;
        }
    }
}

// What the reduced picture would show otherwise is refused, and the full road draws it.
TEST(ShownLevel, WhatCannotBeReducedIsRefused) {
    struct Case {
        const char* what;
        void (*edit)(Document&);
        std::uint32_t level;
        bool reduced;
    };
    const Case cases[] = {
        {"the photo", [](Document&) {}, 2, true},
        {"level 0", [](Document&) {}, 0, false},
        {"past the deepest level", [](Document&) {}, deepest_reduced_level + 1, false},
        {"a 16-bit layer",
         [](Document& d) {
             d.layers.push_back(Layer::make(
                 2, "deep",
                 PixelContent{TiledImage::new_layer_image(d.pool, d.mode, SampleDepth::u16)}));
         },
         2, false},
        {"a hidden 16-bit layer",
         [](Document& d) {
             Layer l = Layer::make(
                 2, "deep",
                 PixelContent{TiledImage::new_layer_image(d.pool, d.mode, SampleDepth::u16)});
             l.visible = false;
             d.layers.push_back(std::move(l));
         },
         2, true},
        {"a vector mask", [](Document& d) { d.layers[0].vector_mask = VectorMask{}; }, 2, false},
        {"a gradient fill", [](Document& d) { d.layers.push_back(fill_layer(2, Gradient{})); }, 2,
         false},
        {"a solid fill", [](Document& d) { d.layers.push_back(fill_layer(2, SolidFill{})); }, 2,
         true},
        {"shadows and highlights",
         [](Document& d) {
             d.layers.push_back(
                 adjustment_layer(2, records::Adjustment{records::adjust::ShadowsHighlights{}}));
         },
         2, false},
        {"a group of the photo",
         [](Document& d) {
             Layer inner = d.layers[0].clone();
             inner.id = 3;
             d.layers.push_back(group_layer(2, {inner}, BlendMode::normal));
         },
         2, true},
    };
    for (const Case& c : cases) {
        Document d = photo(512, 512);
        c.edit(d);
        EXPECT_EQ(reduced_document(d, c.level, nullptr).has_value(), c.reduced) << c.what;
    }
}

// A second change of a layer whose pixels stay reads its reduced tiles again; a change of some
// pixels reduces only the tiles it made anew, and the kept road gives what a fresh one gives.
TEST(ShownLevel, ReductionsAreKeptByTileAndMadeAgainOnlyWhereTheLayerChanged) {
    const Document d = photo(1024, 768);
    LevelReductions kept;
    const std::optional<Document> first = reduced_document(d, 2, &kept);
    ASSERT_TRUE(first);
    EXPECT_EQ(kept.made(), 12u) << "4 x 3 tiles";
    Document faded = d.shallow_clone();
    faded.layers[0].opacity = 0.5f;
    ASSERT_TRUE(reduced_document(faded, 2, &kept));
    EXPECT_EQ(kept.made(), 12u) << "the same tiles: nothing reduced again";

    Document painted = d.shallow_clone();
    painted.layers[0].content_image()->write_buffer(
        300, 300, FloatBuffer::filled(20, 20, 4, 1.0f));  // inside tile (1, 1)
    const std::optional<Document> again = reduced_document(painted, 2, &kept);
    ASSERT_TRUE(again);
    EXPECT_EQ(kept.made(), 13u);
    const std::optional<Document> fresh = reduced_document(painted, 2, nullptr);
    auto tile = [](const Document& doc) {
        ViewCache cache(ViewCache::tab_budget);
        return *render_view_tile(cache, doc, 1, 0, 0, 0, {});
    };
    EXPECT_EQ(tile(*again), tile(*fresh));
    EXPECT_NE(tile(*again), tile(*first)) << "the painted square shows";
}

// A change over pixels reduced before (a fading, an adjustment over the layer) puts its reduced
// picture together without looking at each of the layer's tiles, however many the picture has;
// a layer whose tiles changed, or a finer level, looks at them again, and what the kept road
// gives is what a fresh reduction gives. A coarser level is cut from the reduced picture kept.
TEST(ShownLevel, AChangeOverPixelsReducedBeforeLooksAtNoneOfTheirTiles) {
    const Document d = photo(1024, 768);
    LevelReductions kept;
    ASSERT_TRUE(reduced_document(d, 2, &kept));
    struct Case {
        const char* what;
        std::function<void(Document&)> edit;
        std::uint32_t level;
        bool looks;  // at each tile, and none was kept reduced before
    };
    const Case cases[] = {
        {"faded", [](Document& doc) { doc.layers[0].opacity = 0.4f; }, 2, false},
        {"a Levels layer laid over",
         [](Document& doc) {
             records::adjust::Levels l;
             l.channels = {{0.1f, 0.9f, 1.2f, 0, 1}};
             doc.layers.push_back(adjustment_layer(2, records::Adjustment{l}));
         },
         2, false},
        {"a tile painted",
         [](Document& doc) {
             doc.layers[0].content_image()->write_buffer(300, 300,
                                                         FloatBuffer::filled(20, 20, 4, 1.0f));
         },
         2, true},
        {"at a coarser level, cut from the one kept", [](Document&) {}, 4, false},
        {"at a finer level", [](Document&) {}, 1, true},
    };
    auto tile = [](const Document& doc) {
        ViewCache cache(ViewCache::tab_budget);
        return *render_view_tile(cache, doc, 1, 0, 0, 0, {});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document changed = d.shallow_clone();
        c.edit(changed);
        const std::uint64_t before = kept.tiles_looked_up();
        const bool all_kept = reductions_kept(changed, c.level, kept);
        const std::optional<Document> reduced = reduced_document(changed, c.level, &kept);
        ASSERT_TRUE(reduced);
        EXPECT_EQ(kept.tiles_looked_up() > before, c.looks);
        EXPECT_EQ(all_kept, !c.looks);
        EXPECT_EQ(tile(*reduced), tile(*reduced_document(changed, c.level, nullptr)));
        EXPECT_TRUE(reductions_kept(changed, c.level, kept));
    }
}

// Reductions made ahead of a stroke are those reduced_document reads: the seen layers' tiles,
// each once, so that reducing the document afterwards makes none. Work that is stopped, or
// that the budget could not keep whole, is given up.
TEST(ShownLevel, ReductionsMadeAheadAreTheOnesTheReducedDocumentReads) {
    Document d = photo(1024, 768);
    Layer hidden = Layer::make(2, "hidden", PixelContent{photo_image(d, 5)});
    hidden.visible = false;
    d.layers.push_back(std::move(hidden));
    d.next_layer_id = 3;
    const auto never = [] { return false; };

    LevelReductions kept;
    EXPECT_FALSE(reductions_kept(d, 2, kept));
    ASSERT_TRUE(keep_reductions(d, 2, kept, never));
    EXPECT_EQ(kept.made(), 12u) << "4 x 3 tiles of the seen layer, none of the hidden one";
    EXPECT_TRUE(reductions_kept(d, 2, kept));
    EXPECT_FALSE(reductions_kept(d, 1, kept)) << "kept at another level";
    const std::optional<Document> reduced = reduced_document(d, 2, &kept);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(kept.made(), 12u) << "the reduced document read them all";
    auto tile = [](const Document& doc) {
        ViewCache cache(ViewCache::tab_budget);
        return *render_view_tile(cache, doc, 1, 0, 0, 0, {});
    };
    EXPECT_EQ(tile(*reduced), tile(*reduced_document(d, 2, nullptr)));

    Document painted = d.shallow_clone();
    painted.layers[0].content_image()->write_buffer(300, 300, FloatBuffer::filled(20, 20, 4, 1));
    EXPECT_FALSE(reductions_kept(painted, 2, kept)) << "a tile made anew";
    ASSERT_TRUE(keep_reductions(painted, 2, kept, never));
    EXPECT_EQ(kept.made(), 13u);

    struct Refused {
        const char* name;
        std::uint32_t level;
        std::uint64_t budget;
        bool stopped;
    };
    const Refused refused[] = {
        {"stopped", 2, LevelReductions::default_budget, true},
        {"more than the budget keeps", 2, 100'000, false},
        {"the full-size level", 0, LevelReductions::default_budget, false},
        {"past the deepest level", deepest_reduced_level + 1, LevelReductions::default_budget,
         false},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        LevelReductions none(c.budget);
        EXPECT_FALSE(keep_reductions(d, c.level, none, [&] { return c.stopped; }));
        EXPECT_EQ(none.made(), 0u);
        EXPECT_FALSE(reductions_kept(d, c.level, none));
    }
}

// A pixel with no alpha lends no colour to its box: a red pixel beside three transparent green
// ones reduces to red at a quarter of its alpha, as the premultiplied view shows it.
TEST(ShownLevel, TransparentPixelsLendNoColourToTheirBox) {
    std::vector<std::uint8_t> square(std::size_t(256) * 256 * 4, 0);
    for (std::size_t i = 0; i < square.size(); i += 4) square[i + 1] = 255;  // green, alpha 0
    square[0] = 255, square[1] = 0, square[3] = 255;                         // (0, 0) opaque red
    const std::vector<std::uint8_t> out = reduce_tile_samples(square.data(), 1, 4, true);
    ASSERT_EQ(out.size(), std::size_t(128) * 128 * 4);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[3], 64);
    EXPECT_EQ(out[7], 0) << "the next box is wholly transparent";
    // Without an alpha (a mask) every sample counts alike.
    std::vector<std::uint8_t> mask(std::size_t(256) * 256, 0);
    mask[0] = 255;
    EXPECT_EQ(reduce_tile_samples(mask.data(), 1, 1, false)[0], 64);
}

// A photo faded, or under adjustments that change each channel by itself, goes to the screen
// through a table of the composite's own bytes: every view tile is the very one the composite
// gives (beside the same picture with an empty layer on top, which takes the composite), with
// every byte value met along the first row and noise elsewhere.
TEST(ViewRendering, AFadedOrAdjustedPhotoShowsTheBytesTheCompositeGives) {
    struct Case {
        const char* what;
        void (*edit)(Document&);
    };
    const Case cases[] = {
        {"opacity", [](Document& d) { d.layers[0].opacity = 0.37f; }},
        {"levels",
         [](Document& d) {
             records::adjust::Levels l;
             l.channels = {{0.1f, 0.9f, 1.3f, 0.05f, 0.95f}, {0, 0.8f, 1, 0, 1}};
             d.layers.push_back(adjustment_layer(2, records::Adjustment{l}));
         }},
        {"curves and invert at half opacity, a hidden fill between",
         [](Document& d) {
             records::adjust::Curves c;
             c.curves = {{{0, 0}, {0.3f, 0.5f}, {1, 1}}};
             d.layers.push_back(adjustment_layer(2, records::Adjustment{c}));
             Layer hidden = fill_layer(3, Gradient{});
             hidden.visible = false;
             d.layers.push_back(std::move(hidden));
             Layer invert = adjustment_layer(4, records::Adjustment{records::adjust::Invert{}});
             invert.opacity = 0.5f;
             d.layers.push_back(std::move(invert));
         }},
        {"posterize over the faded photo",
         [](Document& d) {
             d.layers[0].opacity = 0.8f;
             d.layers.push_back(
                 adjustment_layer(2, records::Adjustment{records::adjust::Posterize{}}));
         }},
    };
    // Whole tiles; tiles the picture's edge cuts, with the layer's pixels past the edge left
    // transparent and painted opaque (both must show as the composite clears them).
    struct Size {
        std::uint32_t width, height, painted_width, painted_height;
    };
    const Size sizes[] = {{768, 512, 768, 512}, {700, 450, 700, 450}, {700, 450, 768, 512}};
    for (const Size& z : sizes)
        for (const Case& c : cases) {
            Document d = make_doc(z.width, z.height, ColourMode::rgb, SampleDepth::u8);
            FloatBuffer b = FloatBuffer::filled(z.painted_width, z.painted_height, 4, 1.0f);
            std::uint32_t v = 9;
            for (std::size_t i = 0; i < b.data.size(); ++i) {
                if (i % 4 == 3) continue;
                v = v * 1664525u + 1013904223u;
                b.data[i] = float(i < 256 * 4 ? i / 4 % 256 : (v >> 24)) / 255.0f;
            }
            TiledImage img = TiledImage::new_layer_image(d.pool, d.mode, d.depth);
            img.write_buffer(0, 0, b);
            d.layers = {Layer::make(1, "photo", PixelContent{img})};
            c.edit(d);
            Document composited = d;
            composited.layers.push_back(Layer::make(
                9, "empty", PixelContent{TiledImage::new_layer_image(d.pool, d.mode, d.depth)}));
            for (std::int32_t row = 0; row < 2; ++row)
                for (std::int32_t col = 0; col < 3; ++col) {
                    ViewCache a(ViewCache::tab_budget), e(ViewCache::tab_budget);
                    EXPECT_EQ(*render_view_tile(a, d, 1, 0, col, row, {}),
                              *render_view_tile(e, composited, 1, 0, col, row, {}))
                        << c.what << ": tile " << col << "," << row << " of " << z.width << " x "
                        << z.height << ", painted " << z.painted_width;
                }
        }
}

// The level tiles behind a first look of a picture whose colours the screen bends (under Levels,
// or through a wide-gamut profile) are cut from the reduced picture the first look kept, to the
// byte what reducing the layer's full-size tiles again gives, and without reading one of them:
// on a huge picture those reads are the whole picture's pixels, every step. So are the coarser
// levels, the kept picture reduced further (a huge picture's navigator or a zoom out); a finer
// level than the one kept is reduced from the full-size tiles as before.
TEST(ShownLevel, LevelTilesBehindAFirstLookAreCutFromItsReducedPictures) {
    struct Picture {
        const char* what;
        bool levels;
        colour::SharedProfile profile;
    };
    const Picture pictures[] = {
        {"under Levels", true, nullptr},
        {"Display P3", false, test_support::rgb_profile(test_support::p3_primaries)},
    };
    struct Level {
        std::uint32_t level;
        bool reads_full_size;
    };
    const Level levels[] = {{1, true}, {2, false}, {3, false}, {6, false}};
    for (const Picture& p : pictures) {
        Document d = photo(1024, 768);
        d.profile = p.profile;
        if (p.levels) {
            records::adjust::Levels l;
            l.channels = {{40 / 255.0f, 0.9f, 1.1f, 0, 1}};
            d.layers.push_back(adjustment_layer(2, records::Adjustment{l}));
        }
        auto kept = std::make_shared<LevelReductions>();
        ASSERT_TRUE(reduced_document(d, 2, kept.get()));
        auto last_uses = [&] {
            std::vector<std::uint64_t> out;
            for (const auto& [key, tile] : d.layers[0].content_image()->tiles())
                out.push_back(tile->last_use());
            return out;
        };
        for (const Level& c : levels) {
            SCOPED_TRACE(std::string(p.what) + ", level " + std::to_string(c.level));
            ViewCache cut(ViewCache::tab_budget), plain(ViewCache::tab_budget);
            cut.cut_from(kept);
            const std::vector<std::uint64_t> before = last_uses();
            std::vector<std::vector<std::uint8_t>> tiles;
            for (std::int32_t row = 0; row < 1; ++row)
                for (std::int32_t col = 0; col < 2; ++col)
                    tiles.push_back(*render_view_tile(cut, d, 1, c.level, col, row, {}));
            EXPECT_EQ(last_uses() != before, c.reads_full_size) << "the full-size tiles read";
            std::size_t i = 0;
            for (std::int32_t row = 0; row < 1; ++row)
                for (std::int32_t col = 0; col < 2; ++col)
                    EXPECT_EQ(tiles[i++], *render_view_tile(plain, d, 1, c.level, col, row, {}))
                        << col << "," << row;
        }
    }
}

// Before a first look kept its reduced picture whole (the first step after the open), the level
// tiles behind it take each full-size tile's reduction from the look's and keep theirs for it:
// the two read each tile once between them, which on a picture past the memory setting is the
// difference between one pass through the scratch file and two that push each other out. A
// coarser level tile is cut from the finer reductions kept without reading a tile. Reduced
// apart (the baseline) the look finds none of them.
TEST(ShownLevel, LevelTilesBeforeAFirstLookKeptWholeShareItsTileReductions) {
    Document d = photo(1024, 768);
    records::adjust::Levels l;
    l.channels = {{40 / 255.0f, 0.9f, 1.1f, 0, 1}};
    d.layers.push_back(adjustment_layer(2, records::Adjustment{l}));
    auto last_uses = [&] {
        std::vector<std::uint64_t> out;
        for (const auto& [key, tile] : d.layers[0].content_image()->tiles())
            out.push_back(tile->last_use());
        return out;
    };
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "apart");
        auto kept = std::make_shared<LevelReductions>();
        ViewCache cut(ViewCache::tab_budget), plain(ViewCache::tab_budget);
        cut.cut_from(kept, shared);
        EXPECT_EQ(*render_view_tile(cut, d, 1, 2, 0, 0, {}),
                  *render_view_tile(plain, d, 1, 2, 0, 0, {}));
        EXPECT_EQ(kept->made(), shared ? 12u : 0u) << "the 4 x 3 tiles under the level tile";
        EXPECT_EQ(reductions_kept(d, 2, *kept), shared);
        ASSERT_TRUE(reduced_document(d, 2, kept.get()));
        EXPECT_EQ(kept->made(), 12u) << "made once, by the level tile or by the look";

        ViewCache coarser(ViewCache::tab_budget), again(ViewCache::tab_budget);
        auto per_tile = std::make_shared<LevelReductions>();
        ASSERT_TRUE(keep_reductions(d, 2, *per_tile, [] { return false; }));
        coarser.cut_from(per_tile, shared);
        const std::vector<std::uint64_t> before = last_uses();
        const ViewTile cut_coarser = render_view_tile(coarser, d, 1, 3, 0, 0, {});
        EXPECT_EQ(last_uses() == before, shared) << "the full-size tiles read for level 3";
        EXPECT_EQ(*cut_coarser, *render_view_tile(again, d, 1, 3, 0, 0, {}));
        EXPECT_EQ(per_tile->made(), 12u) << "the level-2 reductions stay, none is made";
    }
}

// A navigator's picture of a huge picture is redrawn after every change: under a Levels layer
// laid over, it is cut from the reduced picture the view keeps, looking at none of the layer's
// tiles one by one, and its own level is kept whole beside the view's for the next redraw.
TEST(ShownLevel, APictureDrawnSmallIsCutFromTheViewsKeptReductionsNotItsTiles) {
    Document d = photo(2048, 1536);
    LevelReductions kept;
    // The view's first look at fit, kept whole.
    ASSERT_TRUE(reduced_document(d, 2, &kept));
    Document changed = d.shallow_clone();
    records::adjust::Levels l;
    l.channels = {{0.1f, 0.9f, 1.2f, 0, 1}};
    changed.layers.push_back(adjustment_layer(2, records::Adjustment{l}));
    // 1 / 11.4: the draw reads the picture's third level.
    const ViewTransform view = ViewTransform::scaled(180.0 / 2048);
    const std::uint32_t w = 180, h = 135;
    ViewRenderOptions o;
    o.smooth = false;
    ViewCache cache(ViewCache::thumbnail_budget);
    const std::vector<std::uint8_t> full = render_view_mipmapped(cache, changed, 1, view, w, h, o);
    const std::uint64_t looked_up = kept.tiles_looked_up(), made = kept.made();
    const std::vector<std::uint8_t> small =
        render_small_picture(changed, view, w, h, o, &kept, ViewCache::thumbnail_budget);
    EXPECT_EQ(kept.tiles_looked_up(), looked_up);
    EXPECT_EQ(kept.made(), made);
    const std::optional<LevelReductions::KeptWhole> whole =
        kept.whole_at_most(*changed.layers[0].content_image(), 3);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->level, 3u);
    EXPECT_LE(most_difference(small, full), 8);
}

namespace {

// The bytes of `img`'s reduction inside a `w` x `h` reduced picture, row by row.
std::vector<std::uint8_t> reduced_bytes_of(const TiledImage& img, std::uint32_t w,
                                           std::uint32_t h) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const TileRef t = img.tile({std::int32_t(x / 256), std::int32_t(y / 256)});
            const std::uint8_t* p = t ? t->load()->u8().data() : nullptr;
            for (unsigned c = 0; c < 4; ++c)
                out.push_back(p ? p[((y % 256) * 256 + x % 256) * 4 + c] : 0);
        }
    return out;
}

}  // namespace

// A photo just opened, shown at a quarter: the view's level tiles are its layer reduced, so they
// stand in for its reductions to the byte, at the level shown and, shrunk, at the next one up
// from the tiles of the level shown; past those the view holds nothing to stand in, and what
// the view does not show as the layer's own bytes (another layer, a fade, a mask, a profile the
// screen converts, a channel shown alone, a tile made stale) keeps nothing.
TEST(ShownLevel, TheViewsLevelTilesStandInForALonePhotosReductions) {
    const Document d = photo(1024, 768);
    const TiledImage& img = *d.layers[0].content_image();
    ViewRenderOptions o;
    ViewCache cache(ViewCache::tab_budget);
    // The view keeps its level (2) and the one below.
    render_view_mipmapped(cache, d, 1, ViewTransform::scaled(0.25), 256, 192, o);
    for (const std::uint32_t level : {2u, 3u}) {
        LevelReductions into;
        ASSERT_TRUE(keep_view_reduction(cache, d, level, o, into)) << level;
        const std::optional<TiledImage> stood = into.whole(img, level);
        const std::optional<TiledImage> exact = reduced_image(img, level, nullptr);
        ASSERT_TRUE(stood && exact) << level;
        const std::uint32_t w = 1024 >> level, h = 768 >> level;
        EXPECT_EQ(reduced_bytes_of(*stood, w, h), reduced_bytes_of(*exact, w, h)) << level;
        EXPECT_TRUE(reductions_kept(d, level, into)) << level;
    }
    LevelReductions none;
    EXPECT_FALSE(keep_view_reduction(cache, d, 4, o, none)) << "neither its level nor the one "
                                                               "below is held";

    struct Case {
        const char* what;
        std::function<void(Document&, ViewRenderOptions&, ViewCache&)> edit;
    };
    const Case cases[] = {
        {"a second layer",
         [](Document& p, ViewRenderOptions&, ViewCache&) {
             p.layers.push_back(Layer::make(2, "more", PixelContent{photo_image(p, 9)}));
         }},
        {"faded", [](Document& p, ViewRenderOptions&, ViewCache&) { p.layers[0].opacity = 0.5f; }},
        {"masked", [](Document& p, ViewRenderOptions&,
                      ViewCache&) { p.layers[0].mask = Mask::create(p.pool, false); }},
        {"a profile the screen converts",
         [](Document& p, ViewRenderOptions&, ViewCache&) {
             p.profile = test_support::rgb_profile(test_support::p3_primaries);
         }},
        {"a channel shown alone",
         [](Document&, ViewRenderOptions& v, ViewCache&) { v.channel = 1; }},
        {"a tile made stale",
         [](Document&, ViewRenderOptions&, ViewCache& c) {
             c.invalidate_rect({0, 0, 8, 8}, 2);
         }},
    };
    for (const Case& c : cases) {
        Document p = photo(1024, 768);
        ViewRenderOptions v;
        ViewCache held(ViewCache::tab_budget);
        render_view_mipmapped(held, p, 1, ViewTransform::scaled(0.25), 256, 192, v);
        c.edit(p, v, held);
        LevelReductions into;
        EXPECT_FALSE(keep_view_reduction(held, p, 2, v, into)) << c.what;
        EXPECT_FALSE(into.whole(*p.layers[0].content_image(), 2)) << c.what;
    }
}
