#pragma once
// Pen input: tablet events of a window become PenSamples in a bounded queue that the painting
// code drains. The queue never holds more than 1024 samples; a full queue drops its oldest.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <QObject>
#include <QPointer>

class QTabletEvent;
class QWidget;

namespace shell::qt {

enum class PenPhase : std::uint8_t { down = 2, move = 3, up = 4 };

struct PenSample {
    float x = 0, y = 0;            // window client pixels at 96 dpi
    float tilt_x = 0, tilt_y = 0;  // -1..1: degrees / 90
    double time = 0;               // seconds
    float pressure = 0;            // 0..1
    float rotation = 0;            // degrees as reported
    PenPhase phase = PenPhase::move;
    bool eraser = false;
};

inline constexpr std::size_t pen_queue_capacity = 1024;

class PenQueue {
  public:
    void push(const PenSample& s);
    // Every queued sample, oldest first; the queue is left empty.
    std::vector<PenSample> take();
    std::size_t size() const;

  private:
    // Guards the ring: the event filter appends on the UI thread, the painter drains; one lock
    // per sample is cheap at pen rates.
    mutable std::mutex mutex_;
    std::deque<PenSample> ring_;
};

std::vector<PenSample> pen_take_samples(PenQueue& q);

// The sample of one tablet event: positions in logical pixels (Qt's device-independent unit,
// which is the 96-dpi pixel), pressure capped at 1, tilt / 90 clamped; none for events that are
// not a pen press, move or release.
bool pen_sample_from_event(const QTabletEvent& e, PenSample& out);

// Watches a window's tablet events and queues their samples; never consumes an event, so the
// widget (and the mouse events Qt synthesises from unaccepted tablet events) still see them.
class PenHook : public QObject {
  public:
    PenHook(QWidget* window, std::shared_ptr<PenQueue> queue);
    ~PenHook() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QPointer<QWidget> window_;
    std::shared_ptr<PenQueue> queue_;
};

}  // namespace shell::qt
