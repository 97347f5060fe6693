#pragma once
// The one error type of both programs. Platform layers and the program's own code throw it;
// the innermost traced procedure catches it and hands it to the error reporter.

#include <QString>
#include <cstdint>
#include <exception>
#include <utility>

struct ProgramError : std::exception {
    int32_t Number = 0;
    QString Description;
    QString Source;

    ProgramError() = default;
    ProgramError(int32_t number, QString description, QString source = {})
        : Number(number), Description(std::move(description)), Source(std::move(source)) {}

    const char* what() const noexcept override { return "ProgramError"; }
};

// Error 91: an object used before it exists (a program-wide object not made yet, a window or
// service not installed, a record without its content).
[[noreturn]] inline void RaiseObjectNotSet(QString source = {}) {
    throw ProgramError(91, QStringLiteral("Object variable or With block variable not set"),
                       std::move(source));
}

// Error numbers that callers test for.
namespace ErrNo {
constexpr int32_t InvalidCall = 5;         // bad argument
constexpr int32_t Overflow = 6;            // value outside its type's range
constexpr int32_t TypeMismatch = 13;       // a value that cannot be read as the type asked for
constexpr int32_t NoCurrentRecord = 3021;  // "No current record."
constexpr int32_t FileNotFound = 3024;     // database file missing
constexpr int32_t FileInUse = 3045;        // database opened by another user or process
constexpr int32_t CannotOpen = 3051;       // no permission to open the file as asked (read-only)
constexpr int32_t ItemNotFound = 3265;     // no field or index of that name
constexpr int32_t NotADatabase = 3343;     // wrong key, or the file is not (or no longer) a database
constexpr int32_t CancelError = 32755;     // a common dialog was cancelled
}  // namespace ErrNo
