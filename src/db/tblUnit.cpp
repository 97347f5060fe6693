/*
 * Builds the tblUnit accessors entirely from the shared macros and field list.
 */
#include "src/db/tblUnit.h"

namespace tblUnit {
TY_TABLE_MODULE(tblUnit)
TY_DEFINE_COMMON(tblUnit)
TBLUNIT_FIELDS(TY_DEFINE_FIELD)
}  // namespace tblUnit
