#pragma once
// The caption format: the 13 fields that give a caption its look (background, text colour,
// font, margin, alignment). Three tables keep caption formats in columns of the same names and
// types: tblCaptionStyle (named styles), tblCaptionStyleFixed (the program-wide and per-album
// default formats) and tblCaptionExtra (each caption's own format). Their table modules take
// the Get/Put pairs, the new-row defaults and the Alignment upgrade from here.

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "src/core/Seat.h"
#include "src/db/TableModule.h"

// The one list of the caption format fields. X(Context, Field, Type) for each field before
// Alignment, in the order in which a new row's defaults are written; Context is passed through
// unchanged (the table module's name, for instance).
#define CAPTION_FORMAT_LOOK(X, Context) \
    X(Context, BgTransparent, bool)     \
    X(Context, BgRed, int16_t)          \
    X(Context, BgGreen, int16_t)        \
    X(Context, BgBlue, int16_t)         \
    X(Context, FgRed, int16_t)          \
    X(Context, FgGreen, int16_t)        \
    X(Context, FgBlue, int16_t)         \
    X(Context, FontName, QString)       \
    X(Context, FontSize, double)        \
    X(Context, FontBold, bool)          \
    X(Context, FontItalic, bool)        \
    X(Context, Margin, double)

// All 13 fields. Alignment is kept in a Long column but read and written as Integer.
#define CAPTION_FORMAT_FIELDS(X, Context) CAPTION_FORMAT_LOOK(X, Context) X(Context, Alignment, int16_t)

// Inside a class that keeps a caption format: the getter and setter of one field, and its member.
#define CAPTION_FORMAT_PROPERTY(Context, Property, Type)  \
    const Type& Property() const { return m_##Property; } \
    void Let##Property(const Type& value);
#define CAPTION_FORMAT_MEMBER(Context, Property, Type) Type m_##Property{};

namespace CaptionFormat {

// One caption format, a member per field.
struct Record {
#define TY_CF_MEMBER(Context, Field, Type) Type Field{};
    CAPTION_FORMAT_FIELDS(TY_CF_MEMBER, _)
#undef TY_CF_MEMBER
};

// What the format objects put in place of a Null field when they load a row: no background box
// over black, white 12-point Arial, no margin, left-aligned.
inline const Record& NullRepair() {
    static const Record repair{false, 0,     0,     0,   255, 255, 255, QStringLiteral("Arial"),
                               12.0,  false, false, 0.0, 1};
    return repair;
}

// The format of a new style or fixed default row: no background box over yellow, black 16-point
// Arial, the given margin (Alignment is not written: the new row keeps its column default).
inline Record NewRow(double margin) {
    return Record{true, 255, 255, 0, 0, 0, 0, QStringLiteral("Arial"), 16.0, false, false, margin, 0};
}

// The field names in the order of the list.
inline constexpr std::array<std::string_view, 13> kFieldNames{
#define TY_CF_NAME(Context, Field, Type) #Field,
    CAPTION_FORMAT_FIELDS(TY_CF_NAME, _)
#undef TY_CF_NAME
};

// The positions in the list of the fields taken in the order of their names.
inline constexpr std::array<size_t, kFieldNames.size()> kByName = [] {
    std::array<size_t, kFieldNames.size()> order{};
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [](size_t a, size_t b) { return kFieldNames[a] < kFieldNames[b]; });
    return order;
}();

// The program-wide measuring unit as the new-row defaults need it. The owner of the unit
// object installs a source that gives the unit's twips per unit, or nothing while the unit
// object does not exist (early in the start-up); with none installed there is no unit.
class UnitTwipsSource {
public:
    virtual ~UnitTwipsSource() = default;
    virtual std::optional<double> TwipsPerThis() const = 0;
};
core::Seat<UnitTwipsSource>& UnitTwipsSeat();
inline std::optional<double> UnitTwipsPerThis() { return UnitTwipsSeat()->TwipsPerThis(); }

// The margin of a new caption style: one tenth of the current unit. There must be a unit
// object; without one this raises error 91, as reading a property of no object does.
double StyleDefaultMargin();
// The margin of a new fixed default format: one tenth of the current unit, or 200 twips
// while there is no unit object.
double FixedDefaultMargin();

// A stored margin below one twip is a unit fraction saved by mistake: the margin that replaces it
// (a tenth of the current unit), or nothing when the margin stands or there is no unit yet.
std::optional<double> MarginRepair(double margin);

// The default caption format of a new style or fixed default row, field by field in the order
// in which Create writes them (Alignment is left out: a new row keeps its column default).
std::vector<std::pair<QString, dao::Value>> DefaultFormat(double margin);

// Appends the Long field "Alignment" (no default, no other property) to the table's definition.
// Existing rows hold Null in it.
void AddFieldAlignment(dao::Database& database, const char* table);

}  // namespace CaptionFormat
