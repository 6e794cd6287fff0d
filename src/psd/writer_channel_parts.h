#pragma once
// What the channel encoders of writer_channel.cpp and writer_merged_bands.cpp share: a channel's
// compression code and the buffers handed from one band to the next. Internal to the PSD writer.
#include <cstdint>
#include <mutex>
#include <vector>

namespace psd {

// The two bytes before a channel's data: raw samples, or PackBits rows after their lengths.
inline constexpr std::uint8_t code_raw[2] = {0, 0};
inline constexpr std::uint8_t code_rle[2] = {0, 1};

// Buffers handed from one band to the next, so that the workers do not map and fault in fresh
// memory for every band; all go back to the system with the encoder.
class BufferPool {
  public:
    // The smallest free buffer that holds `want` bytes: a band's raw rows and its encoded
    // channels differ in size, and a buffer grown to fit is a new one, the old one lost to the
    // allocator's free lists.
    std::vector<std::uint8_t> take(std::size_t want) {
        std::lock_guard g(m_);
        std::size_t best = free_.size();
        for (std::size_t i = 0; i < free_.size(); ++i)
            if (free_[i].capacity() >= want &&
                (best == free_.size() || free_[i].capacity() < free_[best].capacity()))
                best = i;
        if (best == free_.size()) return {};
        std::vector<std::uint8_t> v = std::move(free_[best]);
        free_[best] = std::move(free_.back());
        free_.pop_back();
        v.clear();
        return v;
    }
    void give(std::vector<std::uint8_t>& v) {
        if (v.capacity() == 0) return;
        std::lock_guard g(m_);
        free_.push_back(std::move(v));
        v = {};
    }

  private:
    std::mutex m_;
    std::vector<std::vector<std::uint8_t>> free_;
};

}  // namespace psd
