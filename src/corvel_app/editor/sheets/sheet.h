#pragma once
// The modal sheets: the settings of one command, asked for in a panel of fixed width over the
// editor window. A sheet's state and rules live here, free of Qt; its view (sheets/qt) reads
// the state and calls the handlers. The sheets host holds the one open sheet; every close drops it
// with the previews it put on the canvas. UI thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "corvel_app/editor/sheet_hosting.h"
#include "corvel_app/editor/tasks/sheet_preview.h"

namespace corvel_app::editor::sheets {

enum class SheetKind : std::uint8_t {
    colour,
    colour_range,
    layer_style,
    adjustment,
    export_picture,
    filter,
    refine_edge,
    palette,
    shortcuts,
    load_selection,
    new_picture,
    numeric,
    fill,
    font
};

// The sheet's width in px; every sheet of a kind opens at that width.
unsigned sheet_width(SheetKind kind);

class Sheet : public std::enable_shared_from_this<Sheet> {
  public:
    explicit Sheet(std::weak_ptr<SheetsHost> host) : host_(std::move(host)) {}
    virtual ~Sheet() = default;
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    virtual SheetKind kind() const = 0;
    // The 18 px heading: the adjustment's, the filter's or the sheet's own name.
    virtual std::string title() const = 0;
    // The text of "sheet-ok"; empty for the sheets that close in their own way.
    virtual std::string confirm_text() const;
    // Runs once the sheet is open (the first preview of the preview sheets).
    virtual void start() {}
    // The handlers of "sheet-ok" and "sheet-cancel" on the sheet's host; the sheet closes
    // after either.
    virtual void confirm() {}
    // Without an override: the previewed picture goes, the canvas redraws.
    virtual void cancel();

    // Raised by every change the view must show.
    std::uint64_t revision() const { return revision_; }
    // The host the sheet was opened on, and through it the roads its Apply takes; none once
    // the editor has gone.
    std::shared_ptr<SheetsHost> host() const { return host_.lock(); }
    // True while the host shows this sheet.
    bool is_open() const;

  protected:
    // The state changed: the view draws again.
    void changed();

  private:
    std::weak_ptr<SheetsHost> host_;
    std::uint64_t revision_ = 0;
};

// A preview of the latest request, ready for Apply.
struct TakenPreview {
    tasks::StepResult result;
    std::uint64_t change_count = 0;
    std::uint32_t tab_id = 0;
};

// The live preview of the adjustment, filter and layer-style sheets: each request raises the
// generation and supersedes the earlier ones; a result is shown (as the editor's preview
// override) only while it answers the latest request of a sheet that is still open.
// How long a full preview waits at most for its first look to be on screen.
inline constexpr std::chrono::milliseconds longest_first_look_wait{300};

class LivePreview {
  public:
    explicit LivePreview(Sheet& owner);
    // Runs `op` on a snapshot of the active tab in the background; none without a tab or an
    // executor, and the canvas then shows the picture.
    void request(SheetsHost& host, tasks::StepOperation op);
    // The same with a first look: `quick` (the operation on the picture at the shown mip level)
    // is shown as soon as it is done, until the full result replaces it; the full run starts
    // once the canvas shows the first look whole (or after longest_first_look_wait), since the
    // two would share the workers. None: as above.
    void request(SheetsHost& host, tasks::StepOperation op, tasks::StepOperation quick);
    // The same with `op` itself as the first look, worked at once on the picture reduced to
    // the level the canvas shows (raster::reduced_document), for operations that change each
    // pixel by itself (an adjustment); as request(host, op) where the picture is shown at
    // full size or cannot be reduced. `full_run_yields` as tasks::SheetPreview::request.
    void request_at_shown_level(SheetsHost& host, tasks::StepOperation op,
                                bool full_run_yields = true);
    // The same with `at_level` worked on the reduced picture instead of `op`: an operation that
    // reads around each pixel, made for `level` (its distances shrunk with the picture), as a
    // filter's first look. The full run then starts once the canvas shows the first look whole
    // (or after longest_first_look_wait), since the two would share the workers. Where the
    // picture cannot be reduced (not of 8 bits), or `level` is not the one first_look_level
    // gives, `full_size` (none: no first look) is the first look on the full-size picture, as in
    // request(host, op, quick).
    void request_at_shown_level(SheetsHost& host, tasks::StepOperation op,
                                tasks::StepOperation at_level, std::uint32_t level,
                                tasks::StepOperation full_size);
    // The finished result of the latest request, taken out; none while it works.
    std::optional<TakenPreview> take_current();
    // No task and no result (a sheet switched to a preview of its own).
    void reset();
    bool working() const;
    std::uint64_t generation() const { return generation_; }

  private:
    void request_at_level(SheetsHost& host, tasks::StepOperation op, tasks::StepOperation at_level,
                          std::uint32_t level, tasks::StepOperation full_size, bool held,
                          bool full_run_yields);

    Sheet& owner_;
    std::optional<tasks::SheetPreview> preview_;
    std::uint64_t generation_ = 0;
};

}  // namespace corvel_app::editor::sheets
