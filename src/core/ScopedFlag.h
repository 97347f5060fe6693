#pragma once
// Raises a program-wide flag for its own lifetime, then puts back what it was, whatever way the
// scope ends.

#include <utility>

namespace core {

class [[nodiscard]] ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) noexcept : m_flag(flag), m_before(std::exchange(flag, true)) {}
    ~ScopedFlag() { m_flag = m_before; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& m_flag;
    bool m_before;
};

}  // namespace core
