#pragma once
// A line for every paint the application makes, to read where the time between an input event
// and its frame goes: each input event, each window's backing-store sync (its widgets' paints
// and the flush to the screen together) and each widget's own paint, with the time it took, the
// widget's class and element id and the rectangle it repainted. Made only when
// LUMARA_PAINT_TRACE names a file; without it nothing is watched.
//
// A line: depth (0 for a sync or an input, 1 and more for the paints inside a sync), what
// ("input", "sync", "paint", or a step a paint notes), milliseconds since the trace began,
// milliseconds the step took, the widget's class and element id, and x y width height of the
// repainted rectangle.
#include <QObject>
#include <chrono>
#include <cstdio>
#include <string>

namespace canvas::qt {

class PaintTrace : public QObject {
  public:
    // The trace when the environment asks for one, else null.
    static PaintTrace* start_if_wanted();
    ~PaintTrace() override;
    // A step inside a paint (depth 2): what, when it began, how long it took and how many
    // things it handled; nothing without a trace.
    static void note(const char* what, std::chrono::steady_clock::time_point began, int count);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    explicit PaintTrace(std::FILE* out);
    using Clock = std::chrono::steady_clock;
    std::FILE* out_;
    Clock::time_point begun_ = Clock::now();
    int depth_ = 0;
};

}  // namespace canvas::qt
