/*
 * Derives caption margins in twips from one shared unit source, whose missing unit makes the
 * margin functions raise, fall back or do nothing, and lists a new row's format as name and value
 * pairs.
 */
#include "src/db/CaptionFormat.h"

namespace CaptionFormat {

namespace {
// No unit object.
class NoUnit final : public UnitTwipsSource {
public:
    std::optional<double> TwipsPerThis() const override { return std::nullopt; }
};

template <class T>
std::pair<QString, dao::Value> Column(const char* name, db::Param<T> value) {
    return {QString::fromLatin1(name), db::ToValue<T>(value)};
}
}  // namespace

core::Seat<UnitTwipsSource>& UnitTwipsSeat() { return core::SeatOf<UnitTwipsSource, NoUnit>(); }

double StyleDefaultMargin() {
    const std::optional<double> twips = UnitTwipsPerThis();
    if (!twips) RaiseObjectNotSet();
    return 0.1 * *twips;
}

double FixedDefaultMargin() {
    const std::optional<double> twips = UnitTwipsPerThis();
    return twips ? 0.1 * *twips : 200.0;
}

std::optional<double> MarginRepair(double margin) {
    // Written as a negated range so that NaN stands too, like 0, negatives and 1.0 upwards; 0.1
    // with 1440 twips per unit becomes 144.
    if (!(margin > 0.0 && margin < 1.0)) return std::nullopt;
    const std::optional<double> twips = UnitTwipsPerThis();
    if (!twips) return std::nullopt;
    return 0.1 * *twips;
}

std::vector<std::pair<QString, dao::Value>> DefaultFormat(double margin) {
    // The given margin goes in unchanged, as the last pair.
    const Record format = NewRow(margin);
    return {
#define TY_CF_DEFAULT(Context, Field, Type) Column<Type>(#Field, format.Field),
        CAPTION_FORMAT_LOOK(TY_CF_DEFAULT, _)
#undef TY_CF_DEFAULT
    };
}

void AddFieldAlignment(dao::Database& database, const char* table) {
    db::AddField(database, table, "Alignment", dao::FieldType::Long);
}

}  // namespace CaptionFormat
