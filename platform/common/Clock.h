#pragma once
// The time of day as the programs read it for the names they stamp (dated output names, files
// kept aside): the system's local time, or a fixed time that a test installs.

#include <QDateTime>

namespace common {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
};

// The system's local time.
class SystemClock final : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

}  // namespace common
