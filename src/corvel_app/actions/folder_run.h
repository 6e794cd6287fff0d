#pragma once
// The folder run: every picture of a folder opened, the action's steps applied, the result
// encoded in the chosen export format and written into a second folder, never over a file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "corvel_app/actions/replay.h"

namespace corvel_app::actions {

// The fifteen extensions of pictures the editor opens, compared in lower case.
bool is_picture_name(std::string_view file_name);

// Yields, one by one, the entries of a folder whose name has a picture extension. Not
// recursive; entries are not tested for being files (a folder "old.png" is listed too).
class PictureListing {
  public:
    // Fails when the folder cannot be listed.
    static common::Result<PictureListing> open(const std::filesystem::path& folder);
    std::optional<std::filesystem::path> next();

  private:
    explicit PictureListing(std::filesystem::directory_iterator it) : it_(std::move(it)) {}
    std::filesystem::directory_iterator it_;
};

// What the run reads and writes pictures with: the document reader, the export encoder with
// the run's settings, and the colour conversion of the black and white it hands the steps.
class FolderRunServices {
  public:
    virtual ~FolderRunServices() = default;
    virtual common::Result<raster::Document> open_document(const std::filesystem::path& file) = 0;
    virtual Colours black_and_white(const raster::Document& doc) = 0;
    virtual common::Result<std::string> encode(const raster::Document& doc) = 0;
    // "png", "jpg", "webp", "tif", "psd", "heic", "gif" or "bmp".
    virtual std::string_view extension() const = 0;
};

struct FolderRunInput {
    std::vector<Step> steps;
    std::filesystem::path pictures;
    std::filesystem::path results;
};

struct SkippedPicture {
    enum class Why : std::uint8_t { not_opened, refused, not_encoded, not_written };
    std::string name;  // the file name, as text
    Why why = Why::not_opened;
    std::optional<EditRefusal> refusal;  // with `refused`
    std::string detail;                  // the error's own English text, for the log
};

struct FolderRunResult {
    bool failed = false;
    // When failed: 0 the results folder is the picture folder, 1 a folder cannot be opened.
    std::uint8_t reason = 0;
    std::uint64_t done = 0;
    std::vector<SkippedPicture> skipped;
    std::vector<std::filesystem::path> written;
};

// The free result name: "stem.ext", else "stem (n).ext" with n from 2.
std::filesystem::path free_result_name(const std::filesystem::path& folder, std::string_view stem,
                                       std::string_view extension);

// Writes a new file at `target` through a temporary in its folder; fails with EEXIST's text
// when `target` exists meanwhile, and never replaces it.
common::Status<> create_file_without_replacing(const std::filesystem::path& target,
                                               std::string_view bytes);

// The whole run, on the calling thread, one picture after another.
FolderRunResult batch_task(const FolderRunInput& input, FolderRunServices& io, StepOperations& ops);

// The continuation's text: the failure, or the count with the skipped pictures and why.
// `refusal_text` gives the localised message of a refusal.
std::string folder_run_report(const FolderRunResult& r,
                              std::string_view (*refusal_text)(EditRefusal));

}  // namespace corvel_app::actions
