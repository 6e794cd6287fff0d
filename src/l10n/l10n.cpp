/*
 * Keeps the process-wide language byte that picks the record in each text table, and maps indexes
 * to codes and names. It also fills named placeholders in texts.
 */
#include "l10n/l10n.h"

#include <atomic>

#include "l10n/base_texts.h"

namespace l10n {
namespace {
// Relaxed access is enough because the byte publishes no other data.
std::atomic<std::uint8_t> g_language{0};
// The order must match Language and the L10N_PICK macros.
constexpr std::array<std::string_view, language_count> codes = {"en", "de", "fr", "es",
                                                                "hu", "sk", "ro"};
constexpr std::array<std::string_view, language_count> own_names = {
    "English", "Deutsch", "Français", "Español", "Magyar", "Slovenčina", "Română"};
}  // namespace

L10N_DEFINE_TABLE(BaseTexts, L10N_BASE_TEXTS, base_table);

std::uint8_t ui_language() {
    return g_language.load(std::memory_order_relaxed);
}
void set_ui_language(std::uint8_t index) {
    // Stored unreduced: 7 stays 7 here, and current_index() reads it as 0.
    g_language.store(index, std::memory_order_relaxed);
}

std::string_view language_code(int index) {
    // The unsigned cast keeps negative indexes in range: -1 becomes 4294967295, and modulo 7 gives
    // 3, "es".
    return codes[unsigned(index) % language_count];
}
std::string_view language_own_name(int index) {
    return own_names[unsigned(index) % language_count];
}
int language_from_code(std::string_view code) {
    for (int i = 0; i < language_count; ++i)
        if (codes[i] == code) return i;
    return -1;
}

std::string fill_placeholders(
    std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
    std::string s(text);
    for (const auto& [key, value] : pairs) {
        std::string needle = "{" + std::string(key) + "}";
        std::size_t pos = 0;
        while ((pos = s.find(needle, pos)) != std::string::npos) {
            s.replace(pos, needle.size(), value);
            // Skipping the inserted value prevents endless replacement when it contains its own
            // placeholder; later pairs still search it.
            pos += value.size();
        }
    }
    return s;
}

}  // namespace l10n
