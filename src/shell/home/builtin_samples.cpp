/*
 * Describes the built-in sample pictures by pairing names and pixel sizes with the byte spans in
 * sample_files.
 */
#include "shell/home/builtin_samples.h"

namespace shell::home {
namespace detail {
extern const std::span<const std::uint8_t> sample_files[];
}

const std::vector<BuiltinSample>& builtin_samples() {
    using detail::sample_files;
    // Built on the first call and then shared. Spans are picked by position, so the order of
    // sample_files must match; the poster takes two, 6 for its contents and 7 for its thumbnail.
    static const std::vector<BuiltinSample> list = {
        {"portrait", "Portrait.jpg", sample_files[0], {}, 640, 400},
        {"fruit", "Fruit on white.jpg", sample_files[1], {}, 640, 400},
        {"valley", "River valley.jpg", sample_files[2], {}, 640, 400},
        {"breakfast", "Breakfast room.jpg", sample_files[3], {}, 640, 400},
        {"old-portrait", "Old portrait.jpg", sample_files[4], {}, 640, 400},
        {"oysters", "Oysters and lemon.jpg", sample_files[5], {}, 640, 400},
        {"poster", "River days poster.psd", sample_files[6], sample_files[7], 1080, 1350},
    };
    return list;
}

}  // namespace shell::home
