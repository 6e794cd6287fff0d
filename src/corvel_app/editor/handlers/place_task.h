#pragma once
// A picture made into a placed layer of a document: decoded with the opening limits, flattened,
// brought into the document's colour mode, depth and profile, and fitted into its canvas
// (centred, shrunk to fit, never enlarged). Runs off the UI thread on a snapshot of the target.
#include <filesystem>
#include <string>

#include "corvel_app/editor/files.h"
#include "raster/document.h"

namespace corvel_app::editor::handlers {

// From a decoded picture; `bytes` are kept in the layer as its embedded source.
PlaceOutcome placed_layer(raster::Document decoded, raster::SharedBytes bytes, std::string name,
                          const raster::Document& target);
// From a picture's bytes (a file's, or pasted); `extension` as the file names it, empty for
// pasted bytes, which are recognised by their first bytes.
PlaceOutcome placed_layer_from_bytes(raster::SharedBytes bytes, std::string_view extension,
                                     std::string name, const raster::Document& target);
// From a file: at most 4 GiB, named after its stem ("Placed picture" without a file name).
PlaceOutcome placed_layer_from_file(const std::filesystem::path& path,
                                    const raster::Document& target);

}  // namespace corvel_app::editor::handlers
