#pragma once
// Names the live-layer and layer-style operations give the layers they make.
#include "l10n/l10n.h"

#include "l10n/live_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(LiveTexts, L10N_LIVE_TEXTS);
extern const Table<LiveTexts> live_table;
inline const LiveTexts& live() {
    return live_table.current();
}
}  // namespace l10n
