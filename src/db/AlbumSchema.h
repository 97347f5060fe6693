#pragma once
// The one description of the album database: every table with its fields (type, text size,
// default value, the auto-number ID) and its named indexes. Table modules, the schema upgrade,
// the utilities and the master database generator take table, field and index names from here,
// so every name that reaches the database engine is one of these.
//
// The description is the current schema. Fields that older databases lack are described exactly
// as the schema upgrade appends them (type, and a default only where the upgrade sets one), and
// they stand last in their tables in the order in which the upgrade appends them, so an upgraded
// old database and a new one hold the same fields in the same order.

#include <QString>
#include <vector>

#include "platform/dao/Dao.h"

namespace AlbumSchema {

// Every table of the album database, in a fixed order.
const std::vector<dao::TableDef>& Tables();

bool HasTable(const QString& name);

// Lookups by exact (case-sensitive) name; an unknown name raises error 3265
// "Item not found in this collection.".
const dao::TableDef& Table(const QString& name);
const dao::FieldDef& Field(const QString& table, const QString& field);
const dao::IndexDef& Index(const QString& table, const QString& index);

// Creates one described table, with its fields and indexes, in the open database.
void CreateTable(dao::Database& database, const QString& name);
// Creates every described table in an empty database.
void CreateAll(dao::Database& database);

}  // namespace AlbumSchema
