#pragma once
// The catalogue of downloadable models, read once per process from the built-in manifest.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "models/error.h"

namespace models {

enum class ModelKind : std::uint8_t { speech, subject, people, language, translate, runtime };

// The `platform` value that marks a model file as made for this computer.
inline constexpr std::string_view this_platform = "linux-x86_64";

struct ModelFile {
    std::string name;
    std::optional<std::string> platform;  // none: every platform
    std::uint64_t size = 0;
    std::string sha256;  // 64 lower-case hexadecimal digits
    std::optional<std::string> upstream;
    std::optional<std::string> archive;
    std::optional<std::string> archive_sha256;
    std::optional<std::string> member;
};

struct Model {
    std::string id;
    std::string name;
    std::string version;
    ModelKind kind = ModelKind::subject;
    std::uint8_t quality = 0;
    std::optional<std::string> needs;
    std::string licence;
    std::string weights_licence;
    std::string project;
    std::string source;
    std::vector<ModelFile> files;

    // True when the model, and the model it needs, each have a file for this computer.
    bool is_for_this_computer(const std::vector<Model>& catalogue) const;
    // Bytes a download fetches: this computer's files of the model and of the model it needs.
    std::uint64_t download_size(const std::vector<Model>& catalogue) const;
};

struct ModelCatalogue {
    std::uint32_t format = 1;
    std::string base_url;
    std::vector<Model> models;
};

inline constexpr std::size_t max_manifest_bytes = 262144;

// Reads and checks a manifest text; every failure is a Manifest error saying what is wrong.
common::Result<ModelCatalogue, ModelError> parse_model_manifest(std::string_view text);

// The process-wide catalogue from the built-in manifest, built at the first call from any
// thread. A built-in manifest that fails its checks ends the process.
const ModelCatalogue& model_catalogue();

// The built-in manifest text.
std::string_view builtin_manifest_text();

const Model* find_catalogue_model(const std::vector<Model>& catalogue, std::string_view id);

// The files without a platform or with this computer's, in manifest order.
std::vector<const ModelFile*> model_files_for_this_computer(const std::vector<ModelFile>& files);

std::string_view model_kind_name(ModelKind kind);

}  // namespace models
