#pragma once
// The stored form of a value for a field's type, bound into a statement of the data layer
// (Booleans -1 and 0, dates as local "yyyy-MM-dd HH:mm:ss" text, as the data layer stores them).

#include "platform/dao/Dao.h"
#include "platform/dao/Statement.h"

namespace UtilSql {

// Binds the value converted to the field's logical type (a Null binds Null); a text longer
// than a text field holds is refused (3163).
void BindAs(dao::Statement& q, int index, const dao::Value& value, const dao::FieldDef& field);

}  // namespace UtilSql
