#include "raster/kernels.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace raster {

namespace {

// A thread's kept buffers: three hold a tile's working buffer, its pass scratch and its result.
constexpr std::size_t spare_slots = 3;
constexpr std::size_t spare_largest = std::size_t(1) << 19;  // samples (2 MiB)
struct SpareSamples {
    std::vector<float> kept[spare_slots];
    std::size_t count = 0;
};
thread_local SpareSamples spare;
thread_local SampleStock* stock = nullptr;

}  // namespace

struct SampleStock::Kept {
    std::mutex lock;
    std::vector<std::vector<float>> buffers;
};

SampleStock::SampleStock() : kept_(std::make_unique<Kept>()) {}
SampleStock::~SampleStock() = default;

std::vector<float> SampleStock::take(std::size_t count) {
    std::vector<float> out, dropped;
    {
        // The smallest holding enough. When none does the largest is let go and a fresh one
        // made (growing it would copy its samples), so the stock stays within what was held at
        // once.
        std::lock_guard guard(kept_->lock);
        auto& b = kept_->buffers;
        std::size_t pick = b.size(), largest = b.size();
        for (std::size_t i = 0; i < b.size(); ++i) {
            if (b[i].size() >= count && (pick == b.size() || b[i].size() < b[pick].size()))
                pick = i;
            if (largest == b.size() || b[i].size() > b[largest].size()) largest = i;
        }
        if (pick == b.size()) pick = largest;
        if (pick < b.size()) {
            (b[pick].size() >= count ? out : dropped) = std::move(b[pick]);
            b[pick] = std::move(b.back());
            b.pop_back();
        }
    }
    out.resize(count);
    return out;
}

void SampleStock::give_back(std::vector<float>&& samples) {
    if (samples.empty()) return;
    std::lock_guard guard(kept_->lock);
    kept_->buffers.push_back(std::move(samples));
}

SampleStockScope::SampleStockScope(SampleStock& s) : outer_(stock) {
    stock = &s;
}

SampleStockScope::~SampleStockScope() {
    stock = outer_;
}

std::vector<float> take_samples(std::size_t count) {
    if (count > spare_largest && stock) return stock->take(count);
    // The smallest kept one holding enough, so that a run's buffers of different sizes each
    // find their own again; else the largest, grown.
    std::size_t pick = spare.count;
    for (std::size_t i = 0; i < spare.count; ++i) {
        const std::size_t have = spare.kept[i].size();
        if (have >= count && (pick == spare.count || have < spare.kept[pick].size())) pick = i;
    }
    std::vector<float> out;
    if (pick < spare.count) {
        out = std::move(spare.kept[pick]);
        spare.kept[pick] = std::move(spare.kept[--spare.count]);
    }
    out.resize(count);
    return out;
}

void give_back_samples(std::vector<float>&& samples) {
    if (samples.size() > spare_largest && stock) return stock->give_back(std::move(samples));
    if (samples.empty() || samples.size() > spare_largest) return;
    if (spare.count < spare_slots) {
        spare.kept[spare.count++] = std::move(samples);
        return;
    }
    // Full: the new one takes the place of the smallest when larger.
    std::size_t smallest = 0;
    for (std::size_t i = 1; i < spare_slots; ++i)
        if (spare.kept[i].size() < spare.kept[smallest].size()) smallest = i;
    if (spare.kept[smallest].size() < samples.size()) spare.kept[smallest] = std::move(samples);
}

}  // namespace raster
