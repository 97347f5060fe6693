// Conversions between the program's field values and the values SQLite stores, by the field's
// logical type. Booleans are stored -1 and 0, dates as local "yyyy-MM-dd HH:mm:ss" text, numbers
// and texts as themselves. Every value assigned to a field is converted to the field's type first,
// so that a stored value never keeps the type it was given in (the text "False" in a Boolean).

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <limits>

#include "platform/dao/DaoInternal.h"

namespace dao::detail {
namespace {

// What a program value is, before it is converted to a field's type.
struct Input {
    // K names the one member below that carries the value; the others keep their defaults. So the
    // converters look at K first and read no other member until they know it.
    enum Kind { Null, Bool, Int, Real, Text, Date } K = Null;
    bool B = false;
    int64_t I = 0;
    double D = 0;
    QString S;
    QDateTime T;
};

// Marked as not returning, so a converter's switch can end in a call to it without a return value
// after it.
[[noreturn]] void Conversion(const char* source) {
    Throw(Err::ConversionError, QStringLiteral("Data type conversion error."), source);
}
[[noreturn]] void Overflow(const char* source) { Throw(ErrNo::Overflow, QStringLiteral("Overflow"), source); }

// An invalid or null value keeps the kind Null and raises no error. Refusing or passing on a Null
// is left to the code that uses the result.
Input Classify(const Value& v, const char* source) {
    Input in;
    if (!v.isValid() || v.isNull()) return in;
    switch (v.typeId()) {
        case QMetaType::Bool:
            in.K = Input::Bool;
            in.B = v.toBool();
            break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::SChar:
        case QMetaType::Char:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::UInt:
            in.K = Input::Int;
            in.I = v.toLongLong();
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong u = v.toULongLong();
            // The check comes before the cast to a signed number, which would turn
            // 9223372036854775808 into a negative one.
            if (u > qulonglong(std::numeric_limits<int64_t>::max())) Overflow(source);
            in.K = Input::Int;
            in.I = int64_t(u);
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            in.K = Input::Real;
            in.D = v.toDouble();
            break;
        case QMetaType::QString:
        case QMetaType::QChar:
        case QMetaType::QByteArray:
            in.K = Input::Text;
            in.S = v.toString();
            break;
        case QMetaType::QDateTime:
            in.K = Input::Date;
            in.T = v.toDateTime();
            break;
        // A date without a time counts as midnight, local time. An invalid date stays invalid here
        // and is refused later by ToDate.
        case QMetaType::QDate:
            in.K = Input::Date;
            in.T = QDateTime(v.toDate(), QTime(0, 0));
            break;
        default:
            Conversion(source);
    }
    return in;
}

// The result is never Bool or Date: SQLite hands a Boolean back as an integer and a date as text,
// so ToBool and ToDate must accept those kinds too. An empty variant stays Null.
Input FromStoredValue(const Stored& v) {
    Input in;
    if (const auto* i = std::get_if<int64_t>(&v)) {
        in.K = Input::Int;
        in.I = *i;
    } else if (const auto* d = std::get_if<double>(&v)) {
        in.K = Input::Real;
        in.D = *d;
    } else if (const auto* t = std::get_if<QByteArray>(&v)) {
        in.K = Input::Text;
        in.S = QString::fromUtf8(*t);
    }
    return in;
}

// A number written as text, read with the C locale.
bool ParseNumber(const QString& text, double* out) {
    // Spaces around the number are dropped, and a text of spaces alone is no number. "1.5" is
    // read, "1,5" is refused whatever the system's language.
    const QByteArray t = text.trimmed().toLatin1();
    if (t.isEmpty()) return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    // The texts "inf" and "nan" parse without an error, so they are turned away here. On failure
    // the caller's variable is left as it was.
    if (!ok || !std::isfinite(d)) return false;
    *out = d;
    return true;
}

// The zero of serial dates: 30 December 1899, midnight.
QDateTime SerialZero() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

// The bound of three million days, about 8200 years either side of the zero, also keeps the casts
// to whole numbers below in range. NaN and infinity are reported as an overflow too.
QDateTime FromSerial(double days, const char* source) {
    if (!std::isfinite(days) || std::fabs(days) > 3e6) Overflow(source);
    // The fraction is the time of day, also for days before the zero.
    const double whole = std::trunc(days);
    // Example: -1.25 has the whole part -1 and the fraction 0.25, which gives 29 December 1899,
    // 06:00. Without fabs the quarter day would be taken off instead of added.
    const double fraction = std::fabs(days - whole);
    // Rounded rather than cut, as most times of day have no exact binary fraction and would come
    // out a millisecond short. A fraction that rounds up to the full 86400000 carries over into
    // the next day.
    const qint64 ms = qint64(std::nearbyint(fraction * 86400000.0));
    return SerialZero().addDays(qint64(whole)).addMSecs(ms);
}

// The text must match one of the formats whole; a date alone means midnight. A text that fits none
// gives an invalid QDateTime, which the caller must test for.
QDateTime ParseDate(const QString& text) {
    const QString t = text.trimmed();
    for (const char* format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
                               "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(format));
        if (d.isValid()) return d;
    }
    const QDate day = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid()) return QDateTime(day, QTime(0, 0));
    return {};
}

QString DateText(const QDateTime& value) {
    // The stored text names no time zone and ParseDate reads it back as local time, so a value in
    // UTC or with an offset is moved to local time first.
    const QDateTime d = value.timeSpec() == Qt::LocalTime ? value : value.toLocalTime();
    // Milliseconds are written out when there are any. Both forms are among those ParseDate tries,
    // so either reads back.
    return d.time().msec() != 0 ? d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                : d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString NumberText(double d) {
    // The shortest digits that read back as the same double: 0.1 gives "0.1", not a long tail of
    // binary error.
    return QString::fromLatin1(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
}

bool ToBool(const Input& in, const char* source) {
    switch (in.K) {
        case Input::Bool:
            return in.B;
        case Input::Int:
            return in.I != 0;
        case Input::Real:
            // NaN compares unequal to zero and would otherwise count as True.
            if (std::isnan(in.D)) Conversion(source);
            return in.D != 0;
        case Input::Text: {
            const QString t = in.S.trimmed();
            if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0 ||
                t.compare(QLatin1String("On"), Qt::CaseInsensitive) == 0)
                return true;
            if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
                t.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0 ||
                t.compare(QLatin1String("Off"), Qt::CaseInsensitive) == 0)
                return false;
            double d = 0;
            // Any other text must be a number: "-1" and "2" are True, "0" and "0.0" are False, and
            // an empty text is a conversion error.
            if (!ParseNumber(t, &d)) Conversion(source);
            return d != 0;
        }
        default:
            Conversion(source);
    }
}

int64_t ToInteger(const Input& in, int64_t lo, int64_t hi, const char* source) {
    double d = 0;
    switch (in.K) {
        case Input::Bool:
            if (lo > -1) Overflow(source);
            return in.B ? -1 : 0;
        case Input::Int:
            // Whole numbers are compared as they are, without a detour through double, which
            // cannot hold every 64-bit value.
            if (in.I < lo || in.I > hi) Overflow(source);
            return in.I;
        case Input::Real:
            d = in.D;
            break;
        case Input::Text:
            if (!ParseNumber(in.S, &d)) Conversion(source);
            break;
        default:
            Conversion(source);
    }
    if (std::isnan(d)) Conversion(source);
    // The range is tested on the rounded number: for a Byte 254.5 becomes 254 and fits, while
    // 255.5 becomes 256 and overflows.
    d = std::nearbyint(d);  // half to even
    // Must come before the cast, since converting a double outside the target's range is undefined
    // in C++. Infinity fails here as well. The limits from Range have at most 32 bits, so they are
    // exact as doubles.
    if (!(d >= double(lo) && d <= double(hi))) Overflow(source);
    return int64_t(d);
}

double ToReal(const Input& in, const char* source) {
    switch (in.K) {
        case Input::Bool:
            return in.B ? -1.0 : 0.0;
        case Input::Int:
            // Beyond 2^53 the nearest double is taken: 9007199254740993 becomes 9007199254740992.
            return double(in.I);
        case Input::Real:
            if (!std::isfinite(in.D)) Overflow(source);
            return in.D;
        case Input::Text: {
            double d = 0;
            if (!ParseNumber(in.S, &d)) Conversion(source);
            return d;
        }
        default:
            Conversion(source);
    }
}

// Numbers are taken as serial days, so the integer 2 is 1 January 1900. A Boolean is refused,
// though ToReal would give it a number.
QDateTime ToDate(const Input& in, const char* source) {
    switch (in.K) {
        case Input::Date:
            if (!in.T.isValid()) Conversion(source);
            return in.T;
        case Input::Int:
            return FromSerial(double(in.I), source);
        case Input::Real:
            return FromSerial(in.D, source);
        case Input::Text: {
            const QDateTime d = ParseDate(in.S);
            if (!d.isValid()) Conversion(source);
            return d;
        }
        default:
            Conversion(source);
    }
}

QString ToText(const Input& in) {
    switch (in.K) {
        case Input::Bool:
            return in.B ? QStringLiteral("True") : QStringLiteral("False");
        case Input::Int:
            return QString::number(in.I);
        case Input::Real:
            return NumberText(in.D);
        case Input::Date:
            return DateText(in.T);
        // Text is returned untrimmed. A Null would come out here as an empty text, so callers must
        // deal with Null before they call.
        default:
            return in.S;
    }
}

// Both limits are inclusive. Any type other than Byte and Integer gets the 32-bit range, so this
// is meant for whole-number fields.
void Range(FieldType t, int64_t* lo, int64_t* hi) {
    switch (t) {
        case FieldType::Byte:
            *lo = 0;
            *hi = 255;
            break;
        case FieldType::Integer:
            *lo = std::numeric_limits<int16_t>::min();
            *hi = std::numeric_limits<int16_t>::max();
            break;
        default:
            *lo = std::numeric_limits<int32_t>::min();
            *hi = std::numeric_limits<int32_t>::max();
            break;
    }
}

}  // namespace

