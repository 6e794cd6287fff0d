// Files written by independent programs: ag-psd (its own dump of each file is the oracle of the
// tree) and ImageMagick (its own decode of each file is the oracle of the pixels).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "common/json.h"
#include "psd/import.h"
#include "raster/composite.h"
#include "support/corpus.h"
#include "support/oracle.h"

namespace oracle_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Reads a whole file. One that can't be opened gives an empty vector and no error, so callers
// notice it through a later parse or size check.
Bytes slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), {});
}

// Makes an empty directory. The process id keeps runs at the same time apart, and remove_all
// clears what an earlier process with that id left behind. The tests delete the directory at their
// end, so a failed ASSERT, which returns early, leaves the files there to look at.
fs::path temp_dir(const std::string& name) {
    fs::path d =
        fs::temp_directory_path() / ("lumara-psd-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// True only when the command exits with 0; its output is thrown away. The string goes through the
// shell, so shell builtins such as `command -v` work and paths need quoting by the caller.
bool run(const std::string& cmd) {
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

// Created at the first import and shared by the later ones.
std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(raster::TilePool::unlimited);
    return p;
}

// From the blend names in the dump to this library's modes. Walk looks names up with at(), so one
// that is absent throws and fails the test instead of passing as normal.
const std::map<std::string, raster::BlendMode> ag_blends = {
    {"pass through", raster::BlendMode::pass_through},
    {"normal", raster::BlendMode::normal},
    {"dissolve", raster::BlendMode::dissolve},
    {"darken", raster::BlendMode::darken},
    {"multiply", raster::BlendMode::multiply},
    {"color burn", raster::BlendMode::color_burn},
    {"linear burn", raster::BlendMode::linear_burn},
    {"darker color", raster::BlendMode::darker_color},
    {"lighten", raster::BlendMode::lighten},
    {"screen", raster::BlendMode::screen},
    {"color dodge", raster::BlendMode::color_dodge},
    {"linear dodge", raster::BlendMode::linear_dodge},
    {"lighter color", raster::BlendMode::lighter_color},
    {"overlay", raster::BlendMode::overlay},
    {"soft light", raster::BlendMode::soft_light},
    {"hard light", raster::BlendMode::hard_light},
    {"vivid light", raster::BlendMode::vivid_light},
    {"linear light", raster::BlendMode::linear_light},
    {"pin light", raster::BlendMode::pin_light},
    {"hard mix", raster::BlendMode::hard_mix},
    {"difference", raster::BlendMode::difference},
    {"exclusion", raster::BlendMode::exclusion},
    {"subtract", raster::BlendMode::subtract},
    {"divide", raster::BlendMode::divide},
    {"hue", raster::BlendMode::hue},
    {"saturation", raster::BlendMode::saturation},
    {"color", raster::BlendMode::color},
    {"luminosity", raster::BlendMode::luminosity}};

// The same for adjustment types. Selective color is absent on purpose of the lookup: Walk handles
// it before it gets here, because that layer is kept as raw bytes and has no AdjustmentKind.
const std::map<std::string, records::AdjustmentKind> ag_adjustments = {
    {"levels", records::AdjustmentKind::levels},
    {"curves", records::AdjustmentKind::curves},
    {"brightness/contrast", records::AdjustmentKind::brightness_contrast},
    {"hue/saturation", records::AdjustmentKind::hue_saturation},
    {"color balance", records::AdjustmentKind::color_balance},
    {"invert", records::AdjustmentKind::invert},
    {"threshold", records::AdjustmentKind::threshold},
    {"posterize", records::AdjustmentKind::posterize},
    {"exposure", records::AdjustmentKind::exposure},
    {"vibrance", records::AdjustmentKind::vibrance},
    {"black & white", records::AdjustmentKind::black_white},
    {"photo filter", records::AdjustmentKind::photo_filter},
    {"channel mixer", records::AdjustmentKind::channel_mixer},
    {"gradient map", records::AdjustmentKind::gradient_map}};

// The records that become layers, in the order the tree lists them depth first (children
// before their group), which is the file's record order without the dividers.
std::vector<const psd::PsdLayer*> layer_records(const psd::PsdFile& f) {
    // The pointers lead into f.layers, so the PsdFile must outlive the result and its layer list
    // must not change.
    std::vector<const psd::PsdLayer*> out;
    for (const auto& r : f.layers) {
        auto s = psd::read_section_divider(r.blocks);
        // Only dividers are left out. Folder records stay, because a group takes its name, blend
        // mode and other fields from its folder record.
        if (s && s->kind == psd::SectionKind::Kind::divider) continue;
        out.push_back(&r);
    }
    return out;
}

// The pixels agpsd_files.js writes for a layer of seed `seed`.
std::array<std::uint8_t, 4> ag_pixel(int x, int y, int seed) {
    // x and y count from the layer's own corner. Alpha is 0 where (3x + y) is a multiple of 5, one
    // pixel in five along a row. With seed 1, pixel (1, 2) has red 38, green 27, blue 6 and alpha
    // 0.
    return {std::uint8_t((x * 7 + seed * 31) & 255), std::uint8_t((y * 5 + seed * 17) & 255),
            std::uint8_t((x + y + seed * 3) & 255), std::uint8_t((x * 3 + y) % 5 == 0 ? 0 : 255)};
}

// Compares three views of one file in step: the dump's tree, the imported tree and the flat list
// of records. `next` is the place in that list and is shared by all levels of the recursion, so
// one Walk serves one file and one pass.
struct Walk {
    const std::vector<const psd::PsdLayer*>& records;
    std::size_t next = 0;
    // Not touched by compare(); the test raises it when it has checked a layer's pixels.
    int pixel_layers_checked = 0;

    // Checks one level of the tree and, through recursion, those below it. An ASSERT leaves only
    // the current call, so after a failure inside a group the outer levels go on with `next` too
    // low, and their messages may merely follow from the first one.
    void compare(const common::Json& want, const raster::LayerList& got, const std::string& path) {
        ASSERT_EQ(want.size(), got.size()) << path;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const common::Json& w = want[i];
            const raster::Layer& L = got[i];
            const std::string where = path + "/" + w["name"].get<std::string>();
            const std::string kind = w["kind"];
            // Must come before a record is taken. The children's records precede their group's:
            // for a group holding a and b the list is a, b, group, and taking one first would pair
            // the group with a.
            if (kind == "group") compare(w["children"], *L.children(), where);
            ASSERT_LT(next, records.size()) << where;
            const psd::PsdLayer& rec = *records[next++];
            EXPECT_EQ(L.name, w["name"].get<std::string>()) << where;
            EXPECT_EQ(L.blend, ag_blends.at(w["blendMode"])) << where;
            EXPECT_NEAR(L.opacity, w["opacity"].get<double>(), 1e-6) << where;
            EXPECT_NEAR(L.fill_opacity, w["fillOpacity"].get<double>(), 1e-6) << where;
            EXPECT_EQ(L.visible, !w["hidden"].get<bool>()) << where;
            EXPECT_EQ(L.clipped, w["clipping"].get<bool>()) << where;
            // The rectangle is compared on the parsed record, since the imported layer doesn't
            // show it directly. Groups are left out.
            if (kind != "group") {
                EXPECT_EQ(rec.left, w["left"].get<int>()) << where;
                EXPECT_EQ(rec.top, w["top"].get<int>()) << where;
                EXPECT_EQ(rec.right, w["right"].get<int>()) << where;
                EXPECT_EQ(rec.bottom, w["bottom"].get<int>()) << where;
            }
            if (kind == "group") {
                // The dump's `opened` is held against the open state that the importer took from
                // the section type.
                EXPECT_EQ(std::get<raster::GroupContent>(L.kind).open, w["opened"].get<bool>())
                    << where;
            } else if (kind.rfind("adjustment:", 0) == 0) {
                // 11 is the length of "adjustment:", which leaves the type's name.
                std::string type = kind.substr(11);
                // The importer doesn't turn this block into a typed adjustment here, so the layer
                // must carry it under its original key.
                if (type == "selective color") {
                    ASSERT_TRUE(std::holds_alternative<raster::KeptAdjustmentContent>(L.kind))
                        << where;
                    EXPECT_EQ(std::get<raster::KeptAdjustmentContent>(L.kind).key,
                              psd::key_of("selc"));
                } else {
                    ASSERT_TRUE(std::holds_alternative<raster::AdjustmentContent>(L.kind)) << where;
                    const records::Adjustment& a =
                        *std::get<raster::AdjustmentContent>(L.kind).adjustment;
                    EXPECT_EQ(records::kind_of(a), ag_adjustments.at(type)) << where;
                    if (type == "gradient map") {
                        const auto& map = std::get<records::adjust::GradientMap>(a);
                        const auto& ws = w["gradient"]["colorStops"];
                        // An ASSERT, because the loop below indexes both lists with the same i.
                        ASSERT_EQ(map.stops.size(), ws.size()) << where;
                        for (std::size_t i = 0; i < ws.size(); ++i) {
                            EXPECT_NEAR(map.stops[i].position, ws[i]["location"].get<double>(),
                                        1e-4)
                                << where << " stop " << i;
                            // The dump has colours from 0 to 255 and the importer from 0 to 1. The
                            // tolerance of 0.01 is about two and a half steps of 255.
                            for (int c = 0; c < 3; ++c)
                                EXPECT_NEAR(map.stops[i].color[c],
                                            ws[i]["color"][c].get<double>() / 255, 1e-2)
                                    << where << " stop " << i;
                        }
                    }
                }
            } else if (kind == "fill:color") {
                // "fill:color" is the fill with a single colour; no value is compared, just the
                // kind of fill.
                ASSERT_TRUE(std::holds_alternative<raster::FillContent>(L.kind)) << where;
                const auto& fill = *std::get<raster::FillContent>(L.kind).fill;
                ASSERT_TRUE(std::holds_alternative<raster::SolidFill>(fill)) << where;
            } else if (kind == "fill:solid") {
                // "fill:solid", despite the word, is a gradient: the content must hold a
                // raster::Gradient, and the dump entry has stops, a style and an angle.
                ASSERT_TRUE(std::holds_alternative<raster::FillContent>(L.kind)) << where;
                const auto& g =
                    std::get<raster::Gradient>(*std::get<raster::FillContent>(L.kind).fill);
                EXPECT_EQ(g.kind, raster::GradientKind::radial);
                const auto& wg = w["gradient"];
                EXPECT_EQ(wg["style"], "radial");
                // The dump gives the scale as a fraction and the importer in percent, so 0.8 there
                // is 80 here.
                EXPECT_NEAR(g.scale, wg["scale"].get<double>() * 100, 1e-3) << where;
                EXPECT_NEAR(g.angle, wg["angle"].get<double>(), 1e-3) << where;
                const auto& ws = wg["colorStops"];
                ASSERT_EQ(g.stops.size(), ws.size()) << where;
                for (std::size_t i = 0; i < ws.size(); ++i) {
                    EXPECT_NEAR(g.stops[i].position, ws[i]["location"].get<double>(), 1e-4)
                        << where << " stop " << i;
                    // Three components, as the document is RGB; the loop below reads that many.
                    ASSERT_EQ(g.stops[i].color.size(), 3u);
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(g.stops[i].color[c], ws[i]["color"][c].get<double>() / 255,
                                    1e-2)
                            << where << " stop " << i;
                }
                // Opacity has stops of its own, whose number and positions need not match the
                // colour stops.
                const auto& wo = wg["opacityStops"];
                ASSERT_EQ(g.opacity.size(), wo.size()) << where;
                for (std::size_t i = 0; i < wo.size(); ++i) {
                    EXPECT_NEAR(g.opacity[i].position, wo[i]["location"].get<double>(), 1e-4);
                    EXPECT_NEAR(g.opacity[i].opacity, wo[i]["opacity"].get<double>(), 1e-4);
                }
            } else if (kind == "text") {
                ASSERT_TRUE(std::holds_alternative<raster::TextContent>(L.kind)) << where;
                std::string text = w["text"];
                // The dump keeps the carriage returns that separate lines in the file, while the
                // importer turns them into newlines.
                std::replace(text.begin(), text.end(), '\r', '\n');
                EXPECT_EQ(std::get<raster::TextContent>(L.kind).text, text) << where;
            } else {
                // Whatever kind has no branch above must be a plain pixel layer. A new kind in the
                // dump therefore fails here until it gets its own branch.
                ASSERT_TRUE(std::holds_alternative<raster::PixelContent>(L.kind)) << where;
            }
            if (w.contains("mask")) {
                const auto& m = w["mask"];
                // Both the layer's mask and the record's are needed: the rectangle is read from
                // the record, the enabled state and the image from the layer.
                ASSERT_TRUE(L.mask && rec.mask) << where;
                EXPECT_EQ(rec.mask->left, m["left"].get<int>()) << where;
                EXPECT_EQ(rec.mask->top, m["top"].get<int>()) << where;
                EXPECT_EQ(rec.mask->right, m["right"].get<int>()) << where;
                EXPECT_EQ(rec.mask->bottom, m["bottom"].get<int>()) << where;
                EXPECT_EQ(L.mask->enabled, !m["disabled"].get<bool>()) << where;
                // The default is one of two values, 0 or 255, so the middle is enough to tell them
                // apart.
                EXPECT_EQ(L.mask->image.default_value(),
                          m["defaultColor"].get<int>() >= 128 ? 1.0f : 0.0f);
            } else {
                EXPECT_FALSE(L.mask) << where;
            }
            if (w.contains("vectorMask")) {
                ASSERT_TRUE(L.vector_mask) << where;
                // The number of knots in the first subpath. A subpath of 4 knots makes 6 elements.
                int knots = w["vectorMask"]["knots"][0];
                EXPECT_EQ(L.vector_mask->path.size(), std::size_t(knots + 2))
                    << where;  // move, cubics, close
                EXPECT_EQ(L.vector_mask->inverted, w["vectorMask"]["invert"].get<bool>());
            } else {
                EXPECT_FALSE(L.vector_mask) << where;
            }
            // Unlike the masks above, locks absent from the dump are not checked to be off. The
            // dump's `composite` is the lock on pixels.
            if (w.contains("locks")) {
                EXPECT_EQ(L.locks.transparency, w["locks"]["transparency"].get<bool>()) << where;
                EXPECT_EQ(L.locks.pixels, w["locks"]["composite"].get<bool>()) << where;
                EXPECT_EQ(L.locks.position, w["locks"]["position"].get<bool>()) << where;
            }
        }
    }
};

}  // namespace

