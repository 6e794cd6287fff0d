#pragma once
// What the History tab writes for a recorded step, and the formats folder runs offer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corvel_app/actions/steps.h"

namespace corvel_app::editor::panels {

// The step's row text in the current language ("Levels", "Remove colour", "Blur", "Turn Left",
// "Picture size 1920 × 1080", "Turn by an angle 12.5°", …).
std::string step_label(const actions::Step& step);
// The name of a local adjustment ("Selective colour", "Shadows and highlights", …).
std::string local_label(const actions::Local& local);

// A segment of the "batch-format" row: the export format's number and its fixed name.
struct BatchFormat {
    std::uint8_t format;
    std::string_view name;
};
// PNG, JPEG, WebP, TIFF, PSD, and HEIC only when it can be written.
std::vector<BatchFormat> batch_formats(bool heic_available);

}  // namespace corvel_app::editor::panels
