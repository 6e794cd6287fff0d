/*
 * Keeps the export settings, works out the pixel size they lead to and has the encoder run in the
 * background to learn the file's byte count. A change that affects the bytes goes through
 * changed(true) to request_estimate(), which starts a job or leaves it waiting. run_estimate()
 * takes the job to the background and back, and finished() stores the answer that size_line()
 * shows. Jobs share the queue, so it can outlive the sheet, and its owner pointer tells a
 * returning job whether the sheet is still there. confirm() exports without waiting for an
 * estimate.
 */
#include "corvel_app/editor/sheets/export_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "corvel_app/editor/sheets/confirm_bodies.h"
#include "l10n/picture_sheet_texts.h"

namespace corvel_app::editor::sheets {

using picture_io::ExportFormat;

std::vector<ExportFormat> export_format_list(bool heic_available) {
    std::vector<ExportFormat> out{ExportFormat::png,  ExportFormat::jpeg, ExportFormat::webp,
                                  ExportFormat::tiff, ExportFormat::psd,  ExportFormat::gif,
                                  ExportFormat::bmp};
    // HEIC goes between PSD (index 4) and GIF, so GIF is index 5 without it and 6 with it. An
    // index therefore has meaning only for the list built with the same flag.
    if (heic_available) out.insert(out.begin() + 5, ExportFormat::heic);
    return out;
}

std::string export_format_label(ExportFormat format) {
    switch (format) {
        case ExportFormat::png:
            return "PNG";
        case ExportFormat::jpeg:
            return "JPEG";
        case ExportFormat::webp:
            return "WebP";
        case ExportFormat::tiff:
            return "TIFF";
        case ExportFormat::psd:
            return "PSD";
        case ExportFormat::heic:
            return "HEIC";
        case ExportFormat::gif:
            return "GIF";
        case ExportFormat::bmp:
            return "BMP";
    }
    return {};
}

std::string export_format_description(ExportFormat format) {
    const auto& t = l10n::picture_sheets();
    switch (format) {
        case ExportFormat::png:
            return std::string(t.describe_png);
        case ExportFormat::jpeg:
            return std::string(t.describe_jpeg);
        case ExportFormat::webp:
            return std::string(t.describe_webp);
        case ExportFormat::tiff:
            return std::string(t.describe_tiff);
        case ExportFormat::psd:
            return std::string(t.describe_psd);
        case ExportFormat::heic:
            return std::string(t.describe_heic);
        case ExportFormat::gif:
            return std::string(t.describe_gif);
        case ExportFormat::bmp:
            return std::string(t.describe_bmp);
    }
    return {};
}

ExportControls export_controls(ExportFormat format) {
    return {format == ExportFormat::jpeg || format == ExportFormat::heic,
            format == ExportFormat::jpeg || format == ExportFormat::bmp};
}

std::uint8_t export_quality_from_slider(double value, std::uint8_t current) {
    // NaN would pass through the clamp, and converting it to an integer is undefined. Infinities
    // are held at 0 or 255.
    if (std::isnan(value)) return current;
    return std::uint8_t(std::clamp(std::round(value), 0.0, 255.0));
}

std::pair<std::uint32_t, std::uint32_t> export_pixel_size(std::uint32_t width, std::uint32_t height,
                                                          float scale, ExportFormat format) {
    // The encoder's own rule: PSD keeps its layers at their size, and a scale this close to 1
    // writes the picture unresampled.
    if (format == ExportFormat::psd || std::isnan(scale) || std::fabs(double(scale) - 1.0) <= 0.001)
        return {width, height};
    // The limits are tested while the value is still a double, since converting one that does not
    // fit is undefined. Each side is rounded by itself and stays at least 1: at scale 0.1, a 1004
    // by 3 picture becomes 100 by 1.
    const auto side = [scale](std::uint32_t s) {
        const double v = std::round(double(s) * double(scale));
        if (!(v >= 1.0)) return std::uint32_t(1);
        if (v > double(export_side_limit)) return export_side_limit;
        return std::uint32_t(v);
    };
    return {side(width), side(height)};
}

std::string export_file_text(std::uint64_t bytes) {
    char buf[48];
    if (bytes >= 1'048'576) {
        std::snprintf(buf, sizeof buf, "%.1f MB", double(bytes) / 1'048'576.0);
    } else {
        // Small files show as at least 1 KB: 200 bytes gives "1 KB", while 1,572,864 bytes takes
        // the branch above and gives "1.5 MB".
        std::snprintf(buf, sizeof buf, "%.0f KB", std::max(double(bytes) / 1024.0, 1.0));
    }
    return buf;
}

// The estimate line: one job at a time, at most one request waiting behind it.
struct ExportSheet::Queue {
    struct Pending {
        raster::Document document;
        ExportOptions options;
        std::uint64_t request = 0;
    };
    ExportSheet* owner = nullptr;  // null once the sheet has closed
    // Stays true until the job's foreground callback, not just until the encoder returns.
    bool running = false;
    std::optional<Pending> waiting;
};

namespace {

void run_estimate(const std::shared_ptr<ExportSheet::Queue>& q, ExecutorPort* executor,
                  const EstimateEncoder& encoder, ExportSheet::Queue::Pending job,
                  std::function<void(std::uint64_t, std::optional<std::uint64_t>)> done);

}  // namespace

ExportSheet::ExportSheet(std::weak_ptr<SheetsHost> host, ExecutorPort* executor,
                         EstimateEncoder encoder, bool heic_available)
    : Sheet(std::move(host)),
      executor_(executor),
      encoder_(std::move(encoder)),
      heic_(heic_available),
      queue_(std::make_shared<Queue>()) {
    settings.quality = 85;
    queue_->owner = this;
}

ExportSheet::~ExportSheet() {
    // A running job still ends on its thread; its answer finds no sheet. What waits never runs.
    queue_->owner = nullptr;
    queue_->waiting.reset();
}

std::vector<ExportFormat> ExportSheet::formats() const {
    return export_format_list(heic_);
}

std::size_t ExportSheet::format_index() const {
    const auto list = formats();
    const auto it = std::find(list.begin(), list.end(), settings.format);
    // A format that is not in the list, such as HEIC when it is unavailable, falls back to the
    // first entry, PNG.
    return it == list.end() ? 0 : std::size_t(it - list.begin());
}

void ExportSheet::changed(bool estimate) {
    if (estimate) request_estimate();
    // The base call is named in full because this overload hides it. With `estimate` false the
    // last figure stays valid and no job starts.
    Sheet::changed();
}

std::string ExportSheet::title() const {
    return std::string(l10n::picture_sheets().export_title);
}

std::string ExportSheet::confirm_text() const {
    return std::string(l10n::picture_sheets().export_ok);
}

void ExportSheet::choose_format(std::size_t index) {
    const auto list = formats();
    if (index >= list.size()) return;
    settings.format = list[index];
    changed(true);
}

void ExportSheet::set_quality(double value) {
    settings.quality = export_quality_from_slider(value, settings.quality);
    changed(true);
}

void ExportSheet::set_scale_percent(double value) {
    if (!std::isfinite(value)) return;
    settings.scale = float(value / 100.0);
    changed(true);
}

void ExportSheet::set_matte(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    settings.background = {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f};
    // Only JPEG's bytes depend on the colour laid under it (BMP stores it uncompressed).
    changed(settings.format == ExportFormat::jpeg);
}

namespace {

// Encodes one job in the background, then answers in the foreground and starts the waiting job, if
// there is one. The background part touches none of the queue's fields.
void run_estimate(const std::shared_ptr<ExportSheet::Queue>& q, ExecutorPort* executor,
                  const EstimateEncoder& encoder, ExportSheet::Queue::Pending job,
                  std::function<void(std::uint64_t, std::optional<std::uint64_t>)> done) {
    q->running = true;
    auto shared_job = std::make_shared<ExportSheet::Queue::Pending>(std::move(job));
    executor->background([q, executor, encoder, shared_job, done] {
        const std::uint64_t request = shared_job->request;
        std::optional<std::uint64_t> bytes =
            encoder(std::move(shared_job->document), shared_job->options);
        // Lets go of whatever the job still holds of the document before the answer is posted.
        shared_job->document = raster::Document{};
        executor->foreground([q, executor, encoder, request, bytes, done] {
            q->running = false;
            // The sheet has closed, so neither a waiting job nor `done` may run.
            if (!q->owner) return;
            if (q->waiting) {
                ExportSheet::Queue::Pending next = std::move(*q->waiting);
                // Moving out of an optional leaves it engaged, so without the reset
                // estimate_waiting() would still report a request.
                q->waiting.reset();
                run_estimate(q, executor, encoder, std::move(next), done);
            }
            done(request, bytes);
        });
    });
}

}  // namespace

void ExportSheet::request_estimate() {
    // Counted up before the early returns, so an answer still on its way goes stale even when no
    // new job can start.
    ++request_;
    std::shared_ptr<SheetsHost> h = host();
    if (!h || !executor_ || !encoder_) return;
    const DocumentTab* tab = h->editing().current_tab();
    if (!tab) return;
    // The job takes the document and settings as they are now; later changes to the settings do
    // not reach it.
    Queue::Pending job{tab->document().shallow_clone(), settings, request_};
    if (queue_->running) {
        // If request 1 is running and 2 and 3 arrive, 3 replaces 2. The answer to 1 is then
        // ignored and 3 runs next.
        queue_->waiting = std::move(job);  // an older waiting request is dropped here
        return;
    }
    ExportSheet* self = this;
    std::weak_ptr<Queue> weak = queue_;
    run_estimate(queue_, executor_, encoder_, std::move(job),
                 [self, weak](std::uint64_t request, std::optional<std::uint64_t> bytes) {
                     auto q = weak.lock();
                     // `self` is a bare pointer, used only while the queue still names it as
                     // owner; the destructor clears that.
                     if (q && q->owner == self) self->finished(request, bytes);
                 });
}

void ExportSheet::finished(std::uint64_t request, std::optional<std::uint64_t> bytes) {
    // An answer counts only if no newer request was made since: with request_ at 3, the answer to
    // 1 changes nothing.
    if (request != request_) return;
    estimate_ = bytes;
    state_ = bytes ? EstimateState::known : EstimateState::failed;
    // The base call only announces the change; changed(true) here would start another estimate
    // after every answer.
    Sheet::changed();
}

bool ExportSheet::estimate_running() const {
    return queue_->running;
}
bool ExportSheet::estimate_waiting() const {
    return queue_->waiting.has_value();
}

std::optional<std::string> ExportSheet::size_line() const {
    std::shared_ptr<SheetsHost> host = this->host();
    if (!host) return std::nullopt;
    const raster::Document* shown = host->hub().shown_picture();
    if (!shown) return std::nullopt;
    const auto& t = l10n::picture_sheets();
    // A failed estimate replaces the whole line, so the pixel size is not shown either.
    if (state_ == EstimateState::failed) return std::string(t.size_unknown);
    // Uses the settings as they stand: 4000 by 3000 at 50% reads 2000 × 1500, but as PSD it stays
    // 4000 × 3000.
    const auto [w, h] =
        export_pixel_size(shown->width, shown->height, settings.scale, settings.format);
    const std::string size = std::to_string(w) + " \u00d7 " + std::to_string(h) + " px";
    // Until the first estimate answers there is no figure for "about" to qualify: the line
    // says the size is being worked out as a whole sentence of its own language.
    if (state_ != EstimateState::known || !estimate_)
        return l10n::fill_placeholders(t.size_line_working, {{"size", size}});
    return l10n::fill_placeholders(t.size_line,
                                   {{"size", size}, {"file", export_file_text(*estimate_)}});
}

void ExportSheet::confirm() {
    if (auto h = host()) export_from_sheet(h->hub(), settings);
}

}  // namespace corvel_app::editor::sheets
