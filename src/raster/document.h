#pragma once
// One picture in memory: canvas, mode and depth, profile and metadata, and the layer tree whose
// planes live in one tile pool. A Document is a value; copying it shares the layer images.
#include <array>
#include <atomic>
#include <compare>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "common/result.h"
#include "raster/blend_mode.h"
#include "raster/fill.h"
#include "raster/float_buffer.h"
#include "raster/image_write_error.h"
#include "raster/tiled_image.h"

// Defined by the colour library and the adjustment records; held here only by shared handle.
// Both must stay class types (not aliases) for these declarations to hold.
namespace picture_io::colour {
class ColourProfile;
}
namespace records {
struct Adjustment;
}

namespace raster {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// One metadata block, shared by every copy of the document that holds it (history steps,
// snapshots of background tasks): a copy takes a handle, not the bytes, which can reach
// 64 MiB. Reads like an optional byte vector; the bytes never change once made.
class SharedBlock {
  public:
    using Bytes = std::vector<std::uint8_t>;
    SharedBlock() = default;
    SharedBlock(std::nullopt_t) {}
    SharedBlock(Bytes bytes) : p_(std::make_shared<const Bytes>(std::move(bytes))) {}
    SharedBlock(std::optional<Bytes> bytes) {
        if (bytes) p_ = std::make_shared<const Bytes>(std::move(*bytes));
    }
    SharedBlock(std::shared_ptr<const Bytes> bytes) : p_(std::move(bytes)) {}
    SharedBlock& operator=(std::nullopt_t) {
        p_.reset();
        return *this;
    }
    bool has_value() const { return p_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const Bytes& operator*() const { return *p_; }
    const Bytes* operator->() const { return p_.get(); }
    void reset() { p_.reset(); }
    const std::shared_ptr<const Bytes>& shared() const { return p_; }
    // Whether two copies hold the very same bytes (not merely equal ones).
    bool shares_with(const SharedBlock& o) const { return p_ && p_ == o.p_; }
    friend bool operator==(const SharedBlock& a, const SharedBlock& b) {
        if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
        return a.p_ == b.p_ || *a.p_ == *b.p_;
    }
    friend bool operator==(const SharedBlock& a, std::nullopt_t) { return !a.p_; }
    friend bool operator==(const SharedBlock& a, const Bytes& b) { return a.p_ && *a.p_ == b; }
    friend bool operator==(const SharedBlock& a, const std::optional<Bytes>& b) {
        return b ? a == *b : !a.p_;
    }

  private:
    std::shared_ptr<const Bytes> p_;
};

struct PictureMetadata {
    std::optional<double> resolution;  // pixels per inch, as the file gave it
    SharedBlock icc;
    SharedBlock exif;
    SharedBlock iptc;
    SharedBlock xmp;
    friend bool operator==(const PictureMetadata&, const PictureMetadata&) = default;
};

struct PointF {
    double x = 0, y = 0;
    friend bool operator==(const PointF&, const PointF&) = default;
};

struct PathElement {
    enum class Kind : std::uint8_t { move, line, quad, cubic, close };
    Kind kind = Kind::move;
    std::array<PointF, 3> pts{};  // move/line: [0]; quad: control, end; cubic: c1, c2, end
    friend bool operator==(const PathElement&, const PathElement&) = default;
};

enum class FillRule : std::uint8_t { nonzero = 0, even_odd = 1 };

struct VectorMask {
    std::vector<PathElement> path;  // points in document pixels
    FillRule fill_rule = FillRule::nonzero;
    bool enabled = true;
    bool inverted = false;
    void translate(double dx, double dy);
    friend bool operator==(const VectorMask&, const VectorMask&) = default;
};

struct KeptBlock {
    std::array<char, 4> key{};
    SharedBytes bytes;
};

struct LayerLocks {
    bool transparency = false, pixels = false, position = false, all = false;
    friend bool operator==(const LayerLocks&, const LayerLocks&) = default;
};

struct Layer;

// One list of layers (the top level, or a group's children), index 0 the lowest. It reads like a
// LayerList, but a copy shares every layer record with the original: a record is copied
// only when it is reached for writing (non-const access) through a list that shares it. So a
// history step that adds one layer to a thousand copies the thousand handles and one record,
// not the thousand records. Writing goes through the list, so a reference taken for writing
// belongs to one list only until that list is copied: take it again after a copy.
class LayerList {
    using Slot = std::shared_ptr<Layer>;

  public:
    template <bool Const>
    class Iter {
        using SlotPtr = std::conditional_t<Const, const Slot*, Slot*>;

