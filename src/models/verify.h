#pragma once
// Checking downloaded model files against the catalogue, the record of files already hashed in
// this process, and deleting a model's folder.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "models/catalogue.h"
#include "models/error.h"

namespace models {

// folder/name/version/file-name.
std::filesystem::path model_file_path(const std::filesystem::path& folder, const Model& model,
                                      const ModelFile& file);

// True when the file is a regular file (a symbolic link is refused) of exactly the catalogue's
// size. Reads no content.
bool model_file_present(const std::filesystem::path& folder, const Model& model,
                        const ModelFile& file);

// The full paths of this computer's files of the model, in manifest order, after each was found
// present and its SHA-256 matched (hashed at most once per path and checksum per process).
common::Result<std::vector<std::filesystem::path>, ModelError> verify_model_files(
    const std::filesystem::path& folder, const Model& model);

// Notes that the file at `path` was found to have the checksum `sha256` in this process.
void remember_verified_file(const std::filesystem::path& path, std::string_view sha256);

// Whether that pair is recorded.
bool is_verified_file(const std::filesystem::path& path, std::string_view sha256);

// Removes folder/name with everything in it (a folder that is not there is fine), then forgets
// the recorded files below it.
common::Status<ModelError> delete_model_folder(const std::filesystem::path& folder,
                                               std::string_view name);

// SHA-256 of everything readable from `fd` from its current position, as 64 lower-case
// hexadecimal digits, read through one 1 MiB buffer. Fails with the system's text.
common::Result<std::string, std::string> sha256_of_fd(int fd);

// The 32-byte digest as 64 lower-case hexadecimal digits.
std::string hex_digest(const unsigned char* digest32);

}  // namespace models
