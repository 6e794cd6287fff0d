/*
 * Defines shell_table, which shell() reads, and splits its month text into names.
 */
#include "l10n/shell_texts.h"

namespace l10n {

L10N_DEFINE_TABLE(ShellTexts, L10N_SHELL_TEXTS, shell_table);

// Splits at commas, so "Jan,Feb" gives two entries; the number of names is not checked.
std::vector<std::string_view> short_month_names() {
    std::vector<std::string_view> out;
    Text all = shell().month_names;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = all.find(',', start);
        out.push_back(all.substr(start, comma == Text::npos ? Text::npos : comma - start));
        if (comma == Text::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace l10n