// Brings a value to the form its field is stored in, or throws with the given source. The flag
// asKey changes one thing: a text longer than the field is let through.
Stored ToStored(const Value& v, const Column& c, const char* source, bool asKey) {
    // A whole number for a whole-number field and a real for a real field, as most values come:
    // the same result as the general conversion below, without classifying the value first.
    const int id = v.typeId();
    if (id == QMetaType::Int || id == QMetaType::LongLong) {
        if (c.Type == FieldType::Long || c.Type == FieldType::Integer || c.Type == FieldType::Byte) {
            int64_t lo = 0, hi = 0;
            Range(c.Type, &lo, &hi);
            // Read in place: the general conversion of a QVariant costs more than the rest.
            const int64_t i = id == QMetaType::Int ? int64_t(*static_cast<const int*>(v.constData()))
                                                   : int64_t(*static_cast<const qlonglong*>(v.constData()));
            if (i < lo || i > hi) Overflow(source);
            return i;
        }
    } else if (id == QMetaType::Double && (c.Type == FieldType::Double || c.Type == FieldType::Currency)) {
        const double d = v.toDouble();
        // Infinity and NaN fall through to the general path, where ToReal raises the overflow.
        if (std::isfinite(d)) return d;
    }
    const Input in = Classify(v, source);
    // Null is stored as Null whatever the field's type. It has to leave here: most converters
    // below would refuse it, and ToText would make it an empty text.
    if (in.K == Input::Null) return std::monostate{};
    switch (c.Type) {
        case FieldType::Boolean:
            // Every true value is brought to -1, whether it came as 5, "Yes" or true, so that
            // stored Booleans compare equal.
            return int64_t(ToBool(in, source) ? -1 : 0);
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long: {
            int64_t lo = 0, hi = 0;
            Range(c.Type, &lo, &hi);
            return ToInteger(in, lo, hi, source);
        }
        case FieldType::Single: {
            const double d = ToReal(in, source);
            // Tested before the narrowing, which is not defined for a number beyond float's range.
            // The way through float then drops the digits a Single cannot hold: 0.1 is stored as
            // 0.10000000149011612.
            if (std::fabs(d) > double(std::numeric_limits<float>::max())) Overflow(source);
            return double(float(d));
        }
        case FieldType::Currency:
        case FieldType::Double:
            return ToReal(in, source);
        case FieldType::Date:
            // A date given as a number is stored as text as well: 1.5 becomes "1899-12-31
            // 12:00:00".
            return DateText(ToDate(in, source)).toUtf8();
        case FieldType::Text: {
            const QString t = ToText(in);
            // FromStored takes a NUL in a stored text as a sign of a damaged file, so one let in
            // here would make the field unreadable.
            if (t.contains(QChar(u'\0'))) Conversion(source);
            const int32_t size = c.Size > 0 ? c.Size : 255;
            // The length is counted in UTF-16 units, not in the UTF-8 bytes that are stored: ten
            // "é" count as 10 and take 20 bytes. A longer text is refused, not cut.
            if (!asKey && t.size() > size)
                Throw(Err::FieldTooSmall,
                      QStringLiteral(
                          "The field is too small to accept the amount of data you attempted to add."),
                      source);
            return t.toUtf8();
        }
        case FieldType::Memo: {
            const QString t = ToText(in);
            if (t.contains(QChar(u'\0'))) Conversion(source);
            return t.toUtf8();
        }
    }
    Conversion(source);
}

