// Descriptor trees as bytes. "GlbO" objects come back as "Objc" and "GlbC" classes as "type";
// everything else keeps the form it was read in.
#include <bit>

#include "psd/writer_descriptor.h"
#include "psd/writer_sink.h"

namespace psd {

namespace {

// Taking the array by reference with size 5 lets only four-character literals compile; the
// terminating zero is left out of the output.
void put_type(std::vector<std::uint8_t>& out, const char (&t)[5]) {
    out.insert(out.end(), t, t + 4);
}
void put_key4(std::vector<std::uint8_t>& out, const Key& k) {
    out.insert(out.end(), k.begin(), k.end());
}
// The double's own bits go out as one 64-bit integer, so the value comes back exactly, with no
// rounding through text or float.
void put_double(std::vector<std::uint8_t>& out, double v) {
    put_be(out, std::bit_cast<std::uint64_t>(v), 8);
}

}  // namespace

// Decodes one sequence per pass and moves on by at least one byte, so the loop ends on any input;
// empty text gives an empty vector.
std::vector<char32_t> psd_code_points(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The sequence length comes from the lead byte's high bits: 0xE2 >> 4 is 14, so 3 bytes. A
        // stray continuation byte such as 0x82 matches no case and gets 0, which marks it as
        // broken.
        unsigned n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        // The length check comes before the loop, so s[i + k] cannot run past a sequence cut off
        // at the end of the text.
        bool okseq = n != 0 && i + n <= s.size();
        for (unsigned k = 1; okseq && k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) okseq = false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!okseq || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so the bytes after it are decoded afresh: E2 82 41
            // gives U+FFFD, U+FFFD, then 'A'.
            ++i;
        } else {
            out.push_back(cp);
            i += n;
        }
    }
    return out;
}

void write_psd_unicode_string(std::vector<std::uint8_t>& out, std::string_view utf8,
                              UnicodeEnd end) {
    std::vector<std::uint16_t> units;
    for (char32_t cp : psd_code_points(utf8)) {
        // Code points above 16 bits become a surrogate pair: U+1F600 less 0x10000 is 0xF600,
        // giving D83D and DE00. The count written below is therefore of units, not characters.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(std::uint16_t(0xD800 + (cp >> 10)));
            units.push_back(std::uint16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(std::uint16_t(cp));
        }
    }
    // Added before the count is taken, so "AB" is written with count 3, and an empty string as
    // count 1 and one zero unit.
    if (end == UnicodeEnd::zero_unit) units.push_back(0);
    put_be(out, units.size(), 4);
    for (std::uint16_t u : units) put_be(out, u, 2);
}

void write_descriptor_key(std::vector<std::uint8_t>& out, std::string_view key) {
    put_be(out, key.size() == 4 ? 0 : key.size(), 4);
    out.insert(out.end(), key.begin(), key.end());
}

void write_descriptor_object(std::vector<std::uint8_t>& out, const Descriptor& d) {
    write_psd_unicode_string(out, d.class_name);
    write_descriptor_key(out, d.class_id);
    put_be(out, d.items.size(), 4);
    for (const auto& [k, v] : d.items) {
        write_descriptor_key(out, k);
        write_descriptor_value(out, v);
    }
}

// Recurses through lists and objects, so the call depth follows the tree's nesting. The chain has
// no final else: a new alternative in the variant needs its own branch, or its key would be
// followed by no type or payload.
void write_descriptor_value(std::vector<std::uint8_t>& out, const DescriptorValue& value) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::unique_ptr<Descriptor>>) {
                put_type(out, "Objc");
                if (x)
                    write_descriptor_object(out, *x);
                else
                    write_descriptor_object(out, Descriptor{"", "null", {}});
            } else if constexpr (std::is_same_v<T, DescriptorList>) {
                put_type(out, "VlLs");
                put_be(out, x.size(), 4);
                // Each element carries its own type, so a list may mix types.
                for (const DescriptorValue& e : x) write_descriptor_value(out, e);
            } else if constexpr (std::is_same_v<T, double>) {
                put_type(out, "doub");
                put_double(out, x);
            } else if constexpr (std::is_same_v<T, UnitFloat>) {
                put_type(out, "UntF");
                put_key4(out, x.unit);
                put_double(out, x.value);
            } else if constexpr (std::is_same_v<T, std::string>) {
                put_type(out, "TEXT");
                write_psd_unicode_string(out, x);
            } else if constexpr (std::is_same_v<T, EnumValue>) {
                put_type(out, "enum");
                write_descriptor_key(out, x.type);
                write_descriptor_key(out, x.value);
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                put_type(out, "long");
                // The cast keeps the two's complement bits: -1 is written as FF FF FF FF.
                put_be(out, std::uint32_t(x), 4);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                put_type(out, "comp");
                put_be(out, std::uint64_t(x), 8);
            } else if constexpr (std::is_same_v<T, bool>) {
                put_type(out, "bool");
                out.push_back(x ? 1 : 0);
            } else if constexpr (std::is_same_v<T, ClassValue>) {
                put_type(out, "type");
                write_psd_unicode_string(out, x.name);
                write_descriptor_key(out, x.id);
            } else if constexpr (std::is_same_v<T, RawData>) {
                // The type code comes from the value itself here, so this one branch serves every
                // type held as raw bytes.
                put_key4(out, x.type);
                put_be(out, x.bytes.size(), 4);
                out.insert(out.end(), x.bytes.begin(), x.bytes.end());
            } else if constexpr (std::is_same_v<T, Reference>) {
                put_type(out, "obj ");
                // No length or count is added, so the bytes must already hold the whole payload.
                out.insert(out.end(), x.bytes.begin(), x.bytes.end());
            } else if constexpr (std::is_same_v<T, UnitFloatList>) {
                put_type(out, "UnFl");
                // The unit is written once and applies to every value after the count.
                put_key4(out, x.unit);
                put_be(out, x.values.size(), 4);
                for (double v : x.values) put_double(out, v);
            }
        },
        value.v);
}

std::vector<std::uint8_t> write_versioned_descriptor(const Descriptor& d) {
    std::vector<std::uint8_t> out;
    put_be(out, 16, 4);
    write_descriptor_object(out, d);
    return out;
}

}  // namespace psd
