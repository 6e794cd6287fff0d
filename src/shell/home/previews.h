#pragma once
// Previews of the recent files: a cache keyed by path and tied to the file's last-write time,
// so a changed file gets one new load, an unchanged one is loaded once and a failed one is not
// tried again until it changes; and the decoding of a preview's bytes within the preview
// limits, reduced to at most 480 pixels on its longer side.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/home/recent_checks.h"

namespace shell::home {

// Straight (not premultiplied) 8-bit red, green, blue, alpha, row after row.
struct PreviewImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};
using SharedPreview = std::shared_ptr<const PreviewImage>;

inline constexpr std::size_t preview_bytes_max = 16 * 1024 * 1024;
inline constexpr std::uint32_t preview_side_max = 480;

// None for more than 16 MiB, an unknown or damaged picture, or one beyond the preview limits.
SharedPreview decode_preview_bytes(std::span<const std::uint8_t> bytes);

class RecentPreviewCache {
  public:
    struct Lookup {
        SharedPreview image;  // what this frame shows
        bool start_load = false;
        std::optional<FileStamp> stamp;  // the stamp to load for
    };
    // The preview of a shown entry. A pending file shows a picture already cached and starts
    // nothing; otherwise a new or changed stamp starts a load, and the picture held before
    // serves this frame only.
    Lookup lookup(const std::string& path, const RecentFileState& state);
    // A load's result; true when the view should redraw. A result for a stamp no longer
    // current or a path no longer kept is dropped.
    bool apply(const std::string& path, const std::optional<FileStamp>& stamp, SharedPreview image);
    void prune(const std::vector<std::string>& recent);

    std::size_t size() const { return entries_.size(); }

  private:
    enum class State : std::uint8_t { loading, ready, failed };
    struct Entry {
        std::optional<FileStamp> stamp;
        State state = State::loading;
        SharedPreview image;
    };
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace shell::home