Value FromStored(const Stored& v, const Column& c, const char* source) {
    // The layer never stores a NUL in a text: one that reads back is a page the engine gave
    // back zero-filled, and the file is damaged.
    if (const auto* t = std::get_if<QByteArray>(&v); t && t->contains('\0'))
        Throw(ErrNo::NotADatabase,
              QStringLiteral("The database is damaged: the field '%1' holds a text that cannot be read.")
                  .arg(c.Name),
              source);
    // The stored kind need not match the field's: a text "12" in a Long field reads as 12, and a
    // number in a Date field is taken as serial days.
    const Input in = FromStoredValue(v);
    if (in.K == Input::Null) return {};
    switch (c.Type) {
        case FieldType::Boolean:
            // Any number but zero reads as True, so a column that holds 1 instead of -1 works too.
            return Value(ToBool(in, source));
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long: {
            int64_t lo = 0, hi = 0;
            Range(c.Type, &lo, &hi);
            // The cast to int loses nothing, as the widest range used here is 32 bits.
            return Value(int(ToInteger(in, lo, hi, source)));
        }
        case FieldType::Single:
        case FieldType::Currency:
        case FieldType::Double:
            return Value(ToReal(in, source));
        case FieldType::Date:
            return Value(ToDate(in, source));
        case FieldType::Text:
        case FieldType::Memo:
            return Value(ToText(in));
    }
    Conversion(source);
}

