/*
 * Builds the window frame's seven records, read afresh by each chrome() call.
 */
#include "l10n/chrome_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(ChromeTexts, L10N_CHROME_TEXTS, chrome_table);
}  // namespace l10n
