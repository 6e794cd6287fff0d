/*
 * Defines learn_guide_table; learn_guides() returns its record for the current language.
 */
#include "l10n/learn_guide_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(LearnGuideTexts, L10N_LEARN_GUIDE_TEXTS, learn_guide_table);
}  // namespace l10n
