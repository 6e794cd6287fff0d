#pragma once
// Descriptors written back in the byte form the reader takes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "psd/descriptor.h"

namespace psd {

// Code points of UTF-8 text; a broken sequence gives U+FFFD for its first byte.
std::vector<char32_t> psd_code_points(std::string_view utf8);

// Descriptor strings end in a zero unit that their count includes; a layer's "luni" name
// carries none, since other programs show such a unit as part of the name.
enum class UnicodeEnd : std::uint8_t { zero_unit, bare };

// A 32-bit count of UTF-16 units, then the units big-endian.
void write_psd_unicode_string(std::vector<std::uint8_t>& out, std::string_view utf8,
                              UnicodeEnd end = UnicodeEnd::zero_unit);
// Four bytes as the length 0 and the bytes; any other length spelled out.
void write_descriptor_key(std::vector<std::uint8_t>& out, std::string_view key);
void write_descriptor_object(std::vector<std::uint8_t>& out, const Descriptor& d);
// The value's type, then its payload.
void write_descriptor_value(std::vector<std::uint8_t>& out, const DescriptorValue& v);
// The version word 16, then the object.
std::vector<std::uint8_t> write_versioned_descriptor(const Descriptor& d);

}  // namespace psd
