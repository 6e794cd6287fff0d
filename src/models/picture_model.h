#pragma once
// Running an opened picture model on one picture: the picture is scaled and normalised into a
// float tensor, the model runs, and its answer is scaled back into a grey mask.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/result.h"
#include "models/error.h"
#include "models/session.h"

namespace models {

// Borrowed RGBA bytes, 4 per pixel, rows top to bottom; the fourth byte is never read.
struct ModelPicture {
    const std::uint8_t* bytes = nullptr;
    std::size_t byte_count = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// One grey value per picture pixel, in the picture's order.
struct ModelMask {
    std::vector<std::uint8_t> bytes;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The model input: planes red, green, blue of width x height floats each.
struct ModelInput {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<float> data;
};

inline constexpr std::uint32_t max_picture_side = 30000;
inline constexpr std::uint64_t max_picture_pixels = 400000000;

// The input size a PictureModelSpec gives for a picture of `width` x `height`.
std::pair<std::uint32_t, std::uint32_t> model_input_size(const PictureModelSpec& spec,
                                                         std::uint32_t width, std::uint32_t height);

// Checks the picture and builds the model input from it (bilinear, then per-channel normalised).
common::Result<ModelInput, ModelError> prepare_model_input(const PictureModelSpec& spec,
                                                           const ModelPicture& picture);

// Scales the first out_h x out_w values back to the picture's size as bytes 0 to 255.
common::Result<ModelMask, ModelError> mask_from_model_output(bool squash, const float* values,
                                                             std::size_t count, std::uint32_t out_w,
                                                             std::uint32_t out_h,
                                                             std::uint32_t picture_w,
                                                             std::uint32_t picture_h);

// The whole run; blocks the calling thread. Runs of one session wait for each other.
common::Result<ModelMask, ModelError> run_model_on_picture(ModelSession& session,
                                                           const ModelPicture& picture);

}  // namespace models
