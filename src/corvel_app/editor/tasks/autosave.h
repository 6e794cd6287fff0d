#pragma once
// The autosave journal's schedule. A check every second picks the tabs whose unsaved work has
// waited long enough since it was last journaled and has been quiet for a moment, hands a
// snapshot of each to the journal writer off the UI thread, and books the outcome on the UI
// thread when it comes back. The quit path journals every changed tab at once. One journal
// folder never has two writers: a synchronous write waits for the tab's background write first.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "corvel_app/document/journal.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/editor/tasks/step_jobs.h"
#include "raster/document.h"
#include "shell/journal_entries.h"

namespace corvel_app::editor::tasks {

// One tab's state as its journal write receives it.
struct JournalJob {
    std::uint32_t tab_id = 0;
    raster::Document document;  // a clone of the current step: it shares the tab's tiles
    std::optional<std::uint32_t> active_layer;
    std::optional<Selection> selection;
    document::ChunkSet folder;  // the tab's journal folder and the chunks already in it
};

struct JournalWritten {
    document::ChunkSet folder;  // as the writer left it
    document::JournalResult<document::WriteStats> outcome;
};

// The journal folder of this instance, as the schedule drives it.
class JournalWriter {
  public:
    virtual ~JournalWriter() = default;
    // UI thread: the tab's journal folder, made when missing; none when this instance keeps no
    // recovery folder or the folder cannot be opened.
    virtual std::optional<document::ChunkSet> open_folder(std::uint32_t tab_id) = 0;
    // Any thread, never two at once for one folder: writes the job's container into its folder.
    virtual JournalWritten write(JournalJob job) = 0;
    // UI thread: the entry's record, written after its container; its failure is not reported.
    virtual void write_entry_info(std::uint32_t tab_id, const shell::JournalInfo& info) = 0;
    // UI thread: deletes the tab's record and its journal folder; missing files are no error.
    virtual void remove_entry(std::uint32_t tab_id) = 0;
};

struct AutosaveServices {
    std::function<Instant()> now;                // the monotonic clock of the tabs' change times
    std::function<std::int64_t()> wall_seconds;  // since 1970-01-01 UTC, for the entry's record
    std::function<bool()> gesture_in_progress;   // a stroke or a drag holds every tab back
};

enum class AutosaveOutcome : std::uint8_t { nothing = 0, journalled = 1, failed = 2 };

class Autosave {
  public:
    static constexpr std::chrono::milliseconds tick_period{1000};

    // The executor must outlive the schedule and every task it was handed. The files part's
    // open tabs and journal book are what the schedule reads and books; once the part is gone
    // (it goes with the editor) the checks end and nothing is booked.
    Autosave(std::weak_ptr<FilesPart> files, StepExecutor& executor,
             std::shared_ptr<JournalWriter> writer, AutosaveServices services);
    ~Autosave();
    Autosave(const Autosave&) = delete;
    Autosave& operator=(const Autosave&) = delete;

    // Starts the check every `tick_period`; it ends when the files part or the schedule is gone.
    void start();
    // One check: starts the background write of every tab that is due.
    void tick();

    // Journals the tab at once on the calling (UI) thread, after its background write, if one
    // runs, has finished and been booked. Nothing when the tab has no unsaved changes.
    AutosaveOutcome journal_now(std::uint32_t tab_id);
    // The quit path: every tab in order; failed when any failed, else journalled when any was.
    AutosaveOutcome journal_all_tabs();
    // The tab's entry goes (a save, a close, "Don’t Save", a revert). A write of it still
    // running is not booked when it ends: its entry is removed again, since that write may
    // have put the folder back.
    void remove_entry(std::uint32_t tab_id);

    std::size_t writes_in_flight() const;

  private:
    struct Flight;
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace corvel_app::editor::tasks
