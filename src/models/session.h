#pragma once
// Opening a picture model in ONNX Runtime, which is loaded at run time from a downloaded,
// checked library file. One session per model file per process, shared by every caller.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/result.h"
#include "models/error.h"

namespace models {

// How a picture is prepared for a model and how its answer is read.
struct PictureModelSpec {
    std::uint32_t resize_mode = 1;  // 1: stretch to width x height; else keep proportions
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t long_side = 0;
    std::uint32_t size_multiple = 1;
    std::array<float, 3> mean{};
    std::array<float, 3> std_dev{1, 1, 1};
    bool squash_output = false;  // pass outputs through the logistic function
};

inline constexpr PictureModelSpec subject_model_spec = {
    1, 1024, 1024, 1024, 32, {0.485f, 0.456f, 0.406f}, {0.229f, 0.224f, 0.225f}, true};

// The runtime library file and the checksum the catalogue gives for it. The file is hashed
// through the descriptor that is then loaded, so a file swapped after the check never runs.
struct RuntimeLibrary {
    std::filesystem::path path;
    std::string sha256;
};

class ModelSession;
using SharedModelSession = std::shared_ptr<ModelSession>;

// The shared session of `model_file`, opened at the first call. The first successful call with a
// runtime library loads it and creates the environment; later calls reuse both and ignore the
// runtime and spec they are given for a file already open.
common::Result<SharedModelSession, ModelError> open_model_session(
    const std::filesystem::path& model_file, const std::optional<RuntimeLibrary>& runtime,
    const PictureModelSpec& spec);

// Whether a runtime library has been loaded and its environment created in this process.
bool onnx_runtime_ready();

// Intra-operator threads for a computer with `logical` processors (0: unknown).
int intra_op_threads(unsigned logical);

}  // namespace models
