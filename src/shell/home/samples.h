#pragma once
// Sample pictures: copies written into the samples folder under a name no file there has, so
// the built-in file is never changed and no earlier copy is overwritten.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace shell::home {

struct SampleFile {
    std::string file_name;
    std::span<const std::uint8_t> contents;  // static
};

struct SamplePicture {
    std::string key;  // "portrait"
    std::string title, description, size_text;
    std::string file_name;  // "Portrait.jpg"
    std::span<const std::uint8_t> contents;
    std::vector<SampleFile> companions;       // files that must lie beside it
    std::span<const std::uint8_t> thumbnail;  // empty: the contents serve
};

// app_data_dir()/"samples"; none without a data folder. Creates nothing.
std::optional<std::filesystem::path> samples_folder_path();

// Stem and extension split at the last dot; a name whose only dot leads, and "..", have none.
struct StemAndExtension {
    std::string stem;
    std::optional<std::string> extension;
};
StemAndExtension split_file_name(std::string_view name);

// Writes the copy and answers its path. Without companions the names tried are "Portrait.jpg",
// "Portrait 2.jpg" … "Portrait 999.jpg", each created exclusively; with companions a new folder
// "Portrait", "Portrait 2" … holds them all. A failed write removes the file it started, so a
// broken copy never sits under a sample's name. Errors: the system's text with its number,
// or "no free name for the sample".
common::Result<std::filesystem::path> copy_sample_to_samples_dir(
    const SamplePicture& sample, const std::filesystem::path& folder);

// An earlier copy of a sample in `folder`: the first entry (in name order) whose stem is the
// stem itself or the stem, a space and a number, with exactly the extension.
std::optional<std::filesystem::path> find_file_by_stem_prefix(
    std::string_view stem, const std::optional<std::string>& extension,
    const std::filesystem::path& folder);

}  // namespace shell::home
