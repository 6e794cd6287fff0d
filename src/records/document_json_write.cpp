// The document's JSON form, writing: a document as its JSON record and the chunks it names.
#include "records/document_json.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "colour/profile.h"
#include "common/utf8.h"
#include "raster/svg_path.h"
#include "records/adjust/adjustment.h"
#include "records/document_json_parts.h"
#include "records/json_map.h"

namespace records {

// The detail namespace brings the JSON map helpers and the raster names with it.
using namespace document_json_detail;

namespace {

// A block key as text: UTF-8 when its bytes are, else each byte as the code point U+00XX, so
// that foreign keys read back as the same four bytes.
std::string key_text(const std::array<char, 4>& key) {
    // The view spans exactly four bytes and needs no terminator, so a key with a zero byte in it
    // keeps its full length.
    std::string_view k(key.data(), 4);
    if (common::is_valid_utf8(k)) return std::string(k);
    std::string s;
    for (char c : k) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            s.push_back(c);
        } else {
            // A byte from 0x80 up becomes the two-byte UTF-8 form of the code point with the same
            // number: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            s.push_back(char(0xC0 | (u >> 6)));
            s.push_back(char(0x80 | (u & 0x3F)));
        }
    }
    return s;
}

// JSON has no way to write NaN or an infinity, so a non-finite value gives way to the caller's
// fallback. Finite values pass unchanged and are not clamped here.
Json widen(float f, float fallback) {
    return Json(double(std::isfinite(f) ? f : fallback));
}

// An absent id is written as null, so the key that holds it stays in the record.
Json id_or_null(const std::optional<ChunkId>& id) {
    return id ? Json(id->text()) : Json(nullptr);
}

// The spill of the write_document_json running on this thread, if it was given one. The writer
// is sequential, and the many record writers between it and the tiles need not carry it.
thread_local const ChunkSpill* current_spill = nullptr;

// Each tile becomes one chunk in the set, and the record keeps only its column, row and chunk id.
// A lost tile fails the whole image, and through it the whole write.
R<Json> image_to_json(ChunkSet& set, const TiledImage& img) {
    // A plane made from a lost tile's zeros would come back from the journal as sound pixels.
    if (img.has_lost_tile())
        return err(std::string("a tile could not be read back from the scratch file"));
    // Sorting by column, then row, makes the tile list and the order of adding chunks independent
    // of the order in which the image gives its keys: column 0, row 1 comes before column 1, row
    // 0.
    auto keys = img.tile_coords();
    std::sort(keys.begin(), keys.end(), [](const raster::TileKey& a, const raster::TileKey& b) {
        return a.col != b.col ? a.col < b.col : a.row < b.row;
    });
    Json tiles = Json::array();
    for (const auto& key : keys) {
        auto tile = img.tile(key);
        if (!tile) continue;
        auto samples = tile->load();
        // Asked again after the load, because the load itself may be what finds the tile
        // unreadable. The check must come before the samples are turned into bytes.
        if (tile->lost())
            return err(std::string("a tile could not be read back from the scratch file"));
        std::vector<std::uint8_t> bytes;
        bytes.reserve(samples->byte_size());
        samples->append_le_bytes(bytes);
        // The set grows only when the chunk is new to it. Comparing sizes around the add therefore
        // hands each new tile chunk to the spill once, and a tile whose chunk is already there is
        // not handed over again.
        const std::size_t before = set.size();
        ChunkId id = add_chunk(set, "tile", make_shared_bytes(std::move(bytes)));
        if (current_spill && set.size() != before) (*current_spill)(id, set.at(id));
        tiles.push_back(Json::array({key.col, key.row, id.text()}));
    }
    Json fmt = Json::object();
    fmt["mode"] = colour_mode_name(img.mode());
    fmt["depth"] = sample_depth_name(img.depth());
    // Only the presence of extra channels is recorded: one or three of them both give true.
    fmt["alpha"] = img.extra_channels() > 0;
    Json out = Json::object();
    out["format"] = std::move(fmt);
    // The clamp brings 1.5 or positive infinity to 1, but lets NaN through, since every comparison
    // with NaN is false; widen then turns that into 0.
    out["default"] = widen(std::clamp(img.default_value(), 0.0f, 1.0f), 0.0f);
    out["tiles"] = std::move(tiles);
    return out;
}

Json colour_json(const std::vector<float>& c) {
    Json a = Json::array();
    // A non-finite component becomes 0 in its own place, so the components after it do not shift.
    for (float f : c) a.push_back(widen(f, 0.0f));
    return a;
}

