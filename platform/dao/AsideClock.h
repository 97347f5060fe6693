#pragma once
// The clock of the names that files kept aside take ("<file>.<yyyyMMdd-HHmmss>.bad"): the
// system's local time unless a test fixes it.

#include "platform/common/Clock.h"

namespace dao {

// Sets the clock of the kept-aside names for its own lifetime, then puts back the one before.
// Opens on other threads read the clock under the data layer's lock; the clock must outlive the
// guard.
class [[nodiscard]] ScopedAsideClock {
public:
    explicit ScopedAsideClock(const common::Clock& clock);
    ~ScopedAsideClock();
    ScopedAsideClock(const ScopedAsideClock&) = delete;
    ScopedAsideClock& operator=(const ScopedAsideClock&) = delete;

private:
    const common::Clock* m_previous;
};

}  // namespace dao
