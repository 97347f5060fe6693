#pragma once
// The time since this process started, for reports of how long a start takes.

#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <ctime>

namespace common {

// Milliseconds since this process started, from the kernel's start time of the process (10 ms
// steps); -1 when it cannot be read.
inline double MillisecondsSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20) return -1;
    const double ticks = fields[19].toDouble();  // the 22nd field: start time in clock ticks
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - ticks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

}  // namespace common
