// Timers over QTimer.

#include "platform/ui/Timer.h"

namespace ui {

// Keeps a QTimer in step with an interval and an enabled flag; the setters store their value, then
// Apply starts or stops the timer.
Timer::Timer(QObject* parent, int interval, bool enabled)
    : QObject(parent), interval_(interval), enabled_(enabled) {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        if (OnTimer) OnTimer();
    });
    Apply();
}

void Timer::LetInterval(int milliseconds) {
    interval_ = milliseconds < 0 ? 0 : milliseconds;
    // Apply leaves a running timer alone, so without this stop the old interval would stay in
    // force.
    if (timer_.isActive()) timer_.stop();
    Apply();
}

void Timer::LetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Apply();
}

void Timer::Apply() {
    if (enabled_ && interval_ > 0) {
        if (!timer_.isActive()) timer_.start(interval_);
    } else {
        timer_.stop();
    }
}

}  // namespace ui