      public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = Layer;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const Layer&, Layer&>;
        using pointer = std::conditional_t<Const, const Layer*, Layer*>;

        Iter() = default;
        explicit Iter(SlotPtr p) : p_(p) {}
        operator Iter<true>() const requires(!Const) { return Iter<true>(p_); }
        reference operator*() const {
            if constexpr (Const)
                return **p_;
            else
                return LayerList::own(*p_);
        }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *(*this + n); }
        Iter& operator++() {
            ++p_;
            return *this;
        }
        Iter operator++(int) { return Iter(p_++); }
        Iter& operator--() {
            --p_;
            return *this;
        }
        Iter operator--(int) { return Iter(p_--); }
        Iter& operator+=(difference_type n) {
            p_ += n;
            return *this;
        }
        Iter& operator-=(difference_type n) {
            p_ -= n;
            return *this;
        }
        friend Iter operator+(Iter it, difference_type n) { return it += n; }
        friend Iter operator+(difference_type n, Iter it) { return it += n; }
        friend Iter operator-(Iter it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iter& a, const Iter& b) { return a.p_ - b.p_; }
        friend bool operator==(const Iter& a, const Iter& b) { return a.p_ == b.p_; }
        friend auto operator<=>(const Iter& a, const Iter& b) { return a.p_ <=> b.p_; }

      private:
        friend class LayerList;
        SlotPtr p_ = nullptr;
    };
    using value_type = Layer;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = Layer&;
    using const_reference = const Layer&;
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    LayerList() = default;
    LayerList(std::initializer_list<Layer> layers);
    LayerList(std::vector<Layer> layers);
    template <std::input_iterator It>
    LayerList(It first, It last) {
        insert(end(), first, last);
    }

    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    void reserve(std::size_t n) { slots_.reserve(n); }
    void clear() { slots_.clear(); }
    void resize(std::size_t n);

    const Layer& operator[](std::size_t i) const { return *slots_[i]; }
    Layer& operator[](std::size_t i) { return own(slots_[i]); }
    const Layer& at(std::size_t i) const { return *slots_.at(i); }
    Layer& at(std::size_t i) { return own(slots_.at(i)); }
    const Layer& front() const { return *slots_.front(); }
    Layer& front() { return own(slots_.front()); }
    const Layer& back() const { return *slots_.back(); }
    Layer& back() { return own(slots_.back()); }

