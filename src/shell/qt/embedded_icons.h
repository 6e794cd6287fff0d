#pragma once
// The icon bytes compiled into the program (generated at configure time).
#include <string_view>
#include <vector>

namespace shell::qt::detail {

struct IconEntry {
    std::string_view path;
    std::string_view bytes;
};

// Every own icon once, by path.
const std::vector<IconEntry>& own_icons();
// The toolkit pack's icons.
const std::vector<IconEntry>& pack_icons();
// True when the build found no icon files and embedded placeholders.
bool icons_are_placeholders();

}  // namespace shell::qt::detail
