#pragma once
// A timer shaped like the Windows timer control: Interval in milliseconds, Enabled, and the
// Timer event. It ticks while enabled with an interval above 0. Owned by its parent object.

#include <QObject>
#include <QTimer>
#include <functional>

namespace ui {

class Timer : public QObject {
public:
    explicit Timer(QObject* parent = nullptr, int interval = 0, bool enabled = false);

    int Interval() const { return interval_; }
    // A new interval while enabled starts the count again.
    void LetInterval(int milliseconds);
    bool Enabled() const { return enabled_; }
    // Enabling a timer that is already enabled leaves its count running.
    void LetEnabled(bool enabled);

    // The Timer event. Handlers that come from the program catch their own errors.
    std::function<void()> OnTimer;

private:
    void Apply();

    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = false;
};

}  // namespace ui