    const_iterator begin() const { return const_iterator(slots_.data()); }
    const_iterator end() const { return const_iterator(slots_.data() + slots_.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    iterator begin() { return iterator(slots_.data()); }
    iterator end() { return iterator(slots_.data() + slots_.size()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }

    void push_back(Layer layer);
    template <typename... Args>
    Layer& emplace_back(Args&&... args) {
        return *slots_.emplace_back(std::make_shared<Layer>(std::forward<Args>(args)...));
    }
    void pop_back() { slots_.pop_back(); }
    iterator insert(const_iterator pos, Layer layer);
    template <std::input_iterator It>
    iterator insert(const_iterator pos, It first, It last) {
        const std::ptrdiff_t at = index_of(pos);
        std::vector<Slot> added;
        if constexpr (std::is_same_v<It, const_iterator> || std::is_same_v<It, iterator>)
            added.assign(first.p_, last.p_);  // another list's records: shared, not copied
        else
            for (; first != last; ++first) added.push_back(std::make_shared<Layer>(*first));
        slots_.insert(slots_.begin() + at, std::make_move_iterator(added.begin()),
                      std::make_move_iterator(added.end()));
        return begin() + at;
    }
    template <std::input_iterator It>
    void assign(It first, It last) {
        LayerList fresh;
        fresh.insert(fresh.end(), first, last);
        *this = std::move(fresh);
    }
    iterator erase(const_iterator pos);
    iterator erase(const_iterator first, const_iterator last);
    // Removes every layer `pred` holds true for; the number removed.
    template <typename Pred>
    std::size_t erase_if(Pred pred) {
        const std::size_t before = slots_.size();
        std::erase_if(slots_, [&](const Slot& s) { return pred(std::as_const(*s)); });
        return before - slots_.size();
    }
    // Whether the record at `i` is the very record `other` holds at `j` (not merely an equal one).
    bool shares_record(std::size_t i, const LayerList& other, std::size_t j) const {
        return slots_[i] == other.slots_[j];
    }

  private:
    // The record of `slot`, copied first when another list shares it.
    static Layer& own(Slot& slot);
    std::ptrdiff_t index_of(const_iterator pos) const { return pos.p_ - slots_.data(); }

    std::vector<Slot> slots_;
};

struct PixelContent {
    TiledImage image;
};
struct GroupContent {
    LayerList children;  // index 0 the lowest
    bool open = true;
};
struct AdjustmentContent {
    std::shared_ptr<const records::Adjustment> adjustment;
    std::uint8_t kind = 0;  // the adjustment's kind number
    static constexpr std::uint8_t shadows_highlights_kind = 16;
};
struct FillContent {
    std::shared_ptr<const Fill> fill;
};
struct TextContent {
    TiledImage image;  // the rendered text
    std::string text;  // UTF-8
    SharedBytes kept_tysh;
};
struct SmartContent {
    TiledImage image;  // the rendered source
    struct Embedded {
        std::string name;
        SharedBytes bytes;
    };
    struct Linked {
        std::string path;
    };
    std::variant<Embedded, Linked> source;
};
struct KeptAdjustmentContent {
    std::array<char, 4> key{};
    SharedBytes bytes;
};

// In this order: Pixel, Group, Adjustment, Fill, Text, Smart, KeptAdjustment.
using LayerKind = std::variant<PixelContent, GroupContent, AdjustmentContent, FillContent,
                               TextContent, SmartContent, KeptAdjustmentContent>;

struct Layer {
    std::string name;
    std::vector<KeptBlock> kept_blocks;
    std::optional<VectorMask> vector_mask;
    LayerKind kind;
    std::optional<Mask> mask;
    LayerLocks locks;
    std::uint32_t id = 0;
    float opacity = 1.0f;
    float fill_opacity = 1.0f;
    bool visible = true;
    bool clipped = false;
    BlendMode blend = BlendMode::normal;

    // Opacities 1, visible, not clipped, pass-through for a group and normal otherwise.
    static Layer make(std::uint32_t id, std::string name, LayerKind kind);

    // A copy of the record whose images share their tiles with this one's.
    Layer clone() const { return *this; }

    bool is_group() const { return std::holds_alternative<GroupContent>(kind); }
    LayerList* children();
    const LayerList* children() const;
    // The image of a Pixel, Text or Smart layer.
    TiledImage* content_image();
    const TiledImage* content_image() const;
    // Whether a tile of any image this layer holds itself (not its children) is lost.
    bool holds_lost_tile() const;
};

inline LayerList::LayerList(std::initializer_list<Layer> layers) {
    insert(end(), layers.begin(), layers.end());
}
inline LayerList::LayerList(std::vector<Layer> layers) {
    slots_.reserve(layers.size());
    for (Layer& l : layers) slots_.push_back(std::make_shared<Layer>(std::move(l)));
}
inline void LayerList::resize(std::size_t n) {
    if (n <= slots_.size()) {
        slots_.resize(n);
        return;
    }
    slots_.reserve(n);
    while (slots_.size() < n) slots_.push_back(std::make_shared<Layer>());
}
inline void LayerList::push_back(Layer layer) {
    slots_.push_back(std::make_shared<Layer>(std::move(layer)));
}
inline LayerList::iterator LayerList::insert(const_iterator pos, Layer layer) {
    const std::ptrdiff_t at = index_of(pos);
    slots_.insert(slots_.begin() + at, std::make_shared<Layer>(std::move(layer)));
    return begin() + at;
}
inline LayerList::iterator LayerList::erase(const_iterator pos) {
    const std::ptrdiff_t at = index_of(pos);
    slots_.erase(slots_.begin() + at);
    return begin() + at;
}
inline LayerList::iterator LayerList::erase(const_iterator first, const_iterator last) {
    const std::ptrdiff_t at = index_of(first);
    slots_.erase(slots_.begin() + at, slots_.begin() + index_of(last));
    return begin() + at;
}
inline Layer& LayerList::own(Slot& slot) {
    if (slot.use_count() != 1) slot = std::make_shared<Layer>(*slot);
    // The other holders' reads of the record happen before this list writes it.
    std::atomic_thread_fence(std::memory_order_acquire);
    return *slot;
}

// Consecutive layers of one list, read only: what std::span<const Layer> is to a vector.
class LayerSpan {
  public:
    using const_iterator = LayerList::const_iterator;
    using iterator = const_iterator;
    LayerSpan() = default;
    LayerSpan(const LayerList& list) : begin_(list.begin()), size_(list.size()) {}
    LayerSpan(const_iterator first, std::size_t count) : begin_(first), size_(count) {}
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Layer& operator[](std::size_t i) const { return begin_[std::ptrdiff_t(i)]; }
    const Layer& front() const { return *begin_; }
    const Layer& back() const { return begin_[std::ptrdiff_t(size_) - 1]; }
    const_iterator begin() const { return begin_; }
    const_iterator end() const { return begin_ + std::ptrdiff_t(size_); }
    LayerSpan first(std::size_t count) const { return LayerSpan(begin_, count); }
    LayerSpan last(std::size_t count) const {
        return LayerSpan(begin_ + std::ptrdiff_t(size_ - count), count);
    }
    LayerSpan subspan(std::size_t offset, std::size_t count) const {
        return LayerSpan(begin_ + std::ptrdiff_t(offset), count);
    }

  private:
    const_iterator begin_;
    std::size_t size_ = 0;
};

using LayerPath = std::vector<std::size_t>;

struct ImageResource {
    std::uint16_t id = 0;
    SharedBytes bytes;
};

struct Document {
    PictureMetadata metadata;
    LayerList layers;  // top level, index 0 the lowest
    std::vector<ImageResource> kept_resources;
    std::shared_ptr<TilePool> pool;
    std::shared_ptr<const picture_io::colour::ColourProfile>
        profile;  // none: the standard profile of the mode
    double resolution = 72.0;
    std::uint32_t width = 0, height = 0;
    std::uint32_t next_layer_id = 1;
    ColourMode mode = ColourMode::rgb;
    SampleDepth depth = SampleDepth::u8;

    Layer* layer_by_id_mut(std::uint32_t id);
    void refresh_next_layer_id();
    bool move_layer(std::uint32_t id, std::int64_t delta);
    bool insert_layer_at(bool into_group, std::uint32_t group_id, std::size_t index, Layer layer);
    std::optional<Layer> remove_layer(std::uint32_t id);
    void resize_canvas(std::uint32_t new_width, std::uint32_t new_height, float anchor_x,
                       float anchor_y);
    FloatBuffer blank_rect_buffer(const Rect& rect) const;
    // A copy whose layers share their tile stores; metadata blocks, kept resources, the profile
    // and the pool are shared too (all of them immutable once made).
    Document shallow_clone() const;
    // After the canvas changed geometry: kept foreign resources that describe positions or show
    // the old picture (thumbnails, guides, slices, paths, counts) would be wrong in a saved file.
    void drop_geometry_resources();
};

// Whether a kept image resource describes positions on the canvas or shows the picture.
bool is_geometry_resource(std::uint16_t id);
// How far the old canvas moves in a new size: `anchor` (0 to 1, NaN as 0) of the added or
// removed space, rounded half away from zero, saturating in 32 bits.
std::int32_t anchor_offset(float anchor, std::uint32_t new_size, std::uint32_t old_size);

std::optional<LayerPath> find_layer_path(const LayerList& layers, std::uint32_t id);
inline std::optional<LayerPath> layer_path_by_id(const LayerList& layers, std::uint32_t id) {
    return find_layer_path(layers, id);
}
const Layer* find_layer_by_id(const Document& doc, std::uint32_t id);
const Layer* layer_at_path(const LayerList& layers, const LayerPath& path);
Layer* layer_at_path(LayerList& layers, const LayerPath& path);
void append_layer_ids(const LayerList& layers, std::vector<std::uint32_t>& out);
// Every layer of the tree, groups and their children alike.
std::size_t layer_count(const LayerList& layers);
std::uint32_t max_layer_id(const LayerList& layers, std::uint32_t running = 0);
std::uint32_t adjustment_render_margin(const LayerList& layers, std::uint32_t running = 0);
void renumber_layer_ids(LayerList& layers, std::uint32_t& counter);

using StoreOp = std::function<TiledImage(const TiledImage&)>;
using VectorMaskOp = std::function<void(VectorMask&)>;
// Depth first: each pixel store (content image, then mask image) is replaced by the store op's
// result; each vector mask is handed to the vector-mask op.
void visit_layer_stores(LayerList& layers, const StoreOp& store, const VectorMaskOp& vector_mask);

// A copy of `store` in which every sample outside `rect` is the default.
TiledImage clear_outside_rect(const TiledImage& store, const Rect& rect);

// Nothing when no layer of the document holds a lost tile; otherwise the lost-pixels error with
// the names of the layers that do, depth first (a group's own stores before its children).
common::Status<ImageWriteError> list_layers_with_lost_tiles(const Document& doc);

}  // namespace raster
