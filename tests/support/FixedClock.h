#pragma once
// A clock that always reads the time it was given, for tests of stamped names.

#include <QDateTime>

#include "platform/common/Clock.h"

class FixedClock final : public common::Clock {
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime Now() const override { return m_at; }

private:
    QDateTime m_at;
};
