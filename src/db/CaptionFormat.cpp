#include "src/db/CaptionFormat.h"

namespace CaptionFormat {

namespace {
UnitTwipsSource& Source() {
    static UnitTwipsSource source;
    return source;
}

template <class T>
std::pair<QString, dao::Value> Field(const char* name, db::Param<T> value) {
    return {QString::fromLatin1(name), db::ToValue<T>(value)};
}
}  // namespace

void SetUnitTwipsSource(UnitTwipsSource source) { Source() = std::move(source); }

std::optional<double> UnitTwipsPerThis() {
    if (!Source()) return std::nullopt;
    return Source()();
}

double StyleDefaultMargin() {
    const std::optional<double> twips = UnitTwipsPerThis();
    if (!twips) RaiseObjectNotSet();
    return 0.1 * *twips;
}

double FixedDefaultMargin() {
    const std::optional<double> twips = UnitTwipsPerThis();
    return twips ? 0.1 * *twips : 200.0;
}

std::vector<std::pair<QString, dao::Value>> DefaultFormat(double margin) {
    // Transparent background over yellow, black 16-point Arial, neither bold nor italic.
    return {
        Field<bool>("BgTransparent", true), Field<int16_t>("BgRed", 255),
        Field<int16_t>("BgGreen", 255),     Field<int16_t>("BgBlue", 0),
        Field<int16_t>("FgRed", 0),         Field<int16_t>("FgGreen", 0),
        Field<int16_t>("FgBlue", 0),        Field<QString>("FontName", QStringLiteral("Arial")),
        Field<double>("FontSize", 16.0),    Field<bool>("FontBold", false),
        Field<bool>("FontItalic", false),   Field<double>("Margin", margin),
    };
}

void AddFieldAlignment(dao::Database& database, const char* table) {
    db::AddField(database, table, "Alignment", dao::FieldType::Long);
}

}  // namespace CaptionFormat
