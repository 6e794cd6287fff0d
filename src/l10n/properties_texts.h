#pragma once
// The properties of the active layer under the layers list: the shape, fill, fixed text and
// mask sections and the adjustment section's headings.
#include "l10n/l10n.h"

#include "l10n/properties_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(PropertiesTexts, L10N_PROPERTIES_TEXTS);
extern const Table<PropertiesTexts> properties_table;
inline const PropertiesTexts& properties() {
    return properties_table.current();
}
}  // namespace l10n
