#pragma once
// The export sheet without its widgets: the formats it offers, which controls each shows, the
// size line, and the file-size estimate, which encodes the picture off the UI thread one
// request at a time: a newer request waits and replaces any older waiting one, only the newest
// request's answer is shown, and closing the sheet drops what still waits.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/sheets/sheet.h"

namespace corvel_app::editor::sheets {

// PNG, JPEG, WebP, TIFF, PSD, GIF, BMP; HEIC sixth when it can be written.
std::vector<picture_io::ExportFormat> export_format_list(bool heic_available);
std::string export_format_label(picture_io::ExportFormat format);
std::string export_format_description(picture_io::ExportFormat format);

struct ExportControls {
    bool quality = false;  // JPEG, HEIC
    bool matte = false;    // JPEG, BMP
};
ExportControls export_controls(picture_io::ExportFormat format);

// The slider's value as a quality: rounded, halves away from zero, held to 0 .. 255; a value
// that is not a number keeps `current`.
std::uint8_t export_quality_from_slider(double value, std::uint8_t current);

// The largest side an export writes; the encoder caps a scaled side there.
inline constexpr std::uint32_t export_side_limit = 60'000;
// The pixel size the file will hold: PSD and a scale within 0.001 of 1 keep the picture's own
// size; otherwise each side scaled, rounded, at least 1 and at most the side limit.
std::pair<std::uint32_t, std::uint32_t> export_pixel_size(std::uint32_t width, std::uint32_t height,
                                                          float scale,
                                                          picture_io::ExportFormat format);
// "1 KB" .. "1024 KB", then "1.0 MB" from 1,048,576 bytes on.
std::string export_file_text(std::uint64_t bytes);

// What the last finished estimate said.
enum class EstimateState : std::uint8_t { working, known, failed };

// Encodes a document as an export would and answers the file's length; none when it fails.
// Runs on a background thread.
using EstimateEncoder =
    std::function<std::optional<std::uint64_t>(raster::Document, ExportOptions)>;

class ExportSheet final : public Sheet {
  public:
    ExportSheet(std::weak_ptr<SheetsHost> host, ExecutorPort* executor, EstimateEncoder encoder,
                bool heic_available);
    ~ExportSheet() override;

    SheetKind kind() const override { return SheetKind::export_picture; }
    std::string title() const override;
    std::string confirm_text() const override;
    // The first estimate, right after opening.
    void start() override { request_estimate(); }
    // "Export…": the editor's export road with the settings.
    void confirm() override;

    // Format PNG, quality 85, scale 1, white matte.
    ExportOptions settings;
    std::vector<picture_io::ExportFormat> formats() const;
    // The segment of the current format; the first when it is not offered.
    std::size_t format_index() const;

    // Listeners: each changes the settings, asks for a redraw and, where the file changes,
    // a new estimate. A segment index past the list changes nothing.
    void choose_format(std::size_t index);
    void set_quality(double value);
    void set_scale_percent(double value);
    void set_matte(std::uint8_t r, std::uint8_t g, std::uint8_t b);

    // Asks for an estimate of the current settings on the shown picture; nothing without an
    // editor, a picture or an executor.
    void request_estimate();
    std::optional<std::uint64_t> estimate() const { return estimate_; }
    EstimateState estimate_state() const { return state_; }
    std::uint64_t estimate_request() const { return request_; }
    bool estimate_running() const;
    bool estimate_waiting() const;

    // "1920 × 1080 px, about 2.4 MB"; none once the editor is gone or shows no picture. A
    // failed estimate reads "The size could not be worked out." instead.
    std::optional<std::string> size_line() const;

    // The estimate line's state, shared with the jobs it runs.
    struct Queue;

  private:
    void changed(bool estimate);
    void finished(std::uint64_t request, std::optional<std::uint64_t> bytes);

    ExecutorPort* executor_;
    EstimateEncoder encoder_;
    bool heic_;
    std::optional<std::uint64_t> estimate_;
    EstimateState state_ = EstimateState::working;
    std::uint64_t request_ = 0;
    std::shared_ptr<Queue> queue_;
};

}  // namespace corvel_app::editor::sheets
