#pragma once
// An adjustment worked straight on the bytes of an 8-bit layer, for the adjustments that leave
// every colour channel a function of its own sample alone: what the float road makes of each
// byte (the byte read as a float, the compiled adjustment, a selection's mix, the float stored
// as a byte) is worked out once per setting for the 256 bytes of each channel, so a pixel costs
// a lookup a sample and the tiles come out byte for byte the float road's.
#include <array>
#include <cstdint>
#include <optional>

#include "raster/adjust.h"
#include "raster/tiled_image.h"

namespace raster {

// What the compiled adjustment makes of each byte, channel by channel: the float it gives and
// that float stored as a byte.
struct ByteTables {
    unsigned channels = 0;  // the colour channels it changes (the rest pass through)
    std::array<std::array<float, 256>, 5> value{};  // colour channels, then alpha
    std::array<std::array<std::uint8_t, 256>, 5> byte{};
};

// Whether `a` in `mode` leaves each colour channel a function of its own value alone:
// the table-driven kinds everywhere, the per-channel formulas (brightness-contrast, exposure, a
// photo filter that keeps no luminosity) outside Lab, and every formula on gray, whose one
// channel is all there is. Shadows-highlights reads its neighbours and never is.
bool keeps_channels_apart(const records::Adjustment& a, ColourMode mode);

// The tables of `c` (compiled for `mode`) over `n` colour channels, made by running the compiled
// adjustment over the 256 bytes; none where the adjustment mixes channels.
std::optional<ByteTables> byte_tables(const CompiledAdjustment& c, ColourMode mode, unsigned n);

// The tile `key` of the 8-bit layer image `image` adjusted as the float road adjusts it, through
// `tables`. `coverage` holds the tile's 65536 weights (null for the whole tile): a weight of 1
// takes the adjusted sample, any other mixes old and new as the float road does. The tile is
// none where every pixel comes out clear, as the float road would store nothing there. Nothing
// (no value) where the tile is not of that kind: no stored tile, another depth, a default other
// than clear, or a lost tile; the caller then takes the float road. With `view_copies`, an
// opaque RGBA tile comes with the shrunk copies the view's next two levels are made of
// (Tile::half8), worked out while its bytes are at hand: a preview shown at fit then costs the
// view no pass over the full pixels. The pool does not count those copies: whoever keeps such
// tiles gives them up (drop_view_copies) once the view has had them.
std::optional<TileRef> adjust_tile_u8(const TiledImage& image, TileKey key,
                                      const ByteTables& tables, const float* coverage,
                                      bool view_copies = false);

// Every stored tile of `image` gives up the shrunk copies it carries for the view.
void drop_view_copies(const TiledImage& image);

}  // namespace raster