// A script writes three files with ag-psd, along with a JSON dump of what ag-psd reads from each.
// The trees are compared for all three, fixed gradient values for adjust.psd and pixels for
// tree.psd.
TEST(PsdOracle, AgPsdFilesOpenWithTheTreeAgPsdReads) {
    const fs::path modules = test_support::source_dir() / ".deps" / "node-psd" / "node_modules";
    // Checked before the script is run, so a machine without the package doesn't report a failure
    // of the importer.
    LUMARA_SKIP_WITHOUT_ORACLE(!fs::is_directory(modules / "ag-psd"),
                               "ag-psd (scripts/setup.d/ag-psd.sh)");
    const fs::path dir = temp_dir("agpsd");
    const fs::path script = test_support::source_dir() / "tests" / "psd" / "agpsd_files.js";
    // The script gets the place of the modules and the output directory. Without a clean exit
    // there are no files to compare, hence the ASSERT.
    ASSERT_TRUE(
        run("node '" + script.string() + "' '" + modules.string() + "' '" + dir.string() + "'"));
    int files = 0;
    for (const char* name : {"tree.psd", "blends.psd", "adjust.psd"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = slurp(dir / name);
        // The file is read twice, once for the pointer and once for the size. Both temporaries
        // live until the end of the full expression, by which time the string has copied the
        // bytes.
        auto dump = common::parse_json_strict(std::string(
            reinterpret_cast<const char*>(slurp(dir / (std::string(name) + ".json")).data()),
            slurp(dir / (std::string(name) + ".json")).size()));
        ASSERT_TRUE(dump.ok());
        // The same bytes are parsed once more without import, because the records hold rectangles
        // that Walk and the pixel check need.
        auto file = psd::read_psd_header(bytes, raster::DecodeLimits::opening());
        ASSERT_TRUE(file.ok()) << file.error().message;
        auto doc = psd::import_psd_document(bytes, raster::DecodeLimits::opening(), pool());
        ASSERT_TRUE(doc.ok()) << doc.error().message;
        EXPECT_EQ(doc->width, (*dump)["width"].get<std::uint32_t>());
        EXPECT_EQ(doc->height, (*dump)["height"].get<std::uint32_t>());
        // Points into *file, which stays in scope for as long as the list and the Walk that refers
        // to it.
        auto records = layer_records(*file);
        Walk walk{records};
        walk.compare((*dump)["children"], doc->layers, "");
        // Records left over would mean that the importer lost a layer that both trees happen to
        // agree on.
        EXPECT_EQ(walk.next, records.size());
        ++files;
        if (std::string(name) == "adjust.psd") {
            // The values agpsd_files.js meant, whatever either reader makes of them.
            for (const raster::Layer& L : doc->layers) {
                if (L.name == "Gradient fill") {
                    const auto& g =
                        std::get<raster::Gradient>(*std::get<raster::FillContent>(L.kind).fill);
                    EXPECT_FLOAT_EQ(g.scale, 80.0f);
                    EXPECT_FLOAT_EQ(g.angle, 45.0f);
                    ASSERT_EQ(g.stops.size(), 2u);
                    EXPECT_FLOAT_EQ(g.stops[0].position, 0.0f);
                    EXPECT_FLOAT_EQ(g.stops[1].position, 0.25f);
                    ASSERT_EQ(g.opacity.size(), 2u);
                    EXPECT_FLOAT_EQ(g.opacity[1].position, 1.0f);
                    // The end of the opacity ramp: half opaque at position 1, independent of the
                    // colour stop at 0.25.
                    EXPECT_FLOAT_EQ(g.opacity[1].opacity, 0.5f);
                } else if (L.name == "Gradient map") {
                    const auto& map = std::get<records::adjust::GradientMap>(
                        *std::get<raster::AdjustmentContent>(L.kind).adjustment);
                    ASSERT_EQ(map.stops.size(), 2u);
                    EXPECT_FLOAT_EQ(map.stops[1].position, 0.75f);
                    EXPECT_NEAR(map.stops[1].color[1], 128.0f / 255, 1e-3);
                }
            }
        }
        if (std::string(name) != "tree.psd") continue;
        // Pixels: the generator's values, seeds as the script gives them.
        const std::map<std::string, int> seeds = {
            {"Bottom", 1}, {"In outer", 2}, {"Deep 1", 3}, {"Deep 2", 4}};
        std::vector<const raster::Layer*> all;
        // Lists the layers with children before their group, the order of layer_records(), so that
        // all[i] and records[i] are the same layer. It is a std::function because the lambda has
        // to call itself by name.
        std::function<void(const raster::LayerList&)> collect = [&](const auto& list) {
            for (const auto& l : list) {
                if (l.children()) collect(*l.children());
                all.push_back(&l);
            }
        };
        collect(doc->layers);
        for (std::size_t i = 0; i < all.size(); ++i) {
            auto s = seeds.find(all[i]->name);
            if (s == seeds.end()) continue;
            const psd::PsdLayer& rec = *records[i];
            raster::Rect r{rec.left, rec.top, rec.right, rec.bottom};
            // The rectangle is in document coordinates, but the buffer starts at its corner, so x
            // and y below count from the layer's corner as ag_pixel() expects.
            raster::FloatBuffer px = all[i]->content_image()->read_rect(r);
            for (std::uint32_t y = 0; y < r.height(); ++y)
                for (std::uint32_t x = 0; x < r.width(); ++x) {
                    auto want = ag_pixel(int(x), int(y), s->second);
                    const float* got = px.pixel(x, y);
                    // Where alpha is 0 only the alpha is compared; the colour of such a pixel is
                    // not visible and isn't held to a value.
                    if (want[3] == 0) {
                        EXPECT_EQ(got[3], 0.0f);
                        continue;
                    }
                    for (int c = 0; c < 4; ++c)
                        ASSERT_EQ(std::lround(got[c] * 255), want[c])
                            << all[i]->name << " " << x << "," << y;
                }
            ++walk.pixel_layers_checked;
        }
        EXPECT_EQ(walk.pixel_layers_checked, 4);
    }
    EXPECT_EQ(files, 3);
    fs::remove_all(dir);
}

namespace {

// ImageMagick's own decode of one image of a file as raw big-endian samples.
Bytes magick_raw(const fs::path& file, int index, const char* format, int depth) {
    // `index` 0 is the merged image and 1 onwards are the layers, bottom first. It is part of the
    // output name so that several images of one file don't overwrite each other.
    fs::path out = file.string() + "." + std::to_string(index) + ".raw";
    std::string cmd = "convert '" + file.string() + "[" + std::to_string(index) + "]' -depth " +
                      std::to_string(depth) + " -endian MSB " + format + ":'" + out.string() + "'";
    // An EXPECT doesn't stop here: after a failed conversion slurp() returns an empty vector, and
    // the size checks in the callers end the test.
    EXPECT_TRUE(run(cmd)) << cmd;
    return slurp(out);
}

}  // namespace

// ImageMagick writes a file for each case and decodes it again to raw samples, which must equal
// the flat reader's bit for bit. No tolerance is needed, because both sides are integers at the
// file's own depth.
TEST(PsdOracle, ImageMagickFilesMatchItsOwnDecodeExactly) {
    LUMARA_SKIP_WITHOUT_ORACLE(!run("command -v convert"), "ImageMagick convert");
    const fs::path dir = temp_dir("magick");
    struct Case {
        const char* name;
        // Pasted into a shell command, so quotes within it are the shell's.
        const char* make;  // convert arguments producing the file
        const char* raw;   // ImageMagick's raw format of the merged image
        int depth;
        raster::ColourMode mode;
        bool invert;  // CMYK planes store 255 for no ink; ImageMagick gives ink
    };
    // The sides are unequal in each case, so mixing up width and height would displace the
    // samples.
    const std::vector<Case> cases = {
        {"rgb8.psd", "-size 37x23 gradient:red-blue -depth 8", "rgb", 8, raster::ColourMode::rgb,
         false},
        {"rgb16.psd", "-size 37x23 gradient:yellow-navy -depth 16", "rgb", 16,
         raster::ColourMode::rgb, false},
        {"gray8.psd", "-size 29x17 gradient: -colorspace Gray -depth 8", "gray", 8,
         raster::ColourMode::gray, false},
        {"gray16.psd", "-size 29x17 gradient: -colorspace Gray -depth 16", "gray", 16,
         raster::ColourMode::gray, false},
        {"cmyk8.psd", "-size 31x19 gradient:orange-teal -colorspace CMYK -depth 8", "cmyk", 8,
         raster::ColourMode::cmyk, true},
        {"big.psb", "-size 41x13 plasma:fractal -seed 3 -depth 8", "rgb", 8,
         raster::ColourMode::rgb, false},
        {"rle.psd",
         "-size 64x40 xc:red -fill blue -draw 'rectangle 10,10 40,30' -alpha off -depth 8 "
         "-compress RLE",
         "rgb", 8, raster::ColourMode::rgb, false},
        {"zip.psd", "-size 64x40 gradient:red-blue -depth 8 -compress Zip", "rgb", 8,
         raster::ColourMode::rgb, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / c.name;
        // Names the output format outright, so the large document variant is written and not left
        // to the file's extension.
        const std::string prefix = std::string(c.name).ends_with(".psb") ? "PSB:" : "";
        ASSERT_TRUE(run(std::string("convert ") + c.make + " '" + prefix + file.string() + "'"));
        const Bytes bytes = slurp(file);
        auto flat = psd::read_psd_flat_picture(bytes, raster::DecodeLimits::opening());
        ASSERT_TRUE(flat.ok()) << flat.error().message;
        EXPECT_EQ(flat->picture.mode, c.mode);
        const Bytes want = magick_raw(file, 0, c.raw, c.depth);
        const auto& s = flat->picture.samples;
        // Counts samples, not bytes: 37 * 23 * 3 = 2553 for rgb8.psd. At 16 bits the raw file is
        // twice that long.
        const std::size_t n =
            flat->picture.width * flat->picture.height * raster::colour_channels(c.mode);
        // With an extra channel the interleaved samples would have a longer stride than the raw
        // ones, and one index i could not serve both.
        ASSERT_EQ(flat->picture.extra_channels, 0);
        ASSERT_EQ(want.size(), n * (c.depth / 8));
        for (std::size_t i = 0; i < n; ++i) {
            // Two raw bytes make a sample, the high one first: 0x12, 0x34 is 0x1234.
            unsigned expect = c.depth == 8 ? want[i] : unsigned(want[2 * i] << 8 | want[2 * i + 1]);
            // Turns ImageMagick's ink into the stored form: no ink, 0, becomes 255 at 8 bits.
            if (c.invert) expect = (c.depth == 8 ? 255u : 65535u) - expect;
            unsigned got = c.depth == 8 ? s.u8()[i] : s.u16()[i];
            ASSERT_EQ(got, expect) << i;
        }
        // The document road opens the same file as one Background layer holding those samples.
        auto doc = psd::import_psd_document(bytes, raster::DecodeLimits::opening(), pool());
        ASSERT_TRUE(doc.ok()) << doc.error().message;
        EXPECT_EQ(doc->mode, c.mode);
        EXPECT_EQ(doc->depth, c.depth == 16 ? raster::SampleDepth::u16 : raster::SampleDepth::u8);
    }
    fs::remove_all(dir);
}

// The first image in the command becomes the merged picture, and the two in parentheses become
// layers at their own offsets. Each is compared with ImageMagick's decode of that one layer.
TEST(PsdOracle, ImageMagickLayersMatchItsOwnDecodeOfEachLayer) {
    LUMARA_SKIP_WITHOUT_ORACLE(!run("command -v convert"), "ImageMagick convert");
    const fs::path dir = temp_dir("magick-layers");
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        const fs::path file = dir / ("layers" + std::to_string(depth) + ".psd");
        const std::string cmd =
            "convert -size 50x30 xc:'rgb(200,100,50)' "
            "\\( -size 20x12 gradient:red-green -repage +3+4 \\) "
            "\\( -size 9x7 plasma:fractal -seed 5 -alpha set -channel A -evaluate set 50% +channel "
            "-repage +30+12 \\) "
            "-depth " +
            std::to_string(depth) + " '" + file.string() + "'";
        ASSERT_TRUE(run(cmd)) << cmd;
        const Bytes bytes = slurp(file);
        auto parsed = psd::read_psd_header(bytes, raster::DecodeLimits::opening());
        ASSERT_TRUE(parsed.ok()) << parsed.error().message;
        auto doc = psd::import_psd_document(bytes, raster::DecodeLimits::opening(), pool());
        ASSERT_TRUE(doc.ok()) << doc.error().message;
        // Two and not three, since the 50 by 30 canvas is the merged picture and is not a layer.
        ASSERT_EQ(doc->layers.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            const psd::PsdLayer& rec = parsed->layers[std::size_t(k)];
            // One past k, because index 0 is the merged image. Asking for "rgba" gives four
            // samples per pixel even for the gradient, which has no alpha of its own.
            const Bytes want = magick_raw(file, k + 1, "rgba", depth);
            raster::Rect r{rec.left, rec.top, rec.right, rec.bottom};
            // Confirms that the record's rectangle and ImageMagick's image have the same area
            // before both are indexed: 20 * 12 * 4 = 960 bytes for the gradient at 8 bits.
            ASSERT_EQ(want.size(), std::size_t(r.width()) * r.height() * 4 * (depth / 8));
            raster::FloatBuffer px = doc->layers[std::size_t(k)].content_image()->read_rect(r);
            const float scale = depth == 8 ? 255.0f : 65535.0f;
            for (std::size_t i = 0; i < std::size_t(r.width()) * r.height() * 4; ++i) {
                unsigned expect =
                    depth == 8 ? want[i] : unsigned(want[2 * i] << 8 | want[2 * i + 1]);
                // Skips the colour of fully transparent pixels but still compares their alpha. i -
                // i % 4 + 3 is the alpha of the pixel that sample i belongs to: 7 for i = 5.
                if (i % 4 != 3 &&
                    (depth == 8 ? want[i - i % 4 + 3] : want[2 * (i - i % 4 + 3)]) == 0)
                    continue;
                // Multiplying by the depth's maximum and rounding brings the float back to the
                // integer in the file, so the comparison is exact.
                ASSERT_EQ(unsigned(std::lround(px.data[i] * scale)), expect) << k << " " << i;
            }
        }
        // The offset given to the second layer by -repage +30+12.
        EXPECT_EQ(parsed->layers[1].left, 30);
        EXPECT_EQ(parsed->layers[1].top, 12);
    }
    fs::remove_all(dir);
}

// Here the merged image is a flatten of the very layers in the file, so it can check the
// compositor as well as the import: compositing the layers must come close to it.
TEST(PsdOracle, CompositeOfTheLayersMatchesTheMergedImage) {
    LUMARA_SKIP_WITHOUT_ORACLE(!run("command -v convert"), "ImageMagick convert");
    const fs::path dir = temp_dir("magick-composite");
    const fs::path file = dir / "flattened.psd";
    // ImageMagick writes the first image as the merged one: here its own flatten of the layers.
    const std::string cmd =
        "convert -size 48x32 xc:'rgb(200,100,50)' "
        "\\( -size 20x12 gradient:red-green -repage +3+4 \\) "
        "\\( -size 17x9 plasma:fractal -seed 5 -alpha set -channel A -evaluate set 60% +channel "
        "-repage +25+14 \\) "
        "\\( -clone 0--1 -background none -flatten \\) -insert 0 -depth 8 '" +
        file.string() + "'";
    // The flattened copy is inserted in front, which makes it the merged image and turns the
    // canvas, the gradient and the plasma into layers. That is why three layers are expected.
    ASSERT_TRUE(run(cmd)) << cmd;
    const Bytes bytes = slurp(file);
    auto doc = psd::import_psd_document(bytes, raster::DecodeLimits::opening(), pool());
    ASSERT_TRUE(doc.ok()) << doc.error().message;
    ASSERT_EQ(doc->layers.size(), 3u);
    auto flat = psd::read_psd_flat_picture(bytes, raster::DecodeLimits::opening());
    ASSERT_TRUE(flat.ok()) << flat.error().message;
    // The merged picture may carry channels besides RGB, so pixels are stepped by its real number
    // of samples.
    const unsigned spp = flat->picture.samples_per_pixel();
    raster::FloatBuffer comp =
        raster::composite_rect(*doc, {0, 0, std::int32_t(doc->width), std::int32_t(doc->height)});
    ASSERT_EQ(comp.channels, 4u);
    float worst = 0;
    for (std::uint32_t i = 0; i < doc->width * doc->height; ++i) {
        const float a = comp.data[i * 4 + 3];
        // The bottom layer is opaque and covers the canvas, so the composite must be opaque
        // everywhere. The division by a below is then close to a division by one.
        EXPECT_NEAR(a, 1.0f, 1e-5);
        for (unsigned c = 0; c < 3; ++c) {
            float want = flat->picture.samples.u8()[i * spp + c] / 255.0f;
            // Only the largest difference is kept, so a mismatch gives one message and not up to
            // 48 * 32 * 3 = 4608.
            worst = std::max(worst, std::abs(comp.data[i * 4 + c] / a - want));
        }
    }
    // Two and a half steps of 255. The merged image was rounded to 8 bits by another program's
    // blending, so exact equality can't be asked for.
    EXPECT_LE(worst, 2.5f / 255.0f);
    fs::remove_all(dir);
}

}  // namespace oracle_test
