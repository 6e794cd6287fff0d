// Model manifests and catalogue files of other applications: the readers never crash, and
// whatever manifest they accept keeps the rules its queries rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "models/catalogue.h"
#include "models/folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)models::catalogue_lines(text);
    auto cat = models::parse_model_manifest(text);
    if (!cat.ok()) return 0;
    if (cat->models.empty() || cat->models.size() > 64) std::abort();
    for (const auto& m : cat->models) {
        if (m.files.empty() || m.files.size() > 16) std::abort();
        if (m.needs) {
            const models::Model* n = models::find_catalogue_model(cat->models, *m.needs);
            if (!n || n->needs) std::abort();
        }
        (void)m.download_size(cat->models);
        (void)m.is_for_this_computer(cat->models);
    }
    return 0;
}
