#pragma once
// The subject search of Select Subject and Remove Background: a grey mask of the document's
// size, 1 on the main subject, 0 on the background, soft along the outline; none when no
// subject was found. Runs on a background worker and only reads its document.
#include <filesystem>
#include <optional>
#include <vector>

#include "models/catalogue.h"
#include "raster/document.h"

namespace corvel_app::ops {

// The on-device subject model when it is installed and runs, otherwise the edge colours. Every
// failure falls back or ends in no mask and is logged under "corvel_app::ops".
std::optional<raster::TiledImage> run_subject_model(const raster::Document& doc);

// Where the model road looks for its model: the catalogue and the models folder (none: no
// folder is known).
struct SubjectModelPlace {
    const std::vector<models::Model>* catalogue = nullptr;
    std::optional<std::filesystem::path> folder;
};
std::optional<raster::TiledImage> run_subject_model(const raster::Document& doc,
                                                    const SubjectModelPlace& place);

// Whether the catalogue names the model, the folder is known and every file of the model for
// this computer, and of the model it needs, is there with the catalogue's size.
bool model_is_installed(const SubjectModelPlace& place, std::string_view id);

// The simpler method: what stands out from the colours along the picture's edges.
std::optional<raster::TiledImage> subject_mask_from_edge_colours(const raster::Document& doc);

// The reduced RGBA picture the model is given (colours over white, alpha 255): width, height,
// bytes. Exposed for tests of the reduction.
struct ReducedPicture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
};
ReducedPicture reduce_for_subject_model(const raster::Document& doc,
                                        const raster::TiledImage& composite);

}  // namespace corvel_app::ops
