// The refusal of a full scratch folder names the folder in every language, and tells it apart
// from the same refusal where no pool is at hand.
#include <gtest/gtest.h>

#include "corvel_app/ops/refusal.h"
#include "l10n/l10n.h"
#include "raster/tile_pool.h"

namespace corvel_app::ops {
namespace {

TEST(RefusalMessage, AFullScratchFolderIsNamedInEveryLanguage) {
    const std::filesystem::path folder = "/media/scratch disk/lumara";
    auto pool = raster::TilePool::create(1 << 20, folder);
    for (int lang = 0; lang < l10n::language_count; ++lang) {
        SCOPED_TRACE(std::string(l10n::language_code(lang)));
        l10n::set_ui_language(std::uint8_t(lang));
        const std::string named = edit_refusal_message(EditRefusal::scratch_full, pool.get());
        EXPECT_NE(named.find(folder.string()), std::string::npos) << named;
        EXPECT_EQ(named.find('{'), std::string::npos) << named;
        const std::string_view bare = edit_refusal_text(EditRefusal::scratch_full);
        EXPECT_FALSE(bare.empty());
        EXPECT_EQ(bare.find('{'), std::string_view::npos) << bare;
        EXPECT_EQ(edit_refusal_message(EditRefusal::scratch_full, nullptr), bare);
        EXPECT_EQ(edit_refusal_message(EditRefusal::too_large, pool.get()),
                  edit_refusal_text(EditRefusal::too_large));
    }
    l10n::set_ui_language(0);
}

}  // namespace
}  // namespace corvel_app::ops
