// Reading descriptors: every count is taken from the value budget before anything is read, and
// reservations are capped, so a damaged count costs nothing until its values are really there.
#include <algorithm>
#include <cstring>

#include "psd/descriptor.h"

namespace psd {

namespace {

// Reads nested trees of keyed, typed values from a byte block and looks values up in them.
// read_versioned_descriptor checks the version and sets the budget, then read_descriptor_object
// and read_psd_descriptor call each other, the first reading keyed items and the second one value
// by its type. The reader's position and the remaining budget are shared by the whole tree, while
// the depth grows along each branch. An error anywhere gives up the entire tree. The lookups at
// the end answer with nothing when a key is missing or holds another type.
constexpr unsigned max_depth = 32;

ReadError too_deep() {
    return ReadError::damaged("descriptors are nested too deeply");
}
ReadError too_many() {
    return ReadError::damaged("a descriptor holds too many values");
}

// Nested values draw on the same remainder: with 100 left, a count of 80 leaves 20, and a count of
// 21 inside it is refused. A refused count takes nothing.
ReadStatus take_budget(std::uint64_t& budget, std::uint64_t n) {
    if (n > budget) return common::err(too_many());
    budget -= n;
    return common::ok();
}

ReadResult<double> read_double(PsdReader& r) {
    std::uint64_t u = LUMARA_TRY(r.read_u64());
    double d;
    // The bits are copied as they stand, so NaN and infinity pass through to the caller.
    std::memcpy(&d, &u, 8);
    return d;
}

std::string as_string(Bytes b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// Walks the items only to find where they end; what is read is dropped, and the caller keeps the
// raw bytes. Each form must be consumed to its exact length, or the next item's key would be read
// from the wrong place.
ReadStatus read_reference_items(PsdReader& r, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
        Key t = LUMARA_TRY(r.read_key());
        if (t == key_of("prop")) {
            LUMARA_TRY(read_psd_unicode_string(r, descriptor_text_units));
            LUMARA_TRY(read_descriptor_key(r));
            LUMARA_TRY(read_descriptor_key(r));
        } else if (t == key_of("Clss")) {
            LUMARA_TRY(read_psd_unicode_string(r, descriptor_text_units));
            LUMARA_TRY(read_descriptor_key(r));
        } else if (t == key_of("Enmr")) {
            LUMARA_TRY(read_psd_unicode_string(r, descriptor_text_units));
            LUMARA_TRY(read_descriptor_key(r));
            LUMARA_TRY(read_descriptor_key(r));
            LUMARA_TRY(read_descriptor_key(r));
        } else if (t == key_of("rele")) {
            LUMARA_TRY(read_psd_unicode_string(r, descriptor_text_units));
            LUMARA_TRY(read_descriptor_key(r));
            LUMARA_TRY(r.skip(4));
        } else if (t == key_of("Idnt") || t == key_of("indx")) {
            LUMARA_TRY(r.skip(4));
        } else if (t == key_of("name")) {
            LUMARA_TRY(read_psd_unicode_string(r, descriptor_text_units));
            LUMARA_TRY(read_descriptor_key(r));
            LUMARA_TRY(read_psd_unicode_string(r, descriptor_text_units));
        } else {
            // Items carry no length of their own, so an unknown one cannot be stepped over.
            return common::err(ReadError::damaged("unknown reference item"));
        }
    }
    return common::ok();
}

}  // namespace

// A length of zero stands for a four-byte key, so 0 followed by Objc and 4 followed by Objc give
// the same string. The cap is tested before the bytes are taken.
ReadResult<DescriptorKey> read_descriptor_key(PsdReader& r) {
    std::uint32_t n = LUMARA_TRY(r.read_u32());
    if (n == 0) n = 4;
    if (n > 4096) return common::err(ReadError::damaged("a descriptor key is too long"));
    Bytes b = LUMARA_TRY(r.take(n));
    return as_string(b);
}

ReadResult<Descriptor> read_descriptor_object(PsdReader& r, unsigned depth, std::uint64_t& budget) {
    // Bounds the recursion and with it the stack. The top object has depth 0, so depth 32 still
    // passes and 33 fails.
    if (depth > max_depth) return common::err(too_deep());
    Descriptor d;
    d.class_name = LUMARA_TRY(read_psd_unicode_string(r, descriptor_text_units));
    d.class_id = LUMARA_TRY(read_descriptor_key(r));
    std::uint32_t n = LUMARA_TRY(r.read_u32());
    LUMARA_TRY(take_budget(budget, n));
    d.items.reserve(std::min<std::uint32_t>(n, 1024));
    for (std::uint32_t i = 0; i < n; ++i) {
        DescriptorKey k = LUMARA_TRY(read_descriptor_key(r));
        Key t = LUMARA_TRY(r.read_key());
        // The depth goes on unchanged, since read_psd_descriptor adds the level itself when the
        // value is an object or a list.
        DescriptorValue v = LUMARA_TRY(read_psd_descriptor(r, t, depth, budget));
        // Items keep their file order, and a repeated key is stored again instead of replacing the
        // first.
        d.items.emplace_back(std::move(k), std::move(v));
    }
    return d;
}

// Reads the body of one value. The caller must have read the type key `t` already, as object items
// and list entries both place it right before the body.
ReadResult<DescriptorValue> read_psd_descriptor(PsdReader& r, Key t, unsigned depth,
                                                std::uint64_t& budget) {
    DescriptorValue out;
    if (t == key_of("Objc") || t == key_of("GlbO")) {
        Descriptor d = LUMARA_TRY(read_descriptor_object(r, depth + 1, budget));
        // Held through a pointer because a descriptor contains values that may be descriptors in
        // turn.
        out.v = std::make_unique<Descriptor>(std::move(d));
    } else if (t == key_of("VlLs")) {
        // Lists within lists come back here without passing through read_descriptor_object, so
        // they need a depth test of their own.
        if (depth > max_depth) return common::err(too_deep());
        std::uint32_t n = LUMARA_TRY(r.read_u32());
        LUMARA_TRY(take_budget(budget, n));
        DescriptorList list;
        list.reserve(std::min<std::uint32_t>(n, 1024));
        for (std::uint32_t i = 0; i < n; ++i) {
            Key et = LUMARA_TRY(r.read_key());
            list.push_back(LUMARA_TRY(read_psd_descriptor(r, et, depth + 1, budget)));
        }
        out.v = std::move(list);
    } else if (t == key_of("doub")) {
        out.v = LUMARA_TRY(read_double(r));
    } else if (t == key_of("UntF")) {
        UnitFloat u;
        u.unit = LUMARA_TRY(r.read_key());
        u.value = LUMARA_TRY(read_double(r));
        out.v = u;
    } else if (t == key_of("TEXT")) {
        out.v = LUMARA_TRY(read_psd_unicode_string(r, descriptor_text_units));
    } else if (t == key_of("enum")) {
        EnumValue e;
        e.type = LUMARA_TRY(read_descriptor_key(r));
        e.value = LUMARA_TRY(read_descriptor_key(r));
        out.v = std::move(e);
    } else if (t == key_of("long")) {
        out.v = LUMARA_TRY(r.read_i32());
    } else if (t == key_of("comp")) {
        std::uint64_t u = LUMARA_TRY(r.read_u64());
        // Only the sign is reinterpreted: 64 set bits become -1.
        out.v = std::int64_t(u);
    } else if (t == key_of("bool")) {
        out.v = LUMARA_TRY(r.read_u8()) != 0;
    } else if (t == key_of("type") || t == key_of("GlbC")) {
        ClassValue c;
        c.name = LUMARA_TRY(read_psd_unicode_string(r, descriptor_text_units));
        c.id = LUMARA_TRY(read_descriptor_key(r));
        out.v = std::move(c);
    } else if (t == key_of("tdta") || t == key_of("alis")) {
        // This length counts bytes and not values, so it is not charged to the budget. The bytes
        // are taken from the block before the copy is allocated.
        std::uint32_t n = LUMARA_TRY(r.read_u32());
        Bytes b = LUMARA_TRY(r.take(n));
        out.v = RawData{t, std::vector<std::uint8_t>(b.begin(), b.end())};
    } else if (t == key_of("obj ")) {
        // Noted before the count is read, so the copy made below holds the count and its items
        // together, as they stood in the file.
        std::uint64_t start = r.pos();
        std::uint32_t n = LUMARA_TRY(r.read_u32());
        LUMARA_TRY(take_budget(budget, n));
        LUMARA_TRY(read_reference_items(r, n));
        Bytes all = r.bytes().subspan(start, r.pos() - start);
        out.v = Reference{std::vector<std::uint8_t>(all.begin(), all.end())};
    } else if (t == key_of("UnFl")) {
        UnitFloatList u;
        u.unit = LUMARA_TRY(r.read_key());
        std::uint32_t n = LUMARA_TRY(r.read_u32());
        LUMARA_TRY(take_budget(budget, n));
        u.values.reserve(std::min<std::uint32_t>(n, 4096));
        for (std::uint32_t i = 0; i < n; ++i) u.values.push_back(LUMARA_TRY(read_double(r)));
        out.v = std::move(u);
    } else {
        // Without a length there is no way past an unknown type, so it fails the whole descriptor
        // and not just this item.
        return common::err(ReadError::damaged("unknown descriptor value"));
    }
    return out;
}

ReadResult<Descriptor> read_versioned_descriptor(Bytes block) {
    PsdReader r(block);
    std::uint32_t version = LUMARA_TRY(r.read_u32());
    if (version != 16) return common::err(ReadError::damaged("unknown descriptor version"));
    // Covers object items, list entries, reference items and unit float values at all levels
    // together.
    std::uint64_t budget = 200'000;
    return read_descriptor_object(r, 0, budget);
}

// For callers to whom a damaged descriptor is the same as none: the reason for the failure is
// dropped.
std::optional<Descriptor> read_descriptor_block(Bytes block) {
    auto d = read_versioned_descriptor(block);
    if (!d.ok()) return std::nullopt;
    return std::move(*d);
}

// Searches in file order, so the first of several equal keys wins. The pointer leads into `items`
// and lasts only as long as they stay unchanged.
const DescriptorValue* descriptor_item(const DescriptorItems& items, std::string_view key) {
    for (const auto& [k, v] : items)
        if (k == key) return &v;
    return nullptr;
}

// Takes any of the four numeric forms as a double. The unit is dropped, so a caller that cares
// about it must look at the item itself, and 64-bit integers beyond 2^53 may be rounded.
std::optional<double> descriptor_number(const DescriptorItems& items, std::string_view key) {
    const DescriptorValue* v = descriptor_item(items, key);
    if (!v) return std::nullopt;
    if (auto* d = std::get_if<double>(&v->v)) return *d;
    if (auto* u = std::get_if<UnitFloat>(&v->v)) return u->value;
    if (auto* i = std::get_if<std::int32_t>(&v->v)) return double(*i);
    if (auto* l = std::get_if<std::int64_t>(&v->v)) return double(*l);
    return std::nullopt;
}

std::optional<std::string> descriptor_text(const DescriptorItems& items, std::string_view key) {
    const DescriptorValue* v = descriptor_item(items, key);
    if (!v) return std::nullopt;
    if (auto* s = std::get_if<std::string>(&v->v)) return *s;
    return std::nullopt;
}

std::optional<bool> descriptor_bool(const DescriptorItems& items, std::string_view key) {
    const DescriptorValue* v = descriptor_item(items, key);
    if (!v) return std::nullopt;
    if (auto* b = std::get_if<bool>(&v->v)) return *b;
    return std::nullopt;
}

const Descriptor* descriptor_object(const DescriptorItems& items, std::string_view key) {
    const DescriptorValue* v = descriptor_item(items, key);
    return v ? v->object() : nullptr;
}

const DescriptorList* descriptor_list(const DescriptorItems& items, std::string_view key) {
    const DescriptorValue* v = descriptor_item(items, key);
    return v ? v->list() : nullptr;
}

const EnumValue* descriptor_enum(const DescriptorItems& items, std::string_view key) {
    const DescriptorValue* v = descriptor_item(items, key);
    return v ? std::get_if<EnumValue>(&v->v) : nullptr;
}

// Keys are compared exactly, trailing spaces included, so "Bl" would not match. One missing
// component gives no colour at all, and the numbers are returned unscaled.
std::optional<std::array<double, 3>> descriptor_rgb(const DescriptorItems& items) {
    auto r = descriptor_number(items, "Rd  ");
    auto g = descriptor_number(items, "Grn ");
    auto b = descriptor_number(items, "Bl  ");
    if (!r || !g || !b) return std::nullopt;
    return std::array<double, 3>{*r, *g, *b};
}

}  // namespace psd
