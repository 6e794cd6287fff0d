/*
 * Moves the guides, saved paths and work path of a document between a DocExtra and the compact
 * JSON held in one of its kept image resources. Reading checks the shape strictly, then cuts
 * counts and lengths down to fixed limits, and carries unknown keys along so that writing puts
 * them back. Storing replaces the old resource as a whole.
 */
#include "records/doc_extra.h"

#include <algorithm>
#include <cmath>

#include "records/layer_extra.h"

namespace records {

std::optional<DocExtra> parse_doc_extra(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kMaxExtraBytes) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Nesting is bounded while parsing, because unknown keys may hold values of arbitrary shape.
    auto parsed = common::parse_json_strict(text, {.max_depth = 127});
    if (!parsed || !parsed->is_object()) return std::nullopt;
    DocExtra e;
    for (auto it = parsed->begin(); it != parsed->end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        if (k == "guides") {
            if (!v.is_array()) return std::nullopt;
            for (const auto& g : v) {
                if (!g.is_object()) return std::nullopt;
                auto vert = g.find("vertical");
                auto at = g.find("at");
                // One guide of the wrong shape rejects the whole record, unlike a bad number,
                // which is corrected further down.
                if (vert == g.end() || at == g.end() || !vert->is_boolean() || !at->is_number())
                    return std::nullopt;
                e.guides.push_back({vert->get<bool>(), at->get<double>()});
            }
        } else if (k == "paths") {
            if (!v.is_array()) return std::nullopt;
            for (const auto& p : v) {
                if (!p.is_object()) return std::nullopt;
                auto name = p.find("name");
                auto svg = p.find("svg");
                if (name == p.end() || svg == p.end() || !name->is_string() || !svg->is_string())
                    return std::nullopt;
                e.paths.push_back({name->get<std::string>(), svg->get<std::string>()});
            }
        } else if (k == "work_path") {
            // A null work path reads like an absent one and is not put into other.
            if (v.is_null()) continue;
            if (!v.is_string()) return std::nullopt;
            e.work_path = v.get<std::string>();
        } else {
            e.other[k] = v;
        }
    }
    // Limits apply after the whole record has read, and the first entries win: of 2100 guides the
    // last 100 go.
    if (e.guides.size() > 2000) e.guides.resize(2000);
    for (auto& g : e.guides) g.at = std::isfinite(g.at) ? std::clamp(g.at, -1e6, 1e6) : 0.0;
    if (e.paths.size() > 500) e.paths.resize(500);
    // Overlong paths are dropped after the cut to 500, so they use up places in it: 501 paths with
    // one overlong among the first 500 leave 499.
    std::erase_if(e.paths, [](const SavedPath& p) { return p.svg.size() > 262144; });
    if (e.work_path && e.work_path->size() > 262144) e.work_path.reset();
    for (auto& p : e.paths) truncate_chars(p.name, 200);
    return e;
}

DocExtra doc_extra(const raster::Document& doc) {
    // The search ends at the first resource with this id, even when that one has no bytes or does
    // not read.
    for (const auto& r : doc.kept_resources)
        if (r.id == kDocExtraResource) {
            if (!r.bytes) return {};
            return parse_doc_extra(*r.bytes).value_or(DocExtra{});
        }
    return {};
}

std::string doc_extra_json(const DocExtra& e) {
    common::JsonWriter w(common::JsonWriter::Layout::compact);
    w.begin_object();
    if (!e.guides.empty()) {
        w.key("guides").begin_array();
        for (const auto& g : e.guides) {
            w.begin_object();
            w.key("vertical").boolean(g.vertical);
            // What the reader would bring it to, so a record always reads back.
            double at = std::isfinite(g.at) ? std::clamp(g.at, -1e6, 1e6) : 0.0;
            w.key("at").raw_number(format_record_number(at));
            w.end_object();
        }
        w.end_array();
    }
    if (!e.paths.empty()) {
        w.key("paths").begin_array();
        for (const auto& p : e.paths) {
            w.begin_object();
            w.key("name").string(p.name);
            w.key("svg").string(p.svg);
            w.end_object();
        }
        w.end_array();
    }
    if (e.work_path) w.key("work_path").string(*e.work_path);
    for (auto it = e.other.begin(); it != e.other.end(); ++it) {
        w.key(it.key());
        write_record_value(w, it.value());
    }
    w.end_object();
    return w.take();
}

bool store_doc_extra(raster::Document& doc, const DocExtra& extra) {
    std::optional<std::string> text;
    if (!extra.empty()) {
        // The text is made and measured before the old resource is erased; a refusal would
        // otherwise lose the record already stored.
        text = doc_extra_json(extra);
        if (text->size() > kMaxExtraBytes) return false;
    }
    std::erase_if(doc.kept_resources,
                  [](const raster::ImageResource& r) { return r.id == kDocExtraResource; });
    // The new resource goes to the end of the list, whatever place the old one had.
    if (text)
        doc.kept_resources.push_back(
            {kDocExtraResource,
             std::make_shared<const std::vector<std::uint8_t>>(text->begin(), text->end())});
    return true;
}

}  // namespace records
