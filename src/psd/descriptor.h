#pragma once
// The descriptor tree of PSD blocks: typed values named by short keys, read under a depth limit
// of 32 and a budget of 200,000 values.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "psd/reader.h"

namespace psd {

using DescriptorKey = std::string;  // raw bytes, usually four

struct DescriptorValue;

struct Descriptor {
    std::string class_name;  // UTF-8
    DescriptorKey class_id;
    std::vector<std::pair<DescriptorKey, DescriptorValue>> items;
};

struct UnitFloat {
    Key unit{};
    double value = 0;
};
struct EnumValue {
    DescriptorKey type, value;
};
struct ClassValue {
    std::string name;
    DescriptorKey id;
};
struct RawData {
    Key type{};  // "tdta" or "alis"
    std::vector<std::uint8_t> bytes;
};
struct Reference {
    std::vector<std::uint8_t> bytes;  // from the item count to the end of the last item
};
struct UnitFloatList {
    Key unit{};
    std::vector<double> values;
};

using DescriptorList = std::vector<DescriptorValue>;

// Kinds in the order: Object, List, Double, UnitFloat, Text, Enum, Integer, LargeInteger,
// Boolean, Class, RawData, Reference, UnitFloatList.
using DescriptorVariant =
    std::variant<std::unique_ptr<Descriptor>, DescriptorList, double, UnitFloat, std::string,
                 EnumValue, std::int32_t, std::int64_t, bool, ClassValue, RawData, Reference,
                 UnitFloatList>;

struct DescriptorValue {
    DescriptorVariant v;
    const Descriptor* object() const {
        auto* p = std::get_if<0>(&v);
        return p ? p->get() : nullptr;
    }
    const DescriptorList* list() const { return std::get_if<1>(&v); }
};

using DescriptorItems = std::vector<std::pair<DescriptorKey, DescriptorValue>>;

// Appends the item `key` with `v` after the descriptor's others, as the writers build them.
inline void add(Descriptor& d, const char* key, DescriptorVariant v) {
    d.items.emplace_back(key, DescriptorValue{std::move(v)});
}

inline constexpr std::uint32_t descriptor_text_units = 0x100000;

ReadResult<Descriptor> read_versioned_descriptor(Bytes block);
std::optional<Descriptor> read_descriptor_block(Bytes block);
// The value budget is shared by the whole tree.
ReadResult<Descriptor> read_descriptor_object(PsdReader& r, unsigned depth, std::uint64_t& budget);
ReadResult<DescriptorValue> read_psd_descriptor(PsdReader& r, Key type, unsigned depth,
                                                std::uint64_t& budget);
ReadResult<DescriptorKey> read_descriptor_key(PsdReader& r);

// Lookups: the first item with the key decides; a value of another kind gives no answer.
const DescriptorValue* descriptor_item(const DescriptorItems& items, std::string_view key);
std::optional<double> descriptor_number(const DescriptorItems& items, std::string_view key);
std::optional<std::string> descriptor_text(const DescriptorItems& items, std::string_view key);
std::optional<bool> descriptor_bool(const DescriptorItems& items, std::string_view key);
const Descriptor* descriptor_object(const DescriptorItems& items, std::string_view key);
const DescriptorList* descriptor_list(const DescriptorItems& items, std::string_view key);
const EnumValue* descriptor_enum(const DescriptorItems& items, std::string_view key);
// "Rd  ", "Grn ", "Bl  " as stored (0..255).
std::optional<std::array<double, 3>> descriptor_rgb(const DescriptorItems& items);

}  // namespace psd
