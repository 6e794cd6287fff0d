#pragma once
// Fixed-width integers read from bytes in a stated byte order: one reader for every file format
// (PSD, PNG, ICC, EXR, EXIF, fonts) instead of shifts written out at each read.
#include <cstddef>
#include <cstdint>
#include <span>

namespace common {

// Loads from a pointer the caller has checked: `p` holds at least the integer's width.
constexpr std::uint16_t load_be16(const std::uint8_t* p) {
    return std::uint16_t(std::uint16_t(p[0]) << 8 | p[1]);
}
constexpr std::uint32_t load_be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
constexpr std::uint64_t load_be64(const std::uint8_t* p) {
    return std::uint64_t(load_be32(p)) << 32 | load_be32(p + 4);
}
constexpr std::uint16_t load_le16(const std::uint8_t* p) {
    return std::uint16_t(std::uint16_t(p[1]) << 8 | p[0]);
}
constexpr std::uint32_t load_le32(const std::uint8_t* p) {
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}
constexpr std::uint64_t load_le64(const std::uint8_t* p) {
    return std::uint64_t(load_le32(p + 4)) << 32 | load_le32(p);
}

// Reads at offsets within a span; a read that would pass the end yields 0, so a table walk over
// damaged bytes stays inside them and the caller checks `has` where 0 is not a safe answer.
class ByteView {
  public:
    enum class Order : std::uint8_t { big, little };

    constexpr ByteView() = default;
    constexpr explicit ByteView(std::span<const std::uint8_t> bytes, Order order = Order::big)
        : bytes_(bytes), order_(order) {}

    constexpr std::span<const std::uint8_t> bytes() const { return bytes_; }
    constexpr std::size_t size() const { return bytes_.size(); }
    constexpr bool has(std::size_t offset, std::size_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }

    constexpr std::uint8_t u8(std::size_t offset) const {
        return has(offset, 1) ? bytes_[offset] : 0;
    }
    constexpr std::uint16_t u16(std::size_t offset) const {
        if (!has(offset, 2)) return 0;
        const auto* p = bytes_.data() + offset;
        return order_ == Order::big ? load_be16(p) : load_le16(p);
    }
    constexpr std::uint32_t u32(std::size_t offset) const {
        if (!has(offset, 4)) return 0;
        const auto* p = bytes_.data() + offset;
        return order_ == Order::big ? load_be32(p) : load_le32(p);
    }
    constexpr std::uint64_t u64(std::size_t offset) const {
        if (!has(offset, 8)) return 0;
        const auto* p = bytes_.data() + offset;
        return order_ == Order::big ? load_be64(p) : load_le64(p);
    }
    constexpr std::int16_t i16(std::size_t offset) const { return std::int16_t(u16(offset)); }
    constexpr std::int32_t i32(std::size_t offset) const { return std::int32_t(u32(offset)); }

    // The bytes [offset, offset + count), or an empty span when they are not all there.
    constexpr std::span<const std::uint8_t> sub(std::size_t offset, std::size_t count) const {
        return has(offset, count) ? bytes_.subspan(offset, count) : std::span<const std::uint8_t>{};
    }

  private:
    std::span<const std::uint8_t> bytes_;
    Order order_ = Order::big;
};

}  // namespace common