R<Json> fill_json(ChunkSet& set, const raster::Fill& fill) {
    Json f = Json::object();
    if (auto* s = std::get_if<raster::SolidFill>(&fill)) {
        f["kind"] = "solid";
        f["color"] = colour_json(s->color);
    } else if (auto* g = std::get_if<raster::Gradient>(&fill)) {
        f["kind"] = "gradient";
        Json gj = Json::object();
        // The remainder keeps the index within 0 to 4, whatever number the kind holds.
        gj["kind"] = kGradientNames[std::size_t(g->kind) % 5];
        gj["angle"] = widen(g->angle, 0.0f);
        gj["scale"] = widen(g->scale, 1.0f);
        gj["reverse"] = g->reverse;
        Json stops = Json::array();
        for (const auto& s : g->stops) {
            Json sj = Json::object();
            sj["position"] = widen(s.position, 1.0f);
            sj["color"] = colour_json(s.color);
            stops.push_back(std::move(sj));
        }
        gj["stops"] = std::move(stops);
        // Opacity stops are written as bare pairs of position and opacity, unlike the colour stops
        // above, which are objects with named fields.
        Json op = Json::array();
        for (const auto& o : g->opacity)
            op.push_back(Json::array({widen(o.position, 1.0f), widen(o.opacity, 1.0f)}));
        gj["opacity"] = std::move(op);
        // The offset is kept or dropped as a pair: NaN with 12 is written as 0 and 0, not as 0 and
        // 12.
        bool finite = std::isfinite(g->offset_x) && std::isfinite(g->offset_y);
        gj["offset"] = Json::array(
            {widen(finite ? g->offset_x : 0.0f, 0.0f), widen(finite ? g->offset_y : 0.0f, 0.0f)});
        f["gradient"] = std::move(gj);
    } else {
        // The last alternative is taken without a test, and std::get throws if the fill holds
        // anything else. A new fill type needs its own branch before this one.
        const auto& p = std::get<raster::PatternFill>(fill);
        f["kind"] = "pattern";
        f["pattern"] = LUMARA_TRY(image_to_json(set, p.image));
        f["width"] = p.width;
        f["height"] = p.height;
        f["scale"] = widen(p.scale, 1.0f);
    }
    return f;
}

R<Json> layer_to_json(ChunkSet& set, const Layer& layer) {
    // The kind part first: its chunks enter the set before the mask's and the blocks'.
    Json kind = Json::object();
    if (auto* p = std::get_if<raster::PixelContent>(&layer.kind)) {
        kind["kind"] = "pixel";
        kind["image"] = LUMARA_TRY(image_to_json(set, p->image));
    } else if (auto* g = std::get_if<raster::GroupContent>(&layer.kind)) {
        kind["kind"] = "group";
        Json children = Json::array();
        // Children are written depth first by the same function, so their chunks enter the set
        // before the group's own mask and blocks. The first child that fails ends the whole group.
        for (const auto& c : g->children) children.push_back(LUMARA_TRY(layer_to_json(set, c)));
        kind["children"] = std::move(children);
        kind["open"] = g->open;
    } else if (auto* a = std::get_if<raster::AdjustmentContent>(&layer.kind)) {
        kind["kind"] = "adjustment";
        kind["adjustment"] = a->adjustment ? adjustment_to_json(*a->adjustment) : Json(nullptr);
    } else if (auto* f = std::get_if<raster::FillContent>(&layer.kind)) {
        kind["kind"] = "fill";
        kind["fill"] = f->fill ? LUMARA_TRY(fill_json(set, *f->fill)) : Json(nullptr);
    } else if (auto* t = std::get_if<raster::TextContent>(&layer.kind)) {
        kind["kind"] = "text";
        kind["image"] = LUMARA_TRY(image_to_json(set, t->image));
        kind["text"] = t->text;
        // Absent data is written as null here, whereas the embedded source and the kept adjustment
        // below write an empty chunk instead.
        kind["data"] = t->kept_tysh ? Json(add_bin_chunk(set, t->kept_tysh).text()) : Json(nullptr);
    } else if (auto* s = std::get_if<raster::SmartContent>(&layer.kind)) {
        kind["kind"] = "smart";
        kind["image"] = LUMARA_TRY(image_to_json(set, s->image));
        Json src = Json::object();
        if (auto* e = std::get_if<raster::SmartContent::Embedded>(&s->source)) {
            src["kind"] = "embedded";
            src["name"] = e->name;
            src["bytes"] = add_bin_chunk(set, e->bytes ? e->bytes : make_shared_bytes({})).text();
        } else {
            // Only the path of a linked source is recorded; no bytes of the linked file enter the
            // set.
            src["kind"] = "linked";
            src["path"] = std::get<raster::SmartContent::Linked>(s->source).path;
        }
        kind["source"] = std::move(src);
    } else {
        const auto& k = std::get<raster::KeptAdjustmentContent>(layer.kind);
        kind["kind"] = "kept-adjustment";
        kind["key"] = key_text(k.key);
        kind["data"] = add_bin_chunk(set, k.bytes ? k.bytes : make_shared_bytes({})).text();
    }

    Json j = Json::object();
    j["id"] = layer.id;
    j["name"] = layer.name;
    j["visible"] = layer.visible;
    j["opacity"] = widen(layer.opacity, 1.0f);
    j["fill_opacity"] = widen(layer.fill_opacity, 1.0f);
    j["blend"] = blend_mode_name(layer.blend);
    j["clipped"] = layer.clipped;
    Json locks = Json::object();
    locks["transparency"] = layer.locks.transparency;
    locks["pixels"] = layer.locks.pixels;
    locks["position"] = layer.locks.position;
    locks["all"] = layer.locks.all;
    j["locks"] = std::move(locks);
    if (layer.mask) {
        Json m = Json::object();
        m["image"] = LUMARA_TRY(image_to_json(set, layer.mask->image));
        m["enabled"] = layer.mask->enabled;
        m["linked"] = layer.mask->linked;
        m["density"] = widen(layer.mask->density, 1.0f);
        j["mask"] = std::move(m);
    } else {
        j["mask"] = nullptr;
    }
    if (layer.vector_mask) {
        Json v = Json::object();
        v["path"] = raster::path_to_svg(layer.vector_mask->path);
        // Any rule other than even-odd is written as non-zero.
        v["rule"] =
            layer.vector_mask->fill_rule == raster::FillRule::even_odd ? "even-odd" : "non-zero";
        v["enabled"] = layer.vector_mask->enabled;
        v["invert"] = layer.vector_mask->inverted;
        j["vector_mask"] = std::move(v);
    } else {
        j["vector_mask"] = nullptr;
    }
    // The kind's fields are laid flat into the layer's own object, overwriting equal keys. A new
    // kind must therefore avoid names such as "name" or "mask", and also "kept", which is set
    // afterwards and would replace it.
    for (auto it = kind.begin(); it != kind.end(); ++it) j[it.key()] = it.value();
    // An array of pairs, not an object keyed by block, so that the order of the blocks and any
    // repeated keys survive.
    Json kept = Json::array();
    for (const auto& b : layer.kept_blocks)
        kept.push_back(
            Json::array({key_text(b.key),
                         add_bin_chunk(set, b.bytes ? b.bytes : make_shared_bytes({})).text()}));
    j["kept"] = std::move(kept);
    return j;
}

