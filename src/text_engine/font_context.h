#pragma once
// The per-thread font context: the installed font collection (fontconfig), family matching
// with synthesis, script fallback lists and the instance, match and fallback caches.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text_engine/font.h"

namespace text_engine {

struct FontKey {
    std::string family;
    std::uint16_t weight = 400;
    std::uint16_t stretch = 100;
    std::uint8_t style = 0;
    bool operator==(const FontKey&) const = default;
};

// Hashes seeded once per process, and their steps (for the keys of the engine's caches).
std::uint64_t process_hash_seed();
std::uint64_t hash_mix(std::uint64_t h, std::uint64_t v);
std::uint64_t hash_mix_bytes(std::uint64_t h, std::string_view s);
struct FontKeyHash {
    std::size_t operator()(const FontKey& k) const;
};
struct FallbackKeyHash {
    std::size_t operator()(const FallbackKey& k) const;
};
struct InstanceKey {
    std::uint64_t source_id = 0;
    std::uint32_t face_index = 0;
    std::uint8_t embolden = 0;
    std::uint32_t skew_weight = 0;  // skew flag in bit 16, requested weight in bits 0..15
    bool operator==(const InstanceKey&) const = default;
};
struct InstanceKeyHash {
    std::size_t operator()(const InstanceKey& k) const;
};

// One face of a family as the collection lists it.
struct FaceRecord {
    std::string path;
    std::uint32_t index = 0;
    std::uint16_t weight = 400;      // 1..1000
    std::uint16_t weight_max = 400;  // above weight for a variable face
    std::uint16_t width = 100;       // percent
    std::uint8_t slant = 0;          // 0 upright, 1 italic, 2 oblique
    bool variable = false;
    std::uint32_t coverage = 0;     // characters mapped; breaks ties between equal faces
    const void* charset = nullptr;  // fontconfig's character set, owned by the collection
};

struct FamilyRecord {
    std::vector<std::string> names;  // first is the primary name
    std::vector<FaceRecord> faces;
};

class FontCollection {
  public:
    FontCollection() = default;
    ~FontCollection();
    FontCollection(const FontCollection&) = delete;
    FontCollection& operator=(const FontCollection&) = delete;

    // Reads the installed fonts; false (and an empty collection) when the service fails.
    bool load();
    bool available() const { return config_ != nullptr; }

    const std::vector<FamilyRecord>& families() const { return families_; }
    std::optional<std::uint32_t> find_family(const std::string& name) const;
    const std::vector<std::uint32_t>& generic(Generic g) const { return generic_[std::size_t(g)]; }
    // Fallback families for a script and an optional BCP 47 locale, in preference order.
    const std::vector<std::uint32_t>& fallback_families(std::uint32_t script,
                                                        const std::optional<std::string>& locale);
    // Faces of a family in match order for the attributes (CSS font matching).
    std::vector<const FaceRecord*> match_faces(std::uint32_t family,
                                               const FontAttributes& attrs) const;
    FontMatch make_match(std::uint32_t family, const FaceRecord& face,
                         const FontAttributes& attrs) const;
    static bool face_has_char(const FaceRecord& face, char32_t ch);
    // Every name of every family, one per name distinct without regard to case.
    std::vector<std::string> family_names() const;

  private:
    void* config_ = nullptr;
    void* font_set_ = nullptr;
    std::vector<FamilyRecord> families_;
    std::unordered_map<std::string, std::uint32_t> by_name_;  // case-folded name
    std::array<std::vector<std::uint32_t>, 13> generic_;
    std::unordered_map<std::string, std::vector<std::uint32_t>> fallback_lists_;
};

class FontContext {
  public:
    FontCollection collection;
    std::unordered_map<InstanceKey, FontRef, InstanceKeyHash> instance_cache;
    std::unordered_map<FontKey, FontRef, FontKeyHash> match_cache;
    std::unordered_map<FallbackKey, FontRef, FallbackKeyHash> fallback_cache;
};

// Creates a context over the installed fonts. A failing font service gives a context with an
// empty collection (text then has no runs) and a line on stderr; it never ends the process.
std::unique_ptr<FontContext> open_system_fonts();

// Exclusive use of the calling thread's context, created on the first request.
class FontContextLease {
  public:
    FontContextLease();
    ~FontContextLease();
    FontContextLease(const FontContextLease&) = delete;
    FontContextLease& operator=(const FontContextLease&) = delete;
    FontContext& operator*() const { return *ctx_; }
    FontContext* operator->() const { return ctx_; }

  private:
    FontContext* ctx_;
};

FontRef resolve_font(FontContext& ctx, const FontKey& key);
FontRef load_font_instance(FontContext& ctx, const FontMatch& match, std::uint16_t weight);
std::optional<FontMatch> query_font_for_char(FontCollection& collection,
                                             const std::vector<FamilyEntry>& families,
                                             const FontAttributes& attrs, char32_t ch);
// Cached entry: absent when never asked; a null FontRef remembers that nothing covers the key.
std::optional<FontRef> fallback_cache_get(
    const std::unordered_map<FallbackKey, FontRef, FallbackKeyHash>& cache, const FallbackKey& key);

}  // namespace text_engine
