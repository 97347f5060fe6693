/*
 * Binds a value in the form in which its field's type is stored. BindAs settles Null first, then
 * picks the conversion by field type; whole numbers, and Booleans given as text, go through
 * AsInteger. A value that does not convert ends in Conversion, which throws error 3421 before
 * anything is bound.
 */
#include "src/utilities/UtilSql.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace UtilSql {
namespace {
const QString kSource = QStringLiteral("TYUtilities.Engine");
}

namespace {
[[noreturn]] void Conversion() {
    throw ProgramError(3421, QStringLiteral("Data type conversion error."), kSource);
}
// Other types are read as a number and rounded to a whole one; in the default rounding mode a half
// goes to the even neighbour, so "2.5" gives 2 and "3.5" gives 4.
int64_t AsInteger(const dao::Value& v) {
    switch (v.typeId()) {
        case QMetaType::Bool:
            return v.toBool() ? -1 : 0;
        case QMetaType::Int:
            // Numbers as most values and every stored default arrive: read as they are held.
            return *static_cast<const int*>(v.constData());
        case QMetaType::LongLong:
            return *static_cast<const qlonglong*>(v.constData());
        default:
            break;
    }
    bool ok = false;
    // Empty or blank text leaves ok false, so it is refused as a conversion error and not taken as
    // 0.
    const double d = v.toString().trimmed().isEmpty() ? 0 : v.toDouble(&ok);
    if (!ok || !std::isfinite(d)) Conversion();
    return int64_t(std::nearbyint(d));
}
}  // namespace

void BindAs(dao::Statement& q, int index, const dao::Value& value, const dao::FieldDef& field) {
    const dao::FieldType type = field.Type;
    if (!value.isValid() || value.isNull()) {
        q.BindNull(index);
        return;
    }
    using T = dao::FieldType;
    switch (type) {
        case T::Boolean: {
            bool b = false;
            // Text other than True or False must be a number: "-1" and "2" are stored as -1, "0"
            // as 0, and "yes" is refused.
            if (value.typeId() == QMetaType::QString) {
                const QString t = value.toString().trimmed();
                if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                    b = true;
                else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                    b = false;
                else
                    b = AsInteger(value) != 0;
            } else {
                b = value.toBool();
            }
            q.Bind(index, int64_t(b ? -1 : 0));
            return;
        }
        case T::Byte:
        case T::Integer:
        case T::Long:
            q.Bind(index, AsInteger(value));
            return;
        case T::Currency:
        case T::Single:
        case T::Double: {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (!ok) Conversion();
            q.BindDouble(index, d);
            return;
        }
        case T::Date: {
            const QDateTime d = value.toDateTime();
            if (!d.isValid()) Conversion();
            q.Bind(index, d.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            return;
        }
        case T::Text:
        case T::Memo: {
            const QString text = value.toString();
            // A Size of 0 sets no limit. The length counts UTF-16 units, so a character outside
            // the basic plane takes two.
            if (field.Size > 0 && text.size() > field.Size)
                throw ProgramError(3163,
                                   QStringLiteral("The field is too small to accept the amount of data you "
                                                  "attempted to add."),
                                   kSource);
            q.Bind(index, text);
            return;
        }
    }
    Conversion();
}

}  // namespace UtilSql
