#pragma once
// Inside the models library: the opened session and the loaded runtime.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "models/detail/ort_api.h"
#include "models/session.h"

namespace models {

struct ModelIo {
    std::string name;
    int onnx_type = 0;
    int element_type = 0;
    std::vector<std::int64_t> dims;
};

class ModelSession {
  public:
    std::string input_name;
    PictureModelSpec spec;

    // Held by a run from binding its input until its output has been read.
    std::mutex lock;
    ort::OrtSession* session = nullptr;
    std::vector<ModelIo> inputs;
    std::vector<ModelIo> outputs;
};

// The runtime's entries; valid once any session has been opened.
const ort::Api& runtime_api();

// Copies the status text and releases the status.
std::string take_status_message(const ort::Api& api, ort::OrtStatus* status);

}  // namespace models
