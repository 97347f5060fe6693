#pragma once
// The load-and-repair and write-through steps that every object kept in a table row shares (the
// settings object, the caption-format objects, the picture clip and its frame): a Null field takes
// its default, which is written back at once; a setter writes only a changed value, after putting
// the table's cursor back on the object's row.

#include <QString>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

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
// With `keep`, the member takes keep(value) instead (a limit), still compared as passed.
template <class T, class GoToMe, class Put, class Keep>
void LetWriteThrough(const QString& trace, T& member, const T& value, GoToMe goToMe, Put put, Keep keep) {
    Traced(trace, [&] {
        if (value == member) return;
        member = keep(value);
        goToMe();
        put(member);
    });
}

template <class T, class GoToMe, class Put>
void LetWriteThrough(const QString& trace, T& member, const T& value, GoToMe goToMe, Put put) {
    LetWriteThrough(trace, member, value, goToMe, put, [](const T& v) -> const T& { return v; });
}

// What a caption format field keeps of a value: a font size at most `maxFontSize` points,
// anything else as given.
template <class T>
auto KeepFormatValue(bool isFontSize, double maxFontSize) {
    return [isFontSize, maxFontSize](const T& value) -> T {
        if constexpr (std::is_same_v<T, double>) {
            if (isFontSize) return std::min(value, maxFontSize);
        } else {
            (void)isFontSize;
            (void)maxFontSize;
        }
        return value;
    };
}

// The Alignment of a caption format: Null, or outside 1 (left) to 3 (right), becomes 1 and is
// written back with the putter.
template <class Get, class Put>
int32_t LoadAlignment(Get get, Put put) {
    bool isNull = false;
    int32_t value = get(isNull);
    if (isNull || value < 1 || value > 3) {
        value = 1;
        put(value);
    }
    return value;
}

// A field that must hold a value but is Null in the object's row.
[[noreturn]] inline void RaiseNullField(const char* field, int32_t id) {
    throw ProgramError(-1,
                       QStringLiteral("Null value for Field '") + QLatin1String(field) +
                           QStringLiteral("', for Record with ID = ") + QString::number(id) +
                           QStringLiteral("."),
                       QStringLiteral("Load"));
}

// A Long kept in an Integer column: out of range is the overflow error, as the conversion is.
inline int16_t ToInteger(int32_t value) {
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        throw ProgramError(ErrNo::Overflow, QStringLiteral("Overflow"));
    return static_cast<int16_t>(value);
}

}  // namespace settings_detail
