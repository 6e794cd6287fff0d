/*
 * Defines three independent tables for filter names, groups and labels, all following the same UI
 * language byte.
 */
#include "l10n/filter_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(FilterNameTexts, L10N_FILTER_NAME_TEXTS, filter_name_table);
L10N_DEFINE_TABLE(FilterGroupTexts, L10N_FILTER_GROUP_TEXTS, filter_group_table);
L10N_DEFINE_TABLE(FilterLabelTexts, L10N_FILTER_LABEL_TEXTS, filter_label_table);
}  // namespace l10n
