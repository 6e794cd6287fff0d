/*
 * Defines models_table, read through models_texts() by the model availability code.
 */
#include "l10n/models_texts.h"

namespace l10n {

L10N_DEFINE_TABLE(ModelsTexts, L10N_MODELS_TEXTS, models_table);

}  // namespace l10n
