#pragma once
// Small file operations shared by the writers and readers of pictures and journals.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "shell/journal_error.h"

namespace shell {

// The text after the last dot of the final component; ".." , a name without a dot and a name
// whose only dot is its first character have none.
std::optional<std::string> file_extension(const std::filesystem::path& p);
// The final component without the dot and extension (the whole name without an extension).
std::string file_stem(const std::filesystem::path& p);

// Where a save keeps the previous file: photo.psd -> photo.bak.psd, notes -> notes.bak.
std::filesystem::path backup_file_path(const std::filesystem::path& p);

// The whole file, refused when it is (or grows while read) larger than `limit` bytes; never
// reads more than limit + 1 bytes, nor holds more memory than that. Only a regular file (links
// followed) is read: a pipe, a socket, a device or a folder is refused at once, without waiting
// for a writer, as an I/O error "<path> is not a regular file". Every reader of the program's
// own stores and journals goes through here.
common::Result<std::vector<std::uint8_t>, JournalError> read_file_limited(
    const std::filesystem::path& p, std::uint64_t limit);

// The same into a string, for text stores.
common::Result<std::string, JournalError> read_text_limited(const std::filesystem::path& p,
                                                            std::uint64_t limit);

inline constexpr std::array<std::string_view, 15> openable_extensions = {
    "psd", "psb", "png", "jpg",  "jpeg", "tif", "tiff", "webp",
    "gif", "bmp", "tga", "heic", "heif", "exr", "hdr"};

// True when the extension is one of openable_extensions, ignoring ASCII case.
bool is_openable_image_path(const std::filesystem::path& p);

}  // namespace shell
