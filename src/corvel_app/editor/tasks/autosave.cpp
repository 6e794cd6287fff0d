#include "corvel_app/editor/tasks/autosave.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/log.h"
#include "common/pool.h"

namespace corvel_app::editor::tasks {
namespace {

constexpr std::string_view log_target = "corvel_app::editor";
constexpr auto coalesce_window = std::chrono::milliseconds(600);

// A clock that reads earlier than a record counts as no time passed.
Instant::duration since(Instant now, Instant then) {
    return now > then ? now - then : Instant::duration{};
}

void warn_not_written(const document::JournalError& error) {
    common::log_warn(log_target, "the autosave journal could not be written: " + error.message());
}

}  // namespace

// One background write. The writer's thread fills `written` under the lock; everything else
// is read and written on the UI thread only.
struct Autosave::Flight {
    std::mutex lock;
    std::condition_variable finished;
    std::optional<JournalWritten> written;  // guarded by `lock`

    shell::JournalInfo info;
    std::uint64_t change_count = 0;  // the tab's when the snapshot was taken
    Instant first_change{};          // the first change the write was to keep
    bool removed = false;            // the entry was removed while the write ran
    bool booked = false;
};

struct Autosave::State : std::enable_shared_from_this<Autosave::State> {
    std::weak_ptr<FilesPart> files;
    StepExecutor* executor = nullptr;
    std::shared_ptr<JournalWriter> writer;
    AutosaveServices services;
    std::map<std::uint32_t, document::ChunkSet> folders;  // of tabs with no write running
    std::map<std::uint32_t, std::shared_ptr<Flight>> flights;

