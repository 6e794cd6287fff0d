#pragma once
// Texts of the filter catalogue: the filter names, the menu groups, the setting labels and the
// entries of the Filter menu.
#include "l10n/l10n.h"

#include "l10n/filter_name_texts_rows.h"

#include "l10n/filter_group_texts_rows.h"

#include "l10n/filter_label_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(FilterNameTexts, L10N_FILTER_NAME_TEXTS);
L10N_DECLARE_GROUP(FilterGroupTexts, L10N_FILTER_GROUP_TEXTS);
L10N_DECLARE_GROUP(FilterLabelTexts, L10N_FILTER_LABEL_TEXTS);
extern const Table<FilterNameTexts> filter_name_table;
extern const Table<FilterGroupTexts> filter_group_table;
extern const Table<FilterLabelTexts> filter_label_table;
inline const FilterNameTexts& filter_names() {
    return filter_name_table.current();
}
inline const FilterGroupTexts& filter_groups() {
    return filter_group_table.current();
}
inline const FilterLabelTexts& filter_labels() {
    return filter_label_table.current();
}
}  // namespace l10n