// Reads a column of the statement's current row. The shortcuts must give what the other overload
// gives for the same value; whatever they do not cover goes to it through ReadStored.
Value FromStored(sqlite3_stmt* s, int column, const Column& c, const char* source) {
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            // The common case without building a stored value first.
            if (c.Type == FieldType::Long || c.Type == FieldType::Integer || c.Type == FieldType::Byte) {
                const int64_t i = sqlite3_column_int64(s, column);
                int64_t lo = 0, hi = 0;
                Range(c.Type, &lo, &hi);
                if (i < lo || i > hi) Overflow(source);
                return Value(int(i));
            }
            if (c.Type == FieldType::Boolean) return Value(sqlite3_column_int64(s, column) != 0);
            // A whole amount in a column declared CURRENCY arrives here: SQLite's NUMERIC affinity
            // keeps 3.0 as the integer 3, and the general path makes it a real again.
            break;
        case SQLITE_FLOAT:
            if (c.Type == FieldType::Double || c.Type == FieldType::Currency) {
                const double d = sqlite3_column_double(s, column);
                if (std::isfinite(d)) return Value(d);
            }
            break;
        default:
            break;
    }
    return FromStored(ReadStored(s, column), c, source);
}

Value DefaultAsValue(const Column& c) { return FromStored(c.Default, c, "DAO.Field"); }

