// Big paint strokes replayed through the canvas press, move and release: shown first on the
// canvas at its level, their full-size pixels, their release, undo and save.
#include <functional>
#include <unordered_map>

#include "canvas_rig.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/tasks/editor_step_host.h"
#include "corvel_app/editor/tasks/step_jobs.h"
#include "corvel_app/editor/tool_behaviours/strokes.h"
#include "records/layer_extra.h"
#include "support/canvas_refresh_testing.h"
#include "support/canvas_tools_testing.h"
#include "support/file_tasks_fakes.h"

namespace corvel_app::editor::test {
namespace paint_gestures_test {
namespace {

using ops_test::noisy_photo;

// A layer of noise from `seed` over the picture's `rect`, of alpha `alpha` there.
raster::TiledImage noise_layer(const raster::Document& d, std::uint32_t seed, float alpha,
                               raster::Rect rect) {
    raster::TiledImage img = raster::TiledImage::new_layer_image(d.pool, raster::ColourMode::rgb,
                                                                 raster::SampleDepth::u8);
    raster::FloatBuffer b = raster::FloatBuffer::filled(rect.width(), rect.height(), 4, alpha);
    std::uint32_t v = seed;
    for (std::size_t i = 0; i < b.data.size(); ++i) {
        if (i % 4 == 3) continue;
        v = v * 1664525u + 1013904223u;
        b.data[i] = float((v >> 24) & 0xff) / 255.0f;
    }
    img.write_buffer(rect.x0, rect.y0, b);
    return img;
}

// The pictures the big strokes paint on, 1700 x 1300 over the noisy photo: the layer painted.
using Picture = std::function<std::uint32_t(raster::Document&)>;
std::uint32_t the_photo(raster::Document& d) {
    return d.layers.back().id;
}
// A layer of noise at 80 % alpha on the photo, and above it one at half alpha over the top half,
// faded to 70 %: the middle one painted.
std::uint32_t middle_of_three(raster::Document& d) {
    const std::uint32_t middle =
        ops_test::add_pixel_layer(d, noise_layer(d, 9, 0.8f, {0, 0, 1700, 1300}), "Middle");
    ops_test::add_pixel_layer(d, noise_layer(d, 11, 0.5f, {0, 0, 1700, 650}), "Top");
    d.layers.back().opacity = 0.7f;
    return middle;
}
// An opaque layer of noise on the photo with a mask: whole on the left, 30 % on the right.
std::uint32_t masked_layer(raster::Document& d) {
    const std::uint32_t id =
        ops_test::add_pixel_layer(d, noise_layer(d, 9, 1, {0, 0, 1700, 1300}), "Masked");
    raster::FloatBuffer m = raster::FloatBuffer::filled(1700, 1300, 1, 1);
    for (std::size_t y = 0; y < 1300; ++y)
        for (std::size_t x = 850; x < 1700; ++x) m.data[y * 1700 + x] = 0.3f;
    d.layers.back().mask =
        raster::Mask{raster::TiledImage::mask_from_buffer(d.pool, 0, 0, m), 1.0f, true, true};
    return id;
}
std::uint32_t faded_layer(raster::Document& d) {
    const std::uint32_t id =
        ops_test::add_pixel_layer(d, noise_layer(d, 9, 1, {0, 0, 1700, 1300}), "Faded");
    d.layers.back().opacity = 0.55f;
    d.layers.back().fill_opacity = 0.8f;
    return id;
}
std::uint32_t multiplied_layer(raster::Document& d) {
    const std::uint32_t id =
        ops_test::add_pixel_layer(d, noise_layer(d, 9, 0.9f, {0, 0, 1700, 1300}), "Multiply");
    d.layers.back().blend = raster::BlendMode::multiply;
    d.layers.back().opacity = 0.8f;
    return id;
}

// The canvas a stroke shows first on: 1200 x 900 at `zoom`, unturned.
canvas::view::TileCanvas canvas_at(double zoom) {
    canvas::view::TileCanvas c;
    c.view.view_width = 1200;
    c.view.view_height = 900;
    c.view.transform = {0, 0, zoom, 0};
    return c;
}

// Every layer's pixels and mask of the document, in order.
std::vector<raster::FloatBuffer> planes_of(const raster::Document& d) {
    std::vector<raster::FloatBuffer> out;
    const raster::Rect all{0, 0, std::int32_t(d.width), std::int32_t(d.height)};
    for (const raster::Layer& l : d.layers) {
        if (const raster::TiledImage* img = l.content_image()) out.push_back(img->read_rect(all));
        if (l.mask) out.push_back(l.mask->image.read_rect(all));
    }
    return out;
}

// How far what the live tiles showed over the picture before the stroke lies from the committed
// picture's tiles: the mean difference of a channel, and the share of pixels one of whose
// channels is more than 16 levels off.
struct LookOff {
    double mean = 0, far_share = 0;
    std::size_t pixels = 0;
};
using ShownTiles =
    std::unordered_map<canvas::view::TileKey, std::vector<std::uint8_t>, canvas::view::TileKeyHash>;

// What the canvas shows now where a stroke has live tiles: each over the tile of the picture
// from before the stroke.
ShownTiles shown_on_live_tiles(const canvas::view::TileCanvas& canvas) {
    ShownTiles shown;
    for (const auto& [key, lt] : canvas.live) {
        const canvas::view::TileRequest req{canvas::view::tile_matrix(key, 256), key, 0, 256, 0};
        std::optional<canvas::view::TileBuffer> under = canvas.source->render_tile(req, {});
        if (!under) continue;
        std::vector<std::uint8_t>& px = shown[key];
        px = std::move(under->bytes);
        for (std::size_t i = 0; i < px.size(); ++i) {
            const float a = float(lt.pixels[i / 4 * 4 + 3]) / 255.0f;
            px[i] = std::uint8_t(std::clamp(lt.pixels[i] + px[i] * (1 - a) + 0.5f, 0.0f, 255.0f));
        }
    }
    return shown;
}

LookOff look_off(const canvas::view::TileCanvas& canvas, const ShownTiles& shown) {
    LookOff off;
    std::size_t far = 0;
    double sum = 0;
    for (const auto& [key, bytes] : shown) {
        const canvas::view::TileRequest req{canvas::view::tile_matrix(key, 256), key, 0, 256, 0};
        const std::optional<canvas::view::TileBuffer> now = canvas.source->render_tile(req, {});
        if (!now) continue;
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            int worst = 0;
            for (std::size_t c = 0; c < 3; ++c) {
                const int d = std::abs(int(bytes[i + c]) - int(now->bytes[i + c]));
                worst = std::max(worst, d);
                sum += d;
            }
            far += worst > 16;
            ++off.pixels;
        }
    }
    if (off.pixels) {
        off.mean = sum / double(off.pixels * 3);
        off.far_share = double(far) / double(off.pixels);
    }
    return off;
}

TEST(PaintStrokes, ABigBrushShownFirstOnTheCanvasEndsWithTheFullSizePixels) {
    // The same zigzag of a big soft brush twice over the same picture: once with no canvas to
    // show it (every move's dabs laid at full size on the spot), once on a canvas. At 25 % the
    // moves show the dabs on its live tiles and their full-size work goes on behind, and the
    // stroke stays on the live tiles until its end, sealed there for the committed picture to
    // replace; close up the dabs need more live tiles than the canvas keeps, and the stroke goes
    // the full-size road from its first move. Either way the step must hold the very same pixels.
    // The press's own dab goes the moves' way: on the live tiles at once, its full-size pixels
    // behind, not a big dab's millions laid before the press is answered. The eraser, a layer
    // with others above it, a masked, faded or blended layer, a mask and a selection are shown
    // first too, over the picture the stroke's full coverage would make: what the live tiles
    // show over the picture from before is, but for the shown level's rounding, the committed
    // picture. Paint of a blend other than normal goes the full-size road. The press never
    // shrinks layers itself: pressed before the workers have reduced the other layers, the
    // stroke goes the full-size road, and once they have, its moves are shown first from there.
    // The dabs laid at full size before stay in the picture under the live tiles.
    struct Case {
        const char* name;
        double zoom;
        float size;
        bool shown;
        int moves = 14;
        Tool tool = Tool::brush;
        Picture picture = the_photo;
        bool into_mask = false;
        bool selection = false;
        bool rested = true;      // the other layers reduced ahead before the press
        int reduced_after = -1;  // the moves before the workers reduce them, when not rested
    };
    const Case cases[] = {
        {"at 25 %, shown first", 0.25, 420, true},
        {"at 25 %, a click alone", 0.25, 420, true, 0},
        {"at 100 %, too big for the live tiles", 1, 1900, false},
        {"the eraser", 0.25, 420, true, 14, Tool::eraser},
        {"the eraser, a click alone", 0.25, 420, true, 0, Tool::eraser},
        {"the eraser on a layer between two", 0.25, 420, true, 14, Tool::eraser, middle_of_three},
        {"paint on a layer between two", 0.25, 420, true, 14, Tool::brush, middle_of_three},
        {"paint on a masked layer", 0.25, 420, true, 14, Tool::brush, masked_layer},
        {"paint into a layer's mask", 0.25, 420, true, 14, Tool::brush, masked_layer, true},
        {"the eraser in a layer's mask", 0.25, 420, true, 14, Tool::eraser, masked_layer, true},
        {"paint on a faded layer", 0.25, 420, true, 14, Tool::brush, faded_layer},
        {"the eraser on a multiplied layer", 0.25, 420, true, 14, Tool::eraser, multiplied_layer},
        {"paint on a multiplied layer", 0.25, 420, false, 14, Tool::brush, multiplied_layer},
        {"paint within a selection", 0.25, 420, true, 14, Tool::brush, the_photo, false, true},
        {"the eraser within a selection, between two", 0.25, 420, true, 14, Tool::eraser,
         middle_of_three, false, true},
        {"the eraser between two at 100 %, from the full-size layers", 1, 250, true, 14,
         Tool::eraser, middle_of_three},
        {"the eraser between two, pressed before the layers were reduced", 0.25, 420, false, 14,
         Tool::eraser, middle_of_three, false, false, false},
        {"paint between two, pressed before the layers were reduced", 0.25, 420, false, 14,
         Tool::brush, middle_of_three, false, false, false},
        {"paint between two, the layers reduced after the third move", 0.25, 420, true, 14,
         Tool::brush, middle_of_three, false, false, false, 3},
        {"the eraser within a selection, the layers reduced after the first move", 0.25, 420, true,
         14, Tool::eraser, middle_of_three, false, true, false, 1},
    };
    struct Painted {
        std::vector<raster::FloatBuffer> planes;
        std::size_t live_after_press = 0, live_during = 0;
        std::uint64_t reduced_by_press = 0;
        bool sealed_after = false;
        LookOff look;
    };
    const auto paint = [](const Case& c, bool on_canvas) {
        CanvasRig r;
        canvas::view::TileCanvas canvas = canvas_at(c.zoom);
        if (on_canvas) r.editor->canvas_refresh().attach_canvas(canvas);
        raster::Document d = noisy_photo(1700, 1300);
        r.layer = c.picture(d);
        r.add(std::move(d), r.layer);
        if (c.selection) {
            raster::TiledImage sel = ops_test::selection_with({200, 150, 1300, 1000}, 1);
            sel.write_buffer(700, 500, raster::FloatBuffer::filled(900, 600, 1, 0.5f));
            r.tab().selection = std::move(sel);
        }
        if (c.into_mask) r.editor->layer_queue().set_mask_editing(true);
        reduce_layers_ahead(c.rested);
        r.editor->refresh_canvas(std::nullopt);
        r.editor->canvas_tools().select_tool(c.tool);
        CanvasToolsTesting::tool_settings(*r.editor).brush_size = c.size;
        CanvasToolsTesting::tool_settings(*r.editor).brush_hardness = 0.8f;
        CanvasToolsTesting::tool_settings(*r.editor).brush_flow = 0.7f;
        CanvasToolsTesting::tool_settings(*r.editor).brush_opacity = 1;
        Painted out;
        // The input comes in the canvas's coordinates.
        const double to_view = on_canvas ? c.zoom : 1;
        wait_reduced_ahead();
        const std::shared_ptr<raster::LevelReductions> kept =
            r.editor->canvas_refresh().reductions_of(r.tab().id);
        const std::uint64_t reduced_before = kept->made();
        r.press(300 * to_view, 400 * to_view);
        out.reduced_by_press = kept->made() - reduced_before;
        reduce_layers_ahead(true);
        out.live_after_press = canvas.live.size();
        for (int i = 1; i <= c.moves; ++i) {
            if (on_canvas && i == c.reduced_after + 1) {
                EXPECT_TRUE(canvas.live.empty()) << "at full size until the layers are reduced";
                reduce_ahead(
                    CanvasRefreshTesting::show(r.editor->canvas_refresh()), r.tab().id,
                    std::make_shared<const raster::Document>(r.tab().document().shallow_clone()));
                wait_reduced_ahead();
            }
            const int k = i % 8, x = k < 4 ? k : 8 - k;
            r.move((300 + 250.0 * x + 0.25 * i) * to_view, (400 + (i % 3) * 170.5) * to_view);
        }
        out.live_during = canvas.live.size();
        const ShownTiles shown = shown_on_live_tiles(canvas);
        r.release();
        EXPECT_EQ(r.tab().steps.size(), 2u);
        bool all_sealed = !canvas.live.empty();
        for (const auto& [key, lt] : canvas.live) all_sealed = all_sealed && lt.seal.has_value();
        out.sealed_after = all_sealed;
        out.planes = planes_of(r.tab().document());
        // The program's canvas takes the committed picture on the step's refresh; the rig's
        // stands in for it here.
        if (on_canvas) {
            r.editor->refresh_canvas(std::nullopt);
            out.look = look_off(canvas, shown);
        }
        r.editor->canvas_refresh().detach_canvas(canvas);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raster::Document d = noisy_photo(1700, 1300);
        c.picture(d);
        const std::vector<raster::FloatBuffer> before = planes_of(d);
        const Painted spot = paint(c, false), shown = paint(c, true);
        EXPECT_EQ(spot.live_during, 0u);
        EXPECT_EQ(shown.reduced_by_press, 0u) << "the press shrank layers on the UI thread";
        if (c.shown) {
            if (c.rested) {
                EXPECT_GT(shown.live_after_press, 0u) << "the press was shown on the live tiles";
            }
            EXPECT_GT(shown.live_during, 0u) << "the stroke was shown on the live tiles";
            EXPECT_TRUE(shown.sealed_after);
            EXPECT_GT(shown.look.pixels, 0u);
            EXPECT_LT(shown.look.mean, 0.5) << "the live tiles showed the stroke's picture";
            EXPECT_LT(shown.look.far_share, 0.001) << "the live tiles showed the stroke's picture";
        } else {
            EXPECT_EQ(shown.live_during, 0u) << "live tiles that could not hold it are dropped";
        }
        ASSERT_EQ(shown.planes.size(), spot.planes.size());
        ASSERT_EQ(shown.planes.size(), before.size());
        std::size_t differ = 0, painted = 0;
        for (std::size_t p = 0; p < before.size(); ++p)
            for (std::size_t i = 0; i < before[p].data.size(); ++i) {
                differ += shown.planes[p].data[i] != spot.planes[p].data[i];
                painted += shown.planes[p].data[i] != before[p].data[i];
            }
        EXPECT_EQ(differ, 0u);
        EXPECT_GT(painted, c.moves ? 500'000u : 50'000u) << "the stroke painted";
    }
}

TEST(PaintStrokes, ASecondBigStrokeCoversThePictureTheFirstLeft) {
    // Two big strokes along the same zigzag on the three layers, at 25 %, each pressed once the
    // tab is at rest: the second's live tiles are drawn from the layers reduced for the first
    // where they are still the same, and from the layer the first stroke changed as it is now,
    // so what they show over the picture is, but for the shown level's rounding, the committed
    // one. Made from the changed layer as it was before the first stroke, the second stroke
    // would show that layer's old pixels all along the band.
    struct Case {
        const char* name;
        Tool first;
        bool first_on_photo;  // else on the middle layer
        Tool second;
        bool second_on_top;  // else on the middle layer
    };
    const Case cases[] = {
        {"the eraser on the top layer after the eraser on the middle one", Tool::eraser, false,
         Tool::eraser, true},
        {"the eraser on the middle layer after the brush on the photo", Tool::brush, true,
         Tool::eraser, false},
        {"the brush on the middle layer twice", Tool::brush, false, Tool::brush, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasRig r;
        canvas::view::TileCanvas canvas = canvas_at(0.25);
        r.editor->canvas_refresh().attach_canvas(canvas);
        raster::Document d = noisy_photo(1700, 1300);
        const std::uint32_t photo = d.layers.back().id;
        const std::uint32_t middle = middle_of_three(d);
        const std::uint32_t top = d.layers.back().id;
        r.add(std::move(d), c.first_on_photo ? photo : middle);
        r.editor->refresh_canvas(std::nullopt);
        CanvasToolsTesting::tool_settings(*r.editor).brush_size = 420;
        CanvasToolsTesting::tool_settings(*r.editor).brush_hardness = 0.8f;
        CanvasToolsTesting::tool_settings(*r.editor).brush_flow = 0.7f;
        CanvasToolsTesting::tool_settings(*r.editor).brush_opacity = 1;
        const auto stroke = [&](Tool tool, std::uint32_t layer) {
            r.tab().active_layer = layer;
            r.editor->canvas_tools().select_tool(tool);
            wait_reduced_ahead();
            const std::shared_ptr<raster::LevelReductions> kept =
                r.editor->canvas_refresh().reductions_of(r.tab().id);
            const std::uint64_t reduced_before = kept->made();
            r.press(300 * 0.25, 400 * 0.25);
            EXPECT_EQ(kept->made(), reduced_before) << "the press shrank layers on the UI thread";
            for (int i = 1; i <= 10; ++i) {
                const int k = i % 8, x = k < 4 ? k : 8 - k;
                r.move((300 + 250.0 * x + 0.25 * i) * 0.25, (400 + (i % 3) * 170.5) * 0.25);
            }
            const ShownTiles shown = shown_on_live_tiles(canvas);
            r.release();
            r.editor->refresh_canvas(std::nullopt);
            // As a frame drawing the committed picture lets them go.
            canvas.drop_live_tiles();
            return shown;
        };
        (void)stroke(c.first, c.first_on_photo ? photo : middle);
        const std::size_t steps = r.tab().steps.size();
        const ShownTiles shown = stroke(c.second, c.second_on_top ? top : middle);
        EXPECT_EQ(r.tab().steps.size(), steps + 1);
        ASSERT_FALSE(shown.empty()) << "the second stroke was shown on the live tiles";
        const LookOff off = look_off(canvas, shown);
        EXPECT_GT(off.pixels, 0u);
        EXPECT_LT(off.mean, 0.5) << "the live tiles showed the stroke's picture";
        EXPECT_LT(off.far_share, 0.001) << "the live tiles showed the stroke's picture";
        r.editor->canvas_refresh().detach_canvas(canvas);
    }
}

// A big soft brush's zigzag over the noisy photo, its presses and moves given in the
// canvas's coordinates at `zoom`; `shift` moves the whole stroke.
void big_zigzag(CanvasRig& r, double zoom, double shift = 0) {
    CanvasToolsTesting::tool_settings(*r.editor).brush_size = 420;
    CanvasToolsTesting::tool_settings(*r.editor).brush_hardness = 0.8f;
    CanvasToolsTesting::tool_settings(*r.editor).brush_flow = 0.7f;
    CanvasToolsTesting::tool_settings(*r.editor).brush_opacity = 1;
    r.press((300 + shift) * zoom, 400 * zoom);
    for (int i = 1; i <= 10; ++i) {
        const int k = i % 8, x = k < 4 ? k : 8 - k;
        r.move((300 + shift + 250.0 * x + 0.25 * i) * zoom, (400 + (i % 3) * 170.5) * zoom);
    }
    r.release();
}

bool same_pixels(const raster::TiledImage& a, const raster::TiledImage& b) {
    if (a.tile_coords() != b.tile_coords()) return false;
    return a.read_rect({0, 0, 1700, 1300}).data == b.read_rect({0, 0, 1700, 1300}).data;
}

const raster::TiledImage& layer_of(CanvasRig& r) {
    return *raster::find_layer_by_id(r.tab().document(), r.layer)->content_image();
}

TEST(PaintStrokes, TheCoveredTilesMadeAheadAreThoseAroundThePressAsFarAsTheBrushReaches) {
    // At 100 % (tiles of 256 pixels, 5 x 4 of them in view) the eraser pressed at (1000, 700),
    // in tile (3, 2): the tiles made ahead begin with that one, nearest first; a brush of 64
    // pixels, whose moves stay near the press, has a few of them made, one of 1000 every tile
    // in view.
    struct Case {
        float size;
        std::size_t tiles;
    };
    for (const Case& c : {Case{64, 8}, Case{1000, 20}}) {
        SCOPED_TRACE(c.size);
        CanvasRig r;
        canvas::view::TileCanvas canvas = canvas_at(1);
        r.editor->canvas_refresh().attach_canvas(canvas);
        raster::Document d = noisy_photo(1700, 1300);
        r.layer = the_photo(d);
        r.add(std::move(d), r.layer);
        r.editor->refresh_canvas(std::nullopt);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::eraser);
        CanvasToolsTesting::tool_settings(*r.editor).brush_size = c.size;
        r.press(1000, 700);
        const auto* painting =
            dynamic_cast<const PaintStrokes*>(r.editor->canvas_tools_part().behaviours.dragging());
        ASSERT_TRUE(painting && painting->stroke() && painting->stroke()->shown_first);
        const std::shared_ptr<canvas::view::CoveredAhead>& ahead =
            painting->stroke()->shown_first->ahead;
        ASSERT_TRUE(ahead);
        ASSERT_EQ(ahead->keys().size(), c.tiles);
        EXPECT_EQ(ahead->keys()[0], (canvas::view::TileKey{0, 0, 3, 2}));
        for (const canvas::view::TileKey& k : ahead->keys()) {
            EXPECT_LE(std::abs(k.col - 3), c.tiles < 20 ? 1 : 4) << k.col << ", " << k.row;
            EXPECT_LE(std::abs(k.row - 2), c.tiles < 20 ? 1 : 3) << k.col << ", " << k.row;
        }
        r.release();
        r.editor->canvas_refresh().detach_canvas(canvas);
    }
}

// The reads and the places asked for, each landing when the test hands in its outcome.
struct HeldLandings : test_support::SilentFileTasks {
    std::vector<Done<OpenOutcome>> reads;
    std::vector<Done<PlaceOutcome>> places;
    void read_document(Path, Done<OpenOutcome> done) override { reads.push_back(std::move(done)); }
    void place_bytes(raster::SharedBytes, std::string, raster::Document,
                     Done<PlaceOutcome> done) override {
        places.push_back(std::move(done));
    }
};

TEST(PaintStrokes, AReleasedBigStrokeFinishesBehindAndWhatComesNextSeesItsWholeStep) {
    // Today's pixels: the same strokes laid at full size on the spot, with no canvas to show them.
    const auto on_the_spot = [](int strokes) {
        CanvasRig r;
        raster::Document d = noisy_photo(1700, 1300);
        r.layer = d.layers.back().id;
        r.add(std::move(d), r.layer);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::brush);
        for (int i = 0; i < strokes; ++i) big_zigzag(r, 1, i * 90.0);
        return layer_of(r);
    };
    const raster::TiledImage one = on_the_spot(1), two = on_the_spot(2);
    const raster::TiledImage untouched = *noisy_photo(1700, 1300).layers.back().content_image();
    // What follows the release before the end made behind is handed back, and what the history
    // holds then: the steps in it, the one shown, and the layer of the shown step.
    struct Case {
        const char* name;
        std::function<void(ExecutorRig&)> next;
        std::size_t steps, shown_step;
        const raster::TiledImage* layer;
    };
    const Case cases[] = {
        {"nothing: the end comes back by itself", [](ExecutorRig&) {}, 2, 1, &one},
        {"undo", [](ExecutorRig& r) { r.editor->undo_redo(true, r.clock.at); }, 2, 0, &untouched},
        {"a second stroke", [](ExecutorRig& r) { big_zigzag(r, 0.25, 90); }, 3, 2, &two},
        {"another tool", [](ExecutorRig& r) { r.editor->canvas_tools().select_tool(Tool::eraser); },
         2, 1, &one},
        {"another picture opened", [](ExecutorRig& r) { r.add(noisy_photo(300, 200), {}); }, 2, 1,
         &one},
        // A step job whose snapshot was taken before the stroke's step: the stroke lands first,
        // and the job, stale against it, runs again over it.
        {"a step job landing",
         [](ExecutorRig& r) {
             auto host = std::make_shared<tasks::EditorStepHost>(r.editor->step_jobs_handle(),
                                                                 [&r] { return r.clock.now(); });
             tasks::StepJobs jobs{host, r.executor};
             jobs.launch(r.tab().id, "Tidy",
                         std::make_shared<const tasks::StepFunction>(
                             [](raster::Document&,
                                const tasks::StepContext&) -> ops::EditResult<tasks::StepOutcome> {
                                 return tasks::StepOutcome{};
                             }));
             r.executor.drain();
             EXPECT_EQ(jobs.pending(r.tab().id), 0u);
         },
         3, 2, &one},
        // A revert whose read lands first: the stroke's step goes into the old history at the
        // landing, and the fresh history shows the file's pixels, never the stroke over them.
        {"a revert's read landing",
         [](ExecutorRig& r) {
             HeldLandings files;
             r.editor->files_part().change_file_services(
                 [&](FileServices& s) { s.tasks = &files; });
             r.tab().record.path = "/nowhere/photo.png";
             r.editor->files_part().revert_document(r.tab().id);
             r.prompt.answer(0);
             ASSERT_EQ(files.reads.size(), 1u);
             files.reads[0](OpenOutcome(OpenedFile{noisy_photo(1700, 1300), r.layer}));
             EXPECT_FALSE(r.editor->canvas_tools().ending_stroke()) << "landed with the read";
             r.editor->files_part().change_file_services(
                 [](FileServices& s) { s.tasks = nullptr; });
         },
         1, 0, &untouched},
        // A placed picture landing: the stroke's step comes first, the placed layer over it.
        {"a placed picture landing",
         [](ExecutorRig& r) {
             HeldLandings files;
             r.editor->files_part().change_file_services(
                 [&](FileServices& s) { s.tasks = &files; });
             r.editor->files_part().place_picture(nullptr, "Pasted picture");
             ASSERT_EQ(files.places.size(), 1u);
             files.places[0](PlaceOutcome(
                 raster::Layer::make(0, "Pasted picture",
                                     raster::PixelContent{ops_test::noise_image(
                                         r.tab().document().pool, {0, 0, 40, 30}, 7)})));
             EXPECT_FALSE(r.editor->canvas_tools().ending_stroke()) << "landed with the place";
             r.editor->files_part().change_file_services(
                 [](FileServices& s) { s.tasks = nullptr; });
         },
         3, 2, &one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExecutorRig r(nullptr, true);
        canvas::view::TileCanvas canvas = canvas_at(0.25);
        r.editor->canvas_refresh().attach_canvas(canvas);
        raster::Document d = noisy_photo(1700, 1300);
        r.layer = d.layers.back().id;
        r.add(std::move(d), r.layer);
        r.editor->refresh_canvas(std::nullopt);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::brush);
        big_zigzag(r, 0.25);
        // The release answered without the stroke's step: the live tiles go on showing it.
        ASSERT_TRUE(r.editor->canvas_tools().ending_stroke());
        EXPECT_EQ(r.tab().steps.size(), 1u);
        EXPECT_FALSE(canvas.live.empty());
        c.next(r);
        if (auto* ending = r.editor->canvas_tools().ending_stroke()) ending->end.wait();
        r.executor.run_foreground();
        EXPECT_FALSE(r.editor->canvas_tools().ending_stroke());
        const Editor::Tab& painted = r.editor->tabs.front();
        ASSERT_EQ(painted.steps.size(), c.steps);
        EXPECT_EQ(painted.current_step, c.shown_step);
        EXPECT_EQ(painted.steps[c.steps > 1 ? 1 : 0].label, c.steps > 1 ? "Paint" : "Opened");
        EXPECT_TRUE(same_pixels(
            *raster::find_layer_by_id(painted.document(), r.layer)->content_image(), *c.layer));
        r.editor->canvas_refresh().detach_canvas(canvas);
    }
}

// A canvas port that hands the tile canvas its picture on each refresh, as the program's does.
struct HandingCanvas : NullCanvas {
    Editor* editor = nullptr;
    void refresh(std::optional<IntRect> changed) override {
        editor->canvas_refresh().hand_canvas_picture(changed);
    }
};
TEST(PaintStrokes, AnUndoOfABigStrokeShowsThePictureFromBeforeInTheFirstFrame) {
    // A canvas on a pool whose jobs run only when the test says, as under load: every tile the
    // undo asks for is still on its way when the first frame after it is drawn. That frame
    // shows the picture from before the stroke and no live tile of the stroke: from the tiles
    // the canvas drew of it, or, once the step's own tiles replaced them, drawn at the level
    // shown. The step is in the history behind the undo, for a redo.
    struct Case {
        const char* name;
        bool end_first;  // the stroke's end is handed back before the undo
        bool tiles_in;   // and the step's tiles are drawn
    };
    const Case cases[] = {{"undone while its end is made behind", false, false},
                          {"undone once its step is in", true, false},
                          {"undone once its step's tiles are shown", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandingCanvas port;
        ExecutorRig r(&port);
        port.editor = r.editor.get();
        canvas::view::TileCanvas canvas = canvas_at(0.25);
        std::vector<std::function<void()>> posted;
        canvas.use_pool([&](std::function<void()> j) { posted.push_back(std::move(j)); }, 4);
        canvas.maker = std::make_shared<canvas::view::BufferImageMaker>();
        *canvas.bounds = canvas::view::CanvasBounds{0, 0, 1200, 900};
        r.editor->canvas_refresh().attach_canvas(canvas);
        raster::Document d = noisy_photo(1700, 1300);
        r.layer = d.layers.back().id;
        r.add(std::move(d), r.layer);
        r.editor->refresh_canvas(std::nullopt);
        std::uint32_t ms = 0;
        auto frame = [&] {
            return canvas.prepare_frame(1, canvas::view::MonoTime{0, ++ms * 1000000});
        };
        for (int i = 0; i < 40 && !(frame(), canvas.last_frame_complete()); ++i) {
            std::vector<std::function<void()>> jobs = std::move(posted);
            posted.clear();
            for (auto& j : jobs) j();
        }
        ASSERT_TRUE(canvas.last_frame_complete());
        auto bytes_of = [](const canvas::view::TileDraw& t) {
            const auto* b = dynamic_cast<const canvas::view::BufferImage*>(t.image.get());
            return b ? b->bytes : std::vector<std::uint8_t>{};
        };
        const canvas::view::CanvasFrame before = frame();
        CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::brush);
        big_zigzag(r, 0.25);
        ASSERT_TRUE(r.editor->canvas_tools().ending_stroke());
        ASSERT_FALSE(canvas.live.empty());
        frame();
        if (c.end_first) {
            r.editor->canvas_tools().ending_stroke()->end.wait();
            r.executor.run_foreground();
            ASSERT_EQ(r.tab().current_step, 1u);
            frame();
        }
        if (c.tiles_in) {
            for (int i = 0; i < 40 && !canvas.last_frame_complete(); ++i) {
                std::vector<std::function<void()>> jobs = std::move(posted);
                posted.clear();
                for (auto& j : jobs) j();
                frame();
            }
            ASSERT_TRUE(canvas.last_frame_complete());
        }
        r.editor->undo_redo(true, r.clock.at);
        const canvas::view::CanvasFrame after = frame();
        EXPECT_EQ(after.live_epoch, 0u) << "a live tile of the stroke is drawn";
        ASSERT_EQ(after.draws.size(), before.draws.size());
        // Drawn at the level shown, a pixel may be a rounding off; the stroke is black.
        std::size_t far = 0, pixels = 0;
        for (std::size_t i = 0; i < before.draws.size(); ++i) {
            EXPECT_EQ(after.draws[i].rect, before.draws[i].rect);
            const std::vector<std::uint8_t> a = bytes_of(after.draws[i]),
                                            b = bytes_of(before.draws[i]);
            ASSERT_EQ(a.size(), b.size()) << "tile " << i;
            for (std::size_t k = 0; k < a.size(); k += 4, ++pixels)
                for (std::size_t ch = 0; ch < 3; ++ch)
                    if (std::abs(int(a[k + ch]) - int(b[k + ch])) > 16) {
                        ++far;
                        break;
                    }
        }
        EXPECT_GT(pixels, 0u);
        EXPECT_LT(double(far), 0.001 * double(pixels)) << "pixels off the picture from before";
        if (auto* ending = r.editor->canvas_tools().ending_stroke()) ending->end.wait();
        r.executor.run_foreground();
        EXPECT_FALSE(r.editor->canvas_tools().ending_stroke());
        ASSERT_EQ(r.tab().steps.size(), 2u);
        EXPECT_EQ(r.tab().current_step, 0u);
        r.editor->undo_redo(false, r.clock.at);
        EXPECT_EQ(r.tab().current_step, 1u) << "the redo brings the stroke back";
        r.editor->canvas_refresh().detach_canvas(canvas);
    }
}

// The file tasks of a save that keeps the document it was handed and writes nothing.
struct KeptSave : FileTasks {
    std::optional<raster::Document> saved;
    void read_document(std::filesystem::path, std::function<void(OpenOutcome)>) override {}
    void save_document(raster::Document d, std::filesystem::path, bool,
                       std::function<void(SaveOutcome)>) override {
        saved = std::move(d);
    }
    SaveTarget save_target(const std::filesystem::path& p, bool) override { return {p, false}; }
    void place_file(std::filesystem::path, raster::Document,
                    std::function<void(PlaceOutcome)>) override {}
    void place_bytes(raster::SharedBytes, std::string, raster::Document,
                     std::function<void(PlaceOutcome)>) override {}
    SaveTarget export_target(const std::filesystem::path& p, picture_io::ExportFormat,
                             bool) override {
        return {p, false};
    }
    void export_document(raster::Document, std::filesystem::path, ExportOptions,
                         std::function<void(ExportOutcome)>) override {}
    void run_folder(std::vector<actions::Step>, std::filesystem::path, std::filesystem::path,
                    ExportOptions, std::function<void(actions::FolderRunResult)>) override {}
    void read_journal(std::filesystem::path, std::string,
                      std::function<void(RecoveryOutcome)>) override {}
};

TEST(PaintStrokes, ASaveRightAfterABigStrokesReleaseWritesTheWholeStroke) {
    CanvasRig spot;
    raster::Document d = noisy_photo(1700, 1300);
    spot.layer = d.layers.back().id;
    spot.add(d.shallow_clone(), spot.layer);
    CanvasToolsTesting::tool_state(*spot.editor).set_tool(Tool::brush);
    big_zigzag(spot, 1);

    ExecutorRig r;
    KeptSave files;
    r.editor->files_part().change_file_services([&](FileServices& s) { s.tasks = &files; });
    canvas::view::TileCanvas canvas = canvas_at(0.25);
    r.editor->canvas_refresh().attach_canvas(canvas);
    r.layer = spot.layer;
    r.add(std::move(d), r.layer).record.path = "/nowhere/photo.psd";
    r.editor->refresh_canvas(std::nullopt);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::brush);
    big_zigzag(r, 0.25);
    ASSERT_TRUE(r.editor->canvas_tools().ending_stroke()) << "the end is made behind";
    r.editor->files_part().save_document(r.tab().id, false);
    ASSERT_TRUE(files.saved);
    EXPECT_TRUE(same_pixels(*raster::find_layer_by_id(*files.saved, r.layer)->content_image(),
                            layer_of(spot)));
    r.executor.run_foreground();
    EXPECT_EQ(r.tab().steps.size(), 2u);
    r.editor->canvas_refresh().detach_canvas(canvas);
}

}  // namespace
}  // namespace paint_gestures_test
}  // namespace corvel_app::editor::test
