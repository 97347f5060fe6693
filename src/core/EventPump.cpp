/*
 * Turns a pump mode into Qt event flags and runs the pending events the requested number of times,
 * while the paced pump puts a timer before that and returns at once within its interval.
 */
#include "src/core/EventPump.h"

#include <QCoreApplication>
#include <QEventLoop>

void LetEventsRun(EventPump mode, int passes) {
    if (!QCoreApplication::instance()) return;
    QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
    if (mode == EventPump::WithoutUserInput) flags |= QEventLoop::ExcludeUserInputEvents;
    if (mode == EventPump::WaitingForOne) flags |= QEventLoop::WaitForMoreEvents;
    for (int i = 0; i < passes; ++i) QCoreApplication::processEvents(flags);
}

void PacedEventPump::LetEventsRun(EventPump mode) {
    if (last_.isValid() && last_.elapsed() < intervalMs_) return;
    ::LetEventsRun(mode);
    // Started after the events have run, so the time their handlers took does not count towards
    // the interval.
    last_.start();
}
