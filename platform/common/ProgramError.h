#pragma once
// The one error type of both programs. Platform layers and the program's own code throw it;
// the innermost traced procedure catches it and hands it to the error reporter.

#include <QString>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/common/ErrorNumbers.h"

struct ProgramError : std::exception {
    int32_t Number = 0;
    QString Description;
    QString Source;
    // The system's errno of the failed call behind the error, where the layer that raised it knew
    // one (0 otherwise): what a caller that tells the error again takes its reason from.
    int SystemErrno = 0;

    ProgramError() = default;
    ProgramError(int32_t number, QString description, QString source = {})
        : Number(number), Description(std::move(description)), Source(std::move(source)) {}

    const char* what() const noexcept override { return "ProgramError"; }
};

// Error 91: an object used before it exists (a program-wide object not made yet, a window or
// service not installed, a record without its content).
// The description is the engine's own unless the caller names what is missing.
[[noreturn]] inline void RaiseObjectNotSet(
    QString source = {},
    QString description = QStringLiteral("Object variable or With block variable not set")) {
    throw ProgramError(ErrNo::ObjectNotSet, std::move(description), std::move(source));
}
