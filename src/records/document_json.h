#pragma once
// The JSON form of a whole document: the record the autosave journal keeps, whose pixels and
// byte blocks travel as content-addressed chunks, and its strict reader.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/json.h"
#include "common/result.h"
#include "raster/document.h"
#include "records/chunk.h"

namespace records {

using common::Json;

// The "document" value and every chunk it names.
struct DocumentJson {
    Json document;
    ChunkSet chunks;
};

struct DocumentState {
    raster::Document document;
    std::optional<std::uint32_t> active;
    std::optional<raster::TiledImage> selection;
};

// Takes each tile chunk the moment it is first made: a writer that stores it and lets its bytes go
// (setting `spilled` to their length) holds one tile's bytes at a time, not the whole picture's.
using ChunkSpill = std::function<void(const ChunkId& id, Chunk& chunk)>;

// Fails only when a tile cannot be read back from the scratch file: storing its zeros would
// keep a damaged picture as if it were sound.
common::Result<DocumentJson> write_document_json(const raster::Document& doc,
                                                 std::optional<std::uint32_t> active,
                                                 const raster::TiledImage* selection,
                                                 const ChunkSpill& spill = {});

// Rebuilds a document; the error is the first problem found, a short phrase.
common::Result<DocumentState> read_document_json(const Json& document, const ChunkSet& chunks,
                                                 const std::shared_ptr<raster::TilePool>& pool);

// A copy that shares every tile, profile and block with `doc`; nothing is copied but records.
raster::Document clone_document(const raster::Document& doc);

// Names used in the records.
const char* colour_mode_name(raster::ColourMode m);
const char* sample_depth_name(raster::SampleDepth d);
common::Result<raster::ColourMode> parse_colour_mode(std::string_view text);
common::Result<raster::SampleDepth> parse_sample_depth(std::string_view text);
const char* blend_mode_name(raster::BlendMode m);
std::optional<raster::BlendMode> parse_blend_mode(std::string_view text);

// A text in double quotes with backslash escapes, as error texts quote names.
std::string quoted(std::string_view text);

}  // namespace records