std::optional<ChunkId> add_block(ChunkSet& set, const raster::SharedBlock& block) {
    // An empty block adds no chunk and yields no id, which the caller writes as null.
    if (!block) return std::nullopt;
    return add_bin_chunk(set, block.shared());
}

}  // namespace

common::Result<DocumentJson> write_document_json(const raster::Document& doc,
                                                 std::optional<std::uint32_t> active,
                                                 const TiledImage* selection,
                                                 const ChunkSpill& spill) {
    // The destructor clears the thread's pointer on every way out, including the early returns on
    // error; otherwise it would outlive the caller's spill. It sets null, not the former value, so
    // a spill must not start another write on the same thread.
    struct Spilling {
        explicit Spilling(const ChunkSpill* s) { current_spill = s; }
        ~Spilling() { current_spill = nullptr; }
    } spilling(spill ? &spill : nullptr);
    DocumentJson out;
    // A reference into the result, so each chunk added below is already in its final place.
    ChunkSet& set = out.chunks;
    std::optional<ChunkId> profile;
    // The profile's chunk is added first, then metadata, resources, layers and selection. A
    // profile without ICC bytes is written as null.
    if (doc.profile && doc.profile->icc_bytes())
        profile = add_bin_chunk(set, doc.profile->icc_bytes());
    Json meta = Json::object();
    meta["icc"] = id_or_null(add_block(set, doc.metadata.icc));
    meta["exif"] = id_or_null(add_block(set, doc.metadata.exif));
    meta["xmp"] = id_or_null(add_block(set, doc.metadata.xmp));
    meta["iptc"] = id_or_null(add_block(set, doc.metadata.iptc));
    Json resources = Json::array();
    // A resource without bytes still keeps its entry, pointing to an empty chunk.
    for (const auto& r : doc.kept_resources)
        resources.push_back(Json::array(
            {r.id, add_bin_chunk(set, r.bytes ? r.bytes : make_shared_bytes({})).text()}));
    Json layers = Json::array();
    // One failing layer returns the error at once, and the partly filled result is dropped.
    for (const auto& l : doc.layers) layers.push_back(LUMARA_TRY(layer_to_json(set, l)));
    Json sel = selection ? LUMARA_TRY(image_to_json(set, *selection)) : Json(nullptr);

    Json& d = out.document;
    d = Json::object();
    d["width"] = doc.width;
    d["height"] = doc.height;
    d["mode"] = colour_mode_name(doc.mode);
    d["depth"] = sample_depth_name(doc.depth);
    // The reader would replace these by 72 and 100000; write what it would read.
    d["resolution"] = std::isfinite(doc.resolution) && doc.resolution > 0
                          ? std::min(doc.resolution, 100000.0)
                          : 72.0;
    d["profile"] = id_or_null(profile);
    d["metadata"] = std::move(meta);
    d["resources"] = std::move(resources);
    d["layers"] = std::move(layers);
    // The test is for presence, not value, so an active value of 0 is written as 0 and not as
    // null.
    d["active"] = active ? Json(*active) : Json(nullptr);
    d["selection"] = std::move(sel);
    return out;
}

raster::Document clone_document(const raster::Document& doc) {
    // The copy is the Document's own copy constructor, so what the two documents share depends on
    // how its members copy.
    return doc;
}

}  // namespace records
