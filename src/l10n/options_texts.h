#pragma once
// Texts of the tool options bar: the controls of every tool and of liquify and the free
// transform, their tooltips and segment names.
#include "l10n/l10n.h"

#include "l10n/options_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(OptionsTexts, L10N_OPTIONS_TEXTS);
extern const Table<OptionsTexts> options_table;
inline const OptionsTexts& options() {
    return options_table.current();
}
}  // namespace l10n
