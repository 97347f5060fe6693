#pragma once
// The caption format: the 13 fields that give a caption its look (background, text colour,
// font, margin, alignment). Three tables keep caption formats in columns of the same names and
// types: tblCaptionStyle (named styles), tblCaptionStyleFixed (the program-wide and per-album
// default formats) and tblCaptionExtra (each caption's own format). Their table modules take
// the Get/Put pairs, the new-row defaults and the Alignment upgrade from here.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "src/db/TableModule.h"

// X(Table, Field, Type) for each caption format field, in the order in which a new row's
// defaults are written. Alignment is kept in a Long column but read and written as Integer.
#define CAPTION_FORMAT_FIELDS(X, Table) \
    X(Table, BgTransparent, bool)       \
    X(Table, BgRed, int16_t)            \
    X(Table, BgGreen, int16_t)          \
    X(Table, BgBlue, int16_t)           \
    X(Table, FgRed, int16_t)            \
    X(Table, FgGreen, int16_t)          \
    X(Table, FgBlue, int16_t)           \
    X(Table, FontName, QString)         \
    X(Table, FontSize, double)          \
    X(Table, FontBold, bool)            \
    X(Table, FontItalic, bool)          \
    X(Table, Margin, double)            \
    X(Table, Alignment, int16_t)

namespace CaptionFormat {

// The program-wide measuring unit as the new-row defaults need it. The owner of the unit
// object installs a function that gives the unit's twips per unit, or nothing while the unit
// object does not exist (early in the start-up); with no function installed there is no unit.
using UnitTwipsSource = std::function<std::optional<double>()>;
void SetUnitTwipsSource(UnitTwipsSource source);
std::optional<double> UnitTwipsPerThis();

// The margin of a new caption style: one tenth of the current unit. There must be a unit
// object; without one this raises error 91, as reading a property of no object does.
double StyleDefaultMargin();
// The margin of a new fixed default format: one tenth of the current unit, or 200 twips
// while there is no unit object.
double FixedDefaultMargin();

// The default caption format of a new style or fixed default row, field by field in the order
// in which Create writes them (Alignment is left out: a new row keeps its column default).
std::vector<std::pair<QString, dao::Value>> DefaultFormat(double margin);

// Appends the Long field "Alignment" (no default, no other property) to the table's definition.
// Existing rows hold Null in it.
void AddFieldAlignment(dao::Database& database, const char* table);

}  // namespace CaptionFormat
