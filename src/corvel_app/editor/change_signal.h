#pragma once
// How a view learns that the editor changed. The editor announces every change of what it shows
// on one signal, saying what changed; each view that shows editor state (the canvas, the frame
// with its panels and status bar, the colour chips, the options bar) subscribes once and brings
// itself up to date, so no road that changes the model has to remember which views to repaint.
// Qt-free; UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "raster/pixel_layout.h"

namespace corvel_app::editor {

// One bit per kind of change.
enum class ChangeKind : std::uint32_t {
    picture = 1u << 0,         // the pixels of the shown picture (where: Change::picture_rect)
    overlay = 1u << 1,         // what is drawn over them: frames, corners, the drag, the brush
    colours = 1u << 2,         // the main or the second colour
    tool = 1u << 3,            // the active tool or one of its options
    selection = 1u << 4,       // the selection outlined (the tab's or a sheet's)
    preview_start = 1u << 5,   // a preview came on show, or replaced the one on show
    preview_stop = 1u << 6,    // the preview went without being kept
    preview_commit = 1u << 7,  // the preview was kept as a step
    view = 1u << 8,            // the canvas's pan, zoom or turn
    ants = 1u << 9,            // the selection outline's dashes moved on by one step
    // The open pictures: which tab shows, the tabs' names and saved marks, undo and redo, the
    // recent files.
    tabs = 1u << 10,
    // The side panels' view state: the inspector's tab, the panels shown, the Layers tab's
    // page, the Learn panel, the text box asked to take the keys.
    panels = 1u << 11,
    panel_width = 1u << 12,  // the inspector's width, and its edge while it is dragged
    // The Layers tab's lists: the layers and their pictures, the folded groups, the mask
    // painted, the layer edits waiting for the next frame; the Channels and Paths lists.
    layers = 1u << 13,
    // The History tab: the shown tab's steps and their source, the recorded actions, the
    // folder run's format.
    history = 1u << 14,
    // The status bar: the pointer's place, the messages and notices, a read or a search under
    // way.
    status = 1u << 15,
    sheets = 1u << 16,  // a sheet went from over the window
};

class ChangeKinds {
  public:
    constexpr ChangeKinds() = default;
    constexpr ChangeKinds(ChangeKind k) : bits_(std::uint32_t(k)) {}  // NOLINT: a kind is a set
    static constexpr ChangeKinds from_bits(std::uint32_t bits) {
        ChangeKinds k;
        k.bits_ = bits & all_bits;
        return k;
    }
    static constexpr ChangeKinds all() { return from_bits(all_bits); }
    constexpr std::uint32_t bits() const { return bits_; }
    constexpr bool has(ChangeKind k) const { return (bits_ & std::uint32_t(k)) != 0; }
    constexpr bool any_of(ChangeKinds k) const { return (bits_ & k.bits_) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    // True when every kind of this set is in `k`.
    constexpr bool within(ChangeKinds k) const { return (bits_ & ~k.bits_) == 0; }
    constexpr ChangeKinds operator|(ChangeKinds o) const { return from_bits(bits_ | o.bits_); }
    constexpr ChangeKinds operator&(ChangeKinds o) const { return from_bits(bits_ & o.bits_); }
    constexpr ChangeKinds& operator|=(ChangeKinds o) {
        bits_ = (bits_ | o.bits_) & all_bits;
        return *this;
    }
    friend constexpr bool operator==(ChangeKinds, ChangeKinds) = default;

  private:
    static constexpr std::uint32_t all_bits = (1u << 17) - 1;
    std::uint32_t bits_ = 0;
};

constexpr ChangeKinds operator|(ChangeKind a, ChangeKind b) {
    return ChangeKinds(a) | ChangeKinds(b);
}
constexpr ChangeKinds operator|(ChangeKind a, ChangeKinds b) {
    return ChangeKinds(a) | b;
}

struct Change {
    ChangeKinds kinds;
    // With `picture`: the picture pixels that changed; none: anywhere in the picture.
    std::optional<raster::Rect> picture_rect;

    // A change nobody said more about: every view brings everything up to date.
    static Change everything() { return Change{ChangeKinds::all(), std::nullopt}; }
    // This change and `o` as one: their kinds together, and the picture's region holding both
    // (none when either changed the picture anywhere).
    Change joined(const Change& o) const;
    friend bool operator==(const Change&, const Change&) = default;
};

// The kinds only the window's controls around the canvas show: its tabs, panels, status bar.
inline constexpr ChangeKinds window_change_kinds =
    ChangeKind::tabs | ChangeKind::panels | ChangeKind::panel_width | ChangeKind::layers |
    ChangeKind::history | ChangeKind::status | ChangeKind::sheets;

// A change of the shown document itself or of what shows in its place: its pixels, a preview,
// the selection, a sheet gone. Every view that shows anything of the document looks again.
inline constexpr ChangeKinds document_change_kinds =
    ChangeKind::picture | ChangeKind::selection | ChangeKind::preview_start |
    ChangeKind::preview_stop | ChangeKind::preview_commit | ChangeKind::sheets;

// What a step of the shown tab changes beside its pixels: the tab's undo and saved mark, the
// layers, the history's rows, the status bar's size and layer.
inline constexpr ChangeKinds step_change_kinds =
    ChangeKind::tabs | ChangeKind::layers | ChangeKind::history | ChangeKind::status;

// The kinds the canvas draws: a change of only other kinds leaves its pixels as they are.
inline constexpr ChangeKinds canvas_change_kinds = ChangeKinds::from_bits(
    ChangeKinds::all().bits() & ~std::uint32_t(ChangeKind::colours) & ~window_change_kinds.bits());

class ChangeSignal {
  public:
    using Listener = std::function<void(const Change&)>;
    // Dropping the last copy ends the subscription; a listener whose token went while a change
    // was being announced is not called again, not even for that change.
    using Token = std::shared_ptr<void>;

    ChangeSignal() = default;
    ChangeSignal(const ChangeSignal&) = delete;
    ChangeSignal& operator=(const ChangeSignal&) = delete;

    [[nodiscard]] Token subscribe(Listener listener);
    // Calls every listener subscribed before the call, in the order they subscribed. A change
    // without any kind is not announced. While a hold is on, the change is kept instead.
    void announce(const Change& change);
    void announce(ChangeKinds kinds, std::optional<raster::Rect> picture_rect = std::nullopt) {
        announce(Change{kinds, picture_rect});
    }
    std::size_t listener_count() const;

    // One user action that runs through several parts (an open: the tab, the recent files, the
    // tools put back) announces once: from `hold()` until the last guard goes, the changes are
    // joined and then announced as one. A hold inside a hold joins the outer one; a hold that
    // kept nothing announces nothing.
    class Hold {
      public:
        Hold(Hold&& o) noexcept : signal_(std::exchange(o.signal_, nullptr)) {}
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        Hold& operator=(Hold&&) = delete;
        ~Hold();

      private:
        friend class ChangeSignal;
        explicit Hold(ChangeSignal* signal) : signal_(signal) {}
        ChangeSignal* signal_;
    };
    [[nodiscard]] Hold hold();

  private:
    void call_listeners(const Change& change);

    std::vector<std::weak_ptr<Listener>> listeners_;
    unsigned holds_ = 0;
    std::optional<Change> kept_;
};

}  // namespace corvel_app::editor