    void schedule();
    bool tick();
    bool due(FileTabs& tabs, const DocumentTab& tab, const TabJournal& journal, Instant now) const;
    void start_write(DocumentTab& tab, const TabRecord& record, TabJournal& journal,
                     document::ChunkSet folder, Instant now);
    void wait_and_book(std::uint32_t tab_id, const std::shared_ptr<Flight>& flight);
    void book(std::uint32_t tab_id, Flight& flight, JournalWritten written);
    std::optional<document::ChunkSet> take_folder(std::uint32_t tab_id);
    AutosaveOutcome journal_now(std::uint32_t tab_id);
    shell::JournalInfo entry_info(const TabRecord& record) const;
};

void Autosave::State::schedule() {
    std::weak_ptr<State> weak = weak_from_this();
    executor->foreground_after(tick_period, [weak] {
        if (auto self = weak.lock(); self && self->tick()) self->schedule();
    });
}

bool Autosave::State::due(FileTabs& tabs, const DocumentTab& tab, const TabJournal& journal,
                          Instant now) const {
    if (journal.autosave_running || flights.count(tab.id) || !tabs.has_unsaved_changes(tab.id) ||
        !tab.first_change_time)
        return false;
    Instant start = *tab.first_change_time;
    if (journal.last_write_time) start = std::max(start, *journal.last_write_time);
    const bool quiet =
        !tab.last_change_time || since(now, *tab.last_change_time) >= journal.autosave_quiet;
    return quiet && since(now, start) >= journal.autosave_delay;
}

bool Autosave::State::tick() {
    const auto part = files.lock();
    if (!part) return false;
    FileTabs& tabs = part->open_tabs();
    const Instant now = services.now();
    const std::vector<std::uint32_t> open = tabs.tab_ids();
    for (std::uint32_t id : open)
        if (DocumentTab* tab = tabs.tab_by_id(id);
            tab && tab->coalesce_time && since(now, *tab->coalesce_time) >= coalesce_window)
            tab->coalesce_time.reset();
    // The book forgets the tabs that closed.
    part->journal_book().keep_only(open);
    if (services.gesture_in_progress && services.gesture_in_progress()) return true;
    for (std::uint32_t id : open) {
        DocumentTab* tab = tabs.tab_by_id(id);
        const TabRecord* record = tabs.record_of(id);
        if (!tab || !record) continue;
        TabJournal& journal = part->journal_book().of(id);
        if (!due(tabs, *tab, journal, now)) continue;
        // Without a folder the tab stays dirty and is tried again on the next check.
        auto folder = take_folder(id);
        if (!folder) continue;
        start_write(*tab, *record, journal, std::move(*folder), now);
    }
    return true;
}

std::optional<document::ChunkSet> Autosave::State::take_folder(std::uint32_t tab_id) {
    if (auto it = folders.find(tab_id); it != folders.end()) {
        document::ChunkSet set = std::move(it->second);
        folders.erase(it);
        return set;
    }
    return writer->open_folder(tab_id);
}

shell::JournalInfo Autosave::State::entry_info(const TabRecord& record) const {
    const std::int64_t wall = services.wall_seconds ? services.wall_seconds() : 0;
    return shell::JournalInfo{record.name, record.path, std::max<std::int64_t>(wall, 0)};
}

void Autosave::State::start_write(DocumentTab& tab, const TabRecord& record, TabJournal& journal,
                                  document::ChunkSet folder, Instant now) {
    auto flight = std::make_shared<Flight>();
    flight->info = entry_info(record);
    flight->change_count = tab.change_count;
    flight->first_change = *tab.first_change_time;
    auto job = std::make_shared<JournalJob>(JournalJob{tab.id, tab.document().shallow_clone(),
                                                       tab.active_layer, tab.selection,
                                                       std::move(folder)});
    tab.first_change_time.reset();
    journal.last_write_time = now;
    journal.autosave_running = true;
    flights[tab.id] = flight;

    const std::uint32_t id = tab.id;
    std::weak_ptr<State> weak = weak_from_this();
    StepExecutor* ex = executor;
    executor->background_idle([weak, ex, id, flight, job, writer = writer] {
        JournalWritten written = writer->write(std::move(*job));
        {
            std::lock_guard<std::mutex> held(flight->lock);
            flight->written = std::move(written);
        }
        flight->finished.notify_all();
        ex->foreground([weak, id, flight] {
            if (auto self = weak.lock()) self->wait_and_book(id, flight);
        });
    });
}

void Autosave::State::wait_and_book(std::uint32_t tab_id, const std::shared_ptr<Flight>& flight) {
    if (flight->booked) return;
    std::optional<JournalWritten> written;
    {
        // The window waits for a write that may not have started: nothing holds it back.
        const common::AwaitingBackground hurry;
        std::unique_lock<std::mutex> held(flight->lock);
        flight->finished.wait(held, [&] { return flight->written.has_value(); });
        written.swap(flight->written);
    }
    book(tab_id, *flight, std::move(*written));
}

void Autosave::State::book(std::uint32_t tab_id, Flight& flight, JournalWritten written) {
    flight.booked = true;
    if (auto it = flights.find(tab_id); it != flights.end() && it->second.get() == &flight)
        flights.erase(it);
    const auto part = files.lock();
    if (!part) return;
    FileTabs& tabs = part->open_tabs();
    DocumentTab* tab = tabs.tab_by_id(tab_id);
    if (tab) part->journal_book().of(tab_id).autosave_running = false;

    // A tab that closed, or whose work was saved or thrown away meanwhile, must not be offered
    // at the next start: the write may have put its folder back, so the entry goes again.
    const bool unsaved = tab && tabs.has_unsaved_changes(tab_id);
    if (!tab || flight.removed || !unsaved) {
        writer->remove_entry(tab_id);
        if (unsaved && !tab->first_change_time) tab->first_change_time = flight.first_change;
        if (tab) part->journal_booked();
        return;
    }
    if (!written.outcome) {
        warn_not_written(written.outcome.error());
        // The folder is opened afresh next time. Nothing brings the tab back but its next
        // change: a full or failing disk would otherwise be written to, and warned about, every
        // interval for as long as the picture stays open.
        part->journal_booked();
        return;
    }
    writer->write_entry_info(tab_id, flight.info);
    folders[tab_id] = std::move(written.folder);
    if (tab->change_count == flight.change_count)
        part->journal_book().of(tab_id).journaled_change_count = flight.change_count;
    part->journal_booked();
}

AutosaveOutcome Autosave::State::journal_now(std::uint32_t tab_id) {
    if (auto it = flights.find(tab_id); it != flights.end()) {
        std::shared_ptr<Flight> flight = it->second;
        wait_and_book(tab_id, flight);
    }
    const auto part = files.lock();
    if (!part) return AutosaveOutcome::nothing;
    FileTabs& tabs = part->open_tabs();
    DocumentTab* tab = tabs.tab_by_id(tab_id);
    const TabRecord* record = tabs.record_of(tab_id);
    if (!tab || !record || !tabs.has_unsaved_changes(tab_id)) return AutosaveOutcome::nothing;
    auto folder = take_folder(tab_id);
    if (!folder) return AutosaveOutcome::failed;
    const Instant now = services.now();
    const shell::JournalInfo info = entry_info(*record);
    JournalWritten written =
        writer->write(JournalJob{tab_id, tab->document().shallow_clone(), tab->active_layer,
                                 tab->selection, std::move(*folder)});
    // The writer keeps the set in step with the files even when it fails part way.
    folders[tab_id] = std::move(written.folder);
    if (!written.outcome) {
        warn_not_written(written.outcome.error());
        // As for a background write: the next change, not the clock, tries again.
        tab->first_change_time.reset();
        part->journal_book().of(tab_id).last_write_time = now;
        return AutosaveOutcome::failed;
    }
    writer->write_entry_info(tab_id, info);
    tab->first_change_time.reset();
    TabJournal& journal = part->journal_book().of(tab_id);
    journal.last_write_time = now;
    journal.journaled_change_count = tab->change_count;
    part->journal_booked();
    return AutosaveOutcome::journalled;
}

Autosave::Autosave(std::weak_ptr<FilesPart> files, StepExecutor& executor,
                   std::shared_ptr<JournalWriter> writer, AutosaveServices services)
    : state_(std::make_shared<State>()) {
    state_->files = std::move(files);
    state_->executor = &executor;
    state_->writer = std::move(writer);
    state_->services = std::move(services);
    if (!state_->services.now) state_->services.now = [] { return Instant::clock::now(); };
}

Autosave::~Autosave() = default;

void Autosave::start() {
    state_->schedule();
}

void Autosave::tick() {
    state_->tick();
}

AutosaveOutcome Autosave::journal_now(std::uint32_t tab_id) {
    return state_->journal_now(tab_id);
}

AutosaveOutcome Autosave::journal_all_tabs() {
    std::vector<std::uint32_t> ids;
    if (const auto part = state_->files.lock()) ids = part->open_tabs().tab_ids();
    AutosaveOutcome pass = AutosaveOutcome::nothing;
    for (std::uint32_t id : ids) {
        const AutosaveOutcome one = state_->journal_now(id);
        if (one == AutosaveOutcome::failed)
            pass = one;
        else if (one == AutosaveOutcome::journalled && pass == AutosaveOutcome::nothing)
            pass = one;
    }
    return pass;
}

void Autosave::remove_entry(std::uint32_t tab_id) {
    state_->writer->remove_entry(tab_id);
    state_->folders.erase(tab_id);
    if (auto it = state_->flights.find(tab_id); it != state_->flights.end())
        it->second->removed = true;
}

std::size_t Autosave::writes_in_flight() const {
    return state_->flights.size();
}

}  // namespace corvel_app::editor::tasks
