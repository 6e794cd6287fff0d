#pragma once
// Bringing one catalogue model (and the model it needs) onto the computer over HTTPS: every
// missing file is streamed into a partial file while its size and SHA-256 are counted, and
// moved into the models folder only when both match the catalogue.
#include <filesystem>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "models/catalogue.h"
#include "models/error.h"
#include "models/jobs.h"
#include "shell/update/http_agent.h"

namespace models {

// folder/.partial/name-version-file.PID.part
std::filesystem::path partial_file_path(const std::filesystem::path& folder, const Model& model,
                                        const ModelFile& file);

// base/name/version/file
std::string model_file_address(std::string_view base_url, const Model& model,
                               const ModelFile& file);

// Fetches this computer's missing files of the needed model, then of the model, in manifest
// order; reports progress to the job and stops between pieces once it is cancelled. Files
// finished before a failure stay installed; a failed file leaves no partial file behind.
common::Status<ModelError> download_model_files(const std::filesystem::path& folder,
                                                std::string_view base_url, const Model& model,
                                                const std::vector<Model>& catalogue,
                                                const shell::update::HttpAgent& agent, Job& job,
                                                JobEventSender& events);

}  // namespace models
