#pragma once
// The update check: at most once a day on its own and whenever the user asks, with the time of
// the last successful check kept in "update-check.json". Everything here runs on the main
// thread except the fetch, which the host runs on a background worker.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "shell/update/update_fetch.h"
#include "shell/update/update_keys.h"

namespace shell::update {

inline constexpr std::chrono::seconds update_loop_first_tick{8};
inline constexpr std::chrono::seconds update_loop_interval{3600};
inline constexpr std::uint64_t update_check_interval_seconds = 86'400;
inline constexpr std::string_view update_stamp_file = "update-check.json";

// "last_check" of the stamp: an object with that key (other keys skipped, the key twice
// refused) or an array holding only the number; a plain integer 0 to 2^64 - 1.
common::Result<std::uint64_t> parse_update_stamp(std::string_view text);
// The pretty record, without a line break at the end.
std::string update_stamp_json(std::uint64_t last_check);
// 0 when there is no data folder, no file, or the file does not read.
std::uint64_t read_update_stamp(const std::optional<std::filesystem::path>& data_dir);
// Failures are dropped: the next tick then finds the check due again.
void save_update_stamp(const std::optional<std::filesystem::path>& data_dir, std::uint64_t now);

// Whole seconds since 1970 of the system clock; none before 1970.
std::optional<std::uint64_t> unix_seconds_now();
// Due a day after the last successful check, and also when the stamp lies in the future (a
// clock set back, or a damaged stamp) so that such a stamp can never hold checks off.
bool update_check_due(std::optional<std::uint64_t> now, std::uint64_t last_check);

enum class UpdateStateKind : std::uint8_t { Idle, Checking, Available };

struct UpdateState {
    UpdateStateKind kind = UpdateStateKind::Idle;
    // Set in Available.
    std::optional<UpdateOffer> offer;
};

// What the check needs of the UI platform.
class UpdateHost {
  public:
    virtual ~UpdateHost() = default;
    // Runs `work` on a background worker; it may block there.
    virtual void run_in_background(std::function<void()> work) = 0;
    // Runs `task` on the main thread once the current update has finished; callable from any
    // thread.
    virtual void post_to_main(std::function<void()> task) = 0;
    // An informational message box over the main window with the single button OK. `link`, when
    // not empty, is a web address the box offers to open. Does nothing without a main window.
    virtual void show_message(std::string message, std::string detail, std::string link) = 0;

    virtual std::optional<std::filesystem::path> data_dir();
    virtual std::optional<std::uint64_t> now_seconds() { return unix_seconds_now(); }
    // The check_updates preference; none while no preferences exist (or they do not read).
    virtual std::optional<bool> check_updates_preference();
};

// The one update-check entity of the process; main thread only.
class Updates : public std::enable_shared_from_this<Updates> {
  public:
    using SourceProvider = std::function<std::optional<UpdateSource>()>;
    // Runs on the background worker; `cancelled` turns true when a newer check replaces it.
    using Fetch =
        std::function<UpdateCheckOutcome(const UpdateSource&, std::function<bool()> cancelled)>;

    // The program passes only the host; tests replace where the source comes from and the fetch.
    static std::shared_ptr<Updates> create(std::shared_ptr<UpdateHost> host,
                                           SourceProvider source = parse_update_key,
                                           Fetch fetch = {});

    const UpdateState& state() const { return state_; }
    bool is_checking() const { return state_.kind == UpdateStateKind::Checking; }

    // Called after every change of the state, and when a request meets a running check.
    std::size_t observe(std::function<void()> observer);
    void unobserve(std::size_t id);

    // What shell::CheckForUpdates does once the main window is found: without a usable source
    // the message "This version doesn't check for updates.", otherwise a manual check.
    void handle_check_for_updates();
    // A check for the user; while one runs only the observers hear of it.
    void request_manual_update_check();
    // Starts one check, replacing (and cancelling) a running one.
    void start_update_check(bool manual);
    // One tick of the hourly loop: starts an automatic check when one is due. True when it did.
    bool loop_tick();

  private:
    Updates(std::shared_ptr<UpdateHost> host, SourceProvider source, Fetch fetch);
    void finish_update_check(std::uint64_t check, const UpdateCheckOutcome& outcome, bool manual);
    void set_state(UpdateState s);
    void notify();

    std::shared_ptr<UpdateHost> host_;
    SourceProvider source_;
    Fetch fetch_;
    UpdateState state_;
    // The running check; a finished or replaced check's outcome carries an older number and is
    // dropped.
    std::uint64_t check_counter_ = 0;
    std::uint64_t running_check_ = 0;
    std::shared_ptr<std::atomic<bool>> running_cancel_;
    std::map<std::size_t, std::function<void()>> observers_;
    std::size_t next_observer_ = 1;
};

// Runs `task` on the main thread after `delay`.
using RunAfter = std::function<void(std::chrono::seconds delay, std::function<void()> task)>;

// The hourly loop of the start routine: a first tick update_loop_first_tick after the start,
// then one every update_loop_interval, each a loop_tick of the entity. It holds the entity
// weakly and ends for good at the first tick that finds it gone.
void start_update_check_loop(std::weak_ptr<Updates> updates, RunAfter run_after);

}  // namespace shell::update