// TypeFromDeclared must read each of these names back as the same type, so a change here needs its
// match there.
QByteArray DeclaredType(const FieldDef& f) {
    switch (f.Type) {
        case FieldType::Boolean:
            return "BOOLEAN";
        case FieldType::Byte:
            return "TINYINT";
        case FieldType::Integer:
            return "SMALLINT";
        case FieldType::Long:
            return "INTEGER";
        case FieldType::Currency:
            return "CURRENCY";
        case FieldType::Single:
            return "FLOAT";
        case FieldType::Double:
            return "DOUBLE";
        case FieldType::Date:
            // This name gives the column NUMERIC affinity in SQLite, which leaves the date text
            // alone because it does not look like a number.
            return "DATETIME";
        case FieldType::Text:
            // The same fallback of 255 as in ToStored, so the declared length and the one enforced
            // agree.
            return "VARCHAR(" + QByteArray::number(f.Size > 0 ? f.Size : 255) + ")";
        case FieldType::Memo:
            return "LONGTEXT";
    }
    return "LONGTEXT";
}

// The exact names are tested before the affinity rules, and that order matters: TINYINT and
// SMALLINT contain INT and would become Long, and FLOAT would become Double. Upper or lower case
// makes no difference.
FieldType TypeFromDeclared(const QString& declared, int32_t* size) {
    *size = 0;
    QString t = declared.trimmed().toUpper();
    // Splits "VARCHAR(50)" into VARCHAR and 50. A name with two numbers, such as "DECIMAL(10,2)",
    // does not match, keeps its brackets and ends as Memo with size 0.
    static const QRegularExpression sized(QStringLiteral("^([A-Z ]+)\\s*\\(\\s*(\\d+)\\s*\\)$"));
    const QRegularExpressionMatch m = sized.match(t);
    if (m.hasMatch()) {
        t = m.captured(1).trimmed();
        *size = m.captured(2).toInt();
    }
    if (t == QLatin1String("BOOLEAN") || t == QLatin1String("BIT") || t == QLatin1String("YESNO"))
        return FieldType::Boolean;
    if (t == QLatin1String("TINYINT") || t == QLatin1String("BYTE")) return FieldType::Byte;
    if (t == QLatin1String("SMALLINT") || t == QLatin1String("SHORT")) return FieldType::Integer;
    if (t == QLatin1String("CURRENCY") || t == QLatin1String("MONEY")) return FieldType::Currency;
    if (t == QLatin1String("FLOAT") || t == QLatin1String("SINGLE")) return FieldType::Single;
    if (t == QLatin1String("DATETIME") || t == QLatin1String("DATE")) return FieldType::Date;
    // TEXT(30) is a Text field of 30, while TEXT without a length falls through to Memo. VARCHAR
    // without a length keeps size 0, which ToStored treats as 255.
    if (t == QLatin1String("VARCHAR") || t == QLatin1String("CHAR") ||
        (t == QLatin1String("TEXT") && *size > 0))
        return FieldType::Text;
    // The rest by SQLite's own affinity rules.
    if (t.contains(QLatin1String("INT"))) return FieldType::Long;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")))
        return FieldType::Double;
    // Everything left over, an empty declaration included, becomes Memo, the type that takes text
    // of any length.
    return FieldType::Memo;
}

}  // namespace dao::detail
