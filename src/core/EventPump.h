#pragma once
// The one way the program lets the event loop run inside a handler. Every call of LetEventsRun is
// a place where another handler (a timer tick, a paint, a press on Cancel) can run before the
// caller goes on: one search for the name lists them all. A modal window's own loop is the only
// other way in.

#include <QElapsedTimer>

enum class EventPump {
    All,               // every pending event, the user's input included
    WithoutUserInput,  // timers, paints and posted requests; the user's input waits until later
    WaitingForOne,     // every pending event, sleeping until one comes when none is pending
};

// Runs the pending events `passes` times over (a long step lets its windows settle with several
// passes). Does nothing before the application exists.
void LetEventsRun(EventPump mode = EventPump::All, int passes = 1);

// For loops whose every step costs less than a pass of the event loop: the events run at most once
// per interval, so that the windows stay painted without the pump costing more than the work.
class PacedEventPump {
public:
    explicit PacedEventPump(int intervalMs) : intervalMs_(intervalMs) {}
    void LetEventsRun(EventPump mode = EventPump::All);

private:
    QElapsedTimer last_;
    int intervalMs_;
};
