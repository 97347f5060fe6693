#pragma once
// Table module of tblUnit: the units in which lengths are shown (1 inch, 2 centimetre).
// The rows ship with the database; the program only reads and writes their fields.

#include "src/db/TableModule.h"

#define TBLUNIT_FIELDS(X)             \
    X(tblUnit, Name, QString)         \
    X(tblUnit, Abbreviation, QString) \
    X(tblUnit, TwipsPerThis, double)

namespace tblUnit {
TY_DECLARE_COMMON(tblUnit)
TBLUNIT_FIELDS(TY_DECLARE_FIELD)
}  // namespace tblUnit
