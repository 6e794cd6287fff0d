#pragma once
// Guides, saved paths and the work path of a document, kept as JSON in image resource 4077.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/json.h"
#include "raster/document.h"

namespace records {

struct Guide {
    bool vertical = false;
    double at = 0;
    bool operator==(const Guide&) const = default;
};

struct SavedPath {
    std::string name;
    std::string svg;
    bool operator==(const SavedPath&) const = default;
};

struct DocExtra {
    std::vector<Guide> guides;
    std::vector<SavedPath> paths;
    std::optional<std::string> work_path;
    common::Json other = common::Json::object();
    bool empty() const { return guides.empty() && paths.empty() && !work_path && other.empty(); }
};

inline constexpr std::uint16_t kDocExtraResource = 4077;

// The record of resource bytes, bounded; none when they do not read.
std::optional<DocExtra> parse_doc_extra(std::span<const std::uint8_t> bytes);
// The first resource 4077's record, or an empty one.
DocExtra doc_extra(const raster::Document& doc);
std::string doc_extra_json(const DocExtra& extra);
// Replaces resource 4077 (an empty record removes it). Returns false and changes nothing when
// the JSON would exceed 1 MiB, so the caller refuses the edit rather than losing every guide.
bool store_doc_extra(raster::Document& doc, const DocExtra& extra);

}  // namespace records
