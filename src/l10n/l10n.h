#pragma once
// The seven-language text tables. A text is a fixed slot of a per-language record; a lookup
// is an index by the process-wide UI language byte (modulo 7, so every byte is safe).
//
// A group of texts is declared once with an X-macro list of
//   X(slot, "English", "Deutsch", "Français", "Español", "Magyar", "Slovenčina", "Română")
// so a slot cannot exist without all seven translations. See base_texts.h for the pattern.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace l10n {

using Text = std::string_view;

inline constexpr int language_count = 7;

// English, German, French, Spanish, Hungarian, Slovak, Romanian.
enum class Language : std::uint8_t { en = 0, de, fr, es, hu, sk, ro };

// The UI language byte; readers take it modulo 7.
std::uint8_t ui_language();
void set_ui_language(std::uint8_t index);
inline int current_index() {
    return ui_language() % language_count;
}

// "en", "de", ... by index (modulo 7).
std::string_view language_code(int index);
// The name each language shows for itself ("Deutsch", "Français", ...).
std::string_view language_own_name(int index);
// The index of a two-letter code that is exactly one of the seven, or -1.
int language_from_code(std::string_view code);

template <class Record>
struct Table {
    std::array<Record, language_count> records;
    const Record& current() const { return records[current_index()]; }
    const Record& in(int index) const { return records[unsigned(index) % language_count]; }
};

// Names of the slots of `table` that are empty in some language ("slot (de)").
template <class Record>
std::vector<std::string> empty_slots(const Table<Record>& table) {
    std::vector<std::string> out;
    for (int i = 0; i < language_count; ++i)
        table.records[i].for_each([&](const char* name, Text t) {
            if (t.empty())
                out.push_back(std::string(name) + " (" + std::string(language_code(i)) + ")");
        });
    return out;
}

// Replaces every "{key}" by its value, pair by pair in order.
std::string fill_placeholders(
    std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);

}  // namespace l10n

#define L10N_FIELD_(slot, en, de, fr, es, hu, sk, ro) ::l10n::Text slot;
#define L10N_VISIT_(slot, ...) f(#slot, slot);
#define L10N_PICK0_(slot, en, de, fr, es, hu, sk, ro) en,
#define L10N_PICK1_(slot, en, de, fr, es, hu, sk, ro) de,
#define L10N_PICK2_(slot, en, de, fr, es, hu, sk, ro) fr,
#define L10N_PICK3_(slot, en, de, fr, es, hu, sk, ro) es,
#define L10N_PICK4_(slot, en, de, fr, es, hu, sk, ro) hu,
#define L10N_PICK5_(slot, en, de, fr, es, hu, sk, ro) sk,
#define L10N_PICK6_(slot, en, de, fr, es, hu, sk, ro) ro,

// In a header: the record type of a group.
#define L10N_DECLARE_GROUP(Type, LIST) \
    struct Type {                      \
        LIST(L10N_FIELD_)              \
        template <class F>             \
        void for_each(F&& f) const {   \
            LIST(L10N_VISIT_)          \
        }                              \
    }

// In one .cpp: the seven records of a group.
#define L10N_DEFINE_TABLE(Type, LIST, name)                                          \
    const ::l10n::Table<Type> name = {                                               \
        {{Type{LIST(L10N_PICK0_)}, Type{LIST(L10N_PICK1_)}, Type{LIST(L10N_PICK2_)}, \
          Type{LIST(L10N_PICK3_)}, Type{LIST(L10N_PICK4_)}, Type{LIST(L10N_PICK5_)}, \
          Type{LIST(L10N_PICK6_)}}}}
