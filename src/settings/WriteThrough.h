#pragma once
// The load-and-repair and write-through steps that the settings object and the caption-format
// objects share: a Null field takes its default, which is written back at once; a setter writes
// only a changed value, after putting the table's cursor back on the object's row.

#include <QString>
#include <cstdint>
#include <limits>

#include "platform/common/ProgramError.h"
#include "src/core/Traced.h"

namespace settings_detail {

// Reads one field with the table module's getter; a Null takes the default, written back with
// the putter at once (the cursor is already on the row).
template <class T, class Get, class Put>
T LoadOrRepair(Get get, Put put, const T& defaultValue) {
    bool isNull = false;
    T value = get(isNull);
    if (isNull) {
        value = defaultValue;
        put(value);
    }
    return value;
}

// The setter of a stored property: traced as `trace`; when the value differs from the member
// (integers and Booleans by value, Doubles exactly, text character by character), the member
// takes it, the cursor goes back to the row and the field is written.
template <class T, class GoToMe, class Put>
void LetWriteThrough(const QString& trace, T& member, const T& value, GoToMe goToMe, Put put) {
    Traced(trace, [&] {
        if (value == member) return;
        member = value;
        goToMe();
        put(member);
    });
}

// A Long kept in an Integer column: out of range is the overflow error, as the conversion is.
inline int16_t ToInteger(int32_t value) {
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        throw ProgramError(6, QStringLiteral("Overflow"));
    return static_cast<int16_t>(value);
}

}  // namespace settings_detail
