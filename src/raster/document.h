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
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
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
namespace colour {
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
// std::vector<Layer>, but a copy shares every layer record with the original: a record is copied
// only when it is reached for writing (non-const access) through a list that shares it. Writing
// goes through the list, so a reference taken for writing belongs to one list only until that
// list is copied: take it again after a copy.
//
// The record handles sit in shared blocks of `block_size`, every block full but the last, so a
// copy copies a handle per block and a change copies the block it changes (and the blocks after
// it when it shifts them): a history step that adds a layer on top of a thousand copies about
// thirty handles and one block, not a thousand handles. Beside each handle the block keeps what
// the lookups need of the record's subtree (its id, its size, its lowest and highest id), so a
// search by id skips whole blocks and groups and reads contiguous numbers rather than records.
// A record reached for writing may change any of that, so its entry is marked unknown and the
// lookups read that record itself until `refresh_index` runs.
class LayerList {
    using Slot = std::shared_ptr<Layer>;

  public:
    static constexpr std::size_t block_size = 32;

    template <bool Const>
    class Iter {
        using ListPtr = std::conditional_t<Const, const LayerList*, LayerList*>;

      public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = Layer;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const Layer&, Layer&>;
        using pointer = std::conditional_t<Const, const Layer*, Layer*>;

        Iter() = default;
        Iter(ListPtr list, std::ptrdiff_t i) : list_(list), i_(i) {}
        operator Iter<true>() const requires(!Const) { return Iter<true>(list_, i_); }
        reference operator*() const { return (*list_)[std::size_t(i_)]; }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *(*this + n); }
        Iter& operator++() {
            ++i_;
            return *this;
        }
        Iter operator++(int) { return Iter(list_, i_++); }
        Iter& operator--() {
            --i_;
            return *this;
        }
        Iter operator--(int) { return Iter(list_, i_--); }
        Iter& operator+=(difference_type n) {
            i_ += n;
            return *this;
        }
        Iter& operator-=(difference_type n) {
            i_ -= n;
            return *this;
        }
        friend Iter operator+(Iter it, difference_type n) { return it += n; }
        friend Iter operator+(difference_type n, Iter it) { return it += n; }
        friend Iter operator-(Iter it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iter& a, const Iter& b) { return a.i_ - b.i_; }
        friend bool operator==(const Iter& a, const Iter& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const Iter& a, const Iter& b) { return a.i_ <=> b.i_; }

      private:
        friend class LayerList;
        ListPtr list_ = nullptr;
        std::ptrdiff_t i_ = 0;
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

    std::size_t size() const {
        return blocks_.empty() ? 0 : (blocks_.size() - 1) * block_size + blocks_.back()->size;
    }
    bool empty() const { return blocks_.empty(); }
    void reserve(std::size_t n) { blocks_.reserve((n + block_size - 1) / block_size); }
    void clear() { blocks_.clear(); }
    void resize(std::size_t n);

