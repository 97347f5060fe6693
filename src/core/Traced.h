#pragma once
// The traced-procedure wrapper. A traced procedure pushes its trace name, runs its body and pops
// the name on a normal return (an early return included). An error leaving the body goes to the
// error reporter without a pop, so the failing procedure's name stays on top of the stack; the
// reporter never returns. ProcessEnded (the tests' process end) and the failure of a report step
// (ReportStepFailed, an error raised while a report gathers its facts) pass through untouched.

#include <QString>
#include <exception>
#include <type_traits>
#include <utility>

#include "platform/common/ProgramError.h"
#include "platform/ui/ProcessEnd.h"
#include "src/core/modCallStack.h"
#include "src/core/modError.h"

namespace trace_detail {
[[noreturn]] inline void ReportCurrentException(const QString& name) {
    try {
        throw;
    } catch (const ui::ProcessEnded&) {
        throw;
    } catch (const modError::ReportStepFailed&) {
        throw;
    } catch (const ProgramError& e) {
        modError::ReportError(e.Number, e.Description, e.Source);
    } catch (const std::bad_alloc&) {
        modError::ReportError(ErrNo::OutOfMemory, QStringLiteral("Out of memory"), name);
    } catch (const std::exception& e) {
        modError::ReportError(-1, QString::fromLocal8Bit(e.what()), name);
    } catch (...) {
        modError::ReportError(-1, QStringLiteral("Unknown error"), name);
    }
}
}  // namespace trace_detail

// Returns what the body returns: a reference as that same reference (not a copy), a value by
// move where it can be moved.
template <class Body>
decltype(auto) Traced(const QString& name, Body&& body) {
    using Result = std::invoke_result_t<Body>;
    modCallStack::PushCallStack(name);
    try {
        if constexpr (std::is_void_v<Result>) {
            std::forward<Body>(body)();
            modCallStack::PopCallStack(name);
        } else if constexpr (std::is_reference_v<Result>) {
            Result result = std::forward<Body>(body)();
            modCallStack::PopCallStack(name);
            return static_cast<Result>(result);
        } else {
            std::remove_cv_t<Result> result = std::forward<Body>(body)();
            modCallStack::PopCallStack(name);
            return result;
        }
    } catch (...) {
        trace_detail::ReportCurrentException(name);
    }
}

// The one way in from Qt for an event handler, slot or timer tick that is no traced procedure of
// its own: an error goes to the error reporter under the name given instead of reaching the event
// loop, and nothing is pushed on the call stack.
template <class Body>
void FromQt(const QString& name, Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        trace_detail::ReportCurrentException(name);
    }
}
