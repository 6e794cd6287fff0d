/*
 * Reads the machine's steady and wall clocks behind the clock port, through one shared object that
 * is made at the first call and that callers must not delete.
 */
#include "corvel_app/editor/ports.h"

namespace corvel_app::editor {
namespace {

class SystemClock final : public ClockPort {
  public:
    std::chrono::steady_clock::time_point now() const override {
        return std::chrono::steady_clock::now();
    }
    std::int64_t wall_seconds() const override {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

}  // namespace

ClockPort& system_clock() {
    static SystemClock clock;
    return clock;
}

}  // namespace corvel_app::editor