    const Layer& operator[](std::size_t i) const { return *slot(i); }
    Layer& operator[](std::size_t i) { return own(i); }
    const Layer& at(std::size_t i) const;
    Layer& at(std::size_t i);
    const Layer& front() const { return (*this)[0]; }
    Layer& front() { return (*this)[0]; }
    const Layer& back() const { return (*this)[size() - 1]; }
    Layer& back() { return (*this)[size() - 1]; }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, std::ptrdiff_t(size())); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, std::ptrdiff_t(size())); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }

    void push_back(Layer layer);
    // Defined below struct Layer: clang checks a non-dependent complete type early.
    template <typename... Args>
    Layer& emplace_back(Args&&... args);
    void pop_back() { erase(end() - 1); }
    iterator insert(const_iterator pos, Layer layer);
    template <std::input_iterator It>
    iterator insert(const_iterator pos, It first, It last);
    template <std::input_iterator It>
    void assign(It first, It last) {
        LayerList fresh;
        fresh.insert(fresh.end(), first, last);
        *this = std::move(fresh);
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last);
    // Removes every layer `pred` holds true for; the number removed.
    template <typename Pred>
    std::size_t erase_if(Pred pred) {
        std::vector<Entry> kept;
        const std::size_t n = size();
        for (std::size_t i = 0; i < n; ++i)
            if (!pred(std::as_const(*slot(i)))) kept.push_back(entry(std::ptrdiff_t(i)));
        const std::size_t removed = n - kept.size();
        if (removed) replace(0, n, std::move(kept));
        return removed;
    }
    // Whether the record at `i` is the very record `other` holds at `j` (not merely an equal one).
    bool shares_record(std::size_t i, const LayerList& other, std::size_t j) const {
        return slot(i) == other.slot(j);
    }
    // How many records from `i` on are the very records `other` holds from `j` on; a whole
    // shared block counts without looking at its records.
    std::size_t shared_run(std::size_t i, const LayerList& other, std::size_t j) const;

    // The layers of the tree (this list, groups' children and all), and the lowest and highest
    // id among them (the highest 0 and the lowest the largest id when there are none).
    struct TreeSummary {
        std::size_t count = 0;
        std::uint32_t lowest_id = std::numeric_limits<std::uint32_t>::max();
        std::uint32_t highest_id = 0;
    };
    TreeSummary summary() const;
    // Depth first, a group before its children (with duplicate ids from a damaged file, the
    // first in that order wins): appends the path of the layer with `id` and answers true, or
    // leaves `path` as it was.
    bool find_id(std::uint32_t id, std::vector<std::size_t>& path) const;
    // Brings the entries of records reached for writing up to date (in this list and the groups
    // it alone holds), so the lookups skip them again. References taken for writing before this
    // must not be written through after it.
    void refresh_index();

  private:
    // What the lookups need of one record's subtree; a count of 0 marks an entry to be read
    // from the record itself.
    struct Info {
        std::uint32_t id = 0;
        std::uint32_t count = 0;  // the record and every layer under it
        std::uint32_t lowest = 0, highest = 0;
    };
    struct Entry {
        Slot slot;
        Info info;
    };
    struct Block {
        std::array<Slot, block_size> handles;
        std::array<Info, block_size> info;
        std::uint32_t size = 0;
        // Over the block's records and their subtrees; valid when every entry is known.
        bool known = false;
        std::uint32_t lowest = 0, highest = 0;
        std::size_t count = 0;
    };
    using BlockRef = std::shared_ptr<Block>;

    const Slot& slot(std::size_t i) const {
        return blocks_[i / block_size]->handles[i % block_size];
    }
    Entry entry(std::ptrdiff_t i) const {
        const Block& b = *blocks_[std::size_t(i) / block_size];
        return {b.handles[std::size_t(i) % block_size], b.info[std::size_t(i) % block_size]};
    }
    static Entry make_entry(Layer layer);
    static Info info_of(const Layer& layer);
    static void settle(Block& block);
    // The record at `i`, its block and then itself copied first when another list shares them.
    Layer& own(std::size_t i);
    // Replaces the records [first, last) with `added`.
    void replace(std::size_t first, std::size_t last, std::vector<Entry> added);

    std::vector<BlockRef> blocks_;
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

template <typename... Args>
Layer& LayerList::emplace_back(Args&&... args) {
    push_back(Layer(std::forward<Args>(args)...));
    return back();
}

template <std::input_iterator It>
LayerList::iterator LayerList::insert(const_iterator pos, It first, It last) {
    const std::size_t at = std::size_t(pos.i_);
    std::vector<Entry> added;
    if constexpr (std::is_same_v<It, const_iterator> || std::is_same_v<It, iterator>) {
        // Another list's records (or this one's): shared, not copied.
        for (auto i = first.i_; i < last.i_; ++i) added.push_back(first.list_->entry(i));
    } else {
        for (; first != last; ++first) added.push_back(make_entry(Layer(*first)));
    }
    replace(at, at, std::move(added));
    return begin() + std::ptrdiff_t(at);
}

inline LayerList::LayerList(std::initializer_list<Layer> layers) {
    insert(end(), layers.begin(), layers.end());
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
    std::shared_ptr<const colour::ColourProfile> profile;  // none: the standard profile of the mode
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

// Whether a shown layer (with its groups shown) holds or carries a lost tile: what a composite of
// the document reads from a loss.
bool shown_layers_hold_lost_tile(const Document& doc);
// Whether a composite of the document over `rect` reads a lost tile's zeros from a shown layer
// (see TiledImage::read_lost_pixels). Ask after the composite's reads.
bool shown_layers_read_lost_pixels(const Document& doc, const Rect& rect);

// Nothing when no layer of the document holds a lost tile; otherwise the lost-pixels error with
// the names of the layers that do, depth first (a group's own stores before its children).
common::Status<ImageWriteError> list_layers_with_lost_tiles(const Document& doc);

}  // namespace raster
