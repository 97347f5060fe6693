// Dated output names: "TYPA_", a kind, the day and the first free four-digit serial, so that a
// new export, saved database or CD bundle never overwrites an earlier one.

#include <dirent.h>

#include <QFile>

#include "platform/common/WholeFile.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/utilities/modTYUtilities.h"

namespace modTYUtilities {

namespace {
QString DatedTail(const QDateTime& date) {
    const QDate d = date.date();
    const auto month = int16_t(d.month());
    return modCommon::FourDigits(int16_t(d.year())) + QLatin1Char('_') + modCommon::TwoDigits(month) +
           QLatin1Char('_') + modCommon::MonthAbbrev(month) + QLatin1Char('_') +
           modCommon::TwoDigits(int16_t(d.day())) + QLatin1Char('_');
}

// The dated names of a kind in the folder, serials 0001 to 9999, read against the clock once.
common::FreeNames DatedNames(const QString& folder, const QString& kind, const QString& extension,
                             common::FreeNames::Taken taken) {
    const QString stem = folder + QLatin1Char('/') + MakeDBName(kind, Now());
    return common::FreeNames(
        [stem, extension](int n) {
            return stem + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) + extension;
        },
        1, 9999, std::move(taken));
}

QString NameIn(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }
}  // namespace

core::Seat<common::Clock>& ClockSeat() { return core::SeatOf<common::Clock, common::SystemClock>(); }

QDateTime Now() { return ClockSeat()->Now(); }

QString MakeDBName(const QString& kind, const QDateTime& date) {
    return Traced(QStringLiteral("modTYUtilities.MakeDBName"),
                  [&] { return QStringLiteral("TYPA_") + kind + QLatin1Char('_') + DatedTail(date); });
}

QString MakeDate(const QString& text, const QDateTime& date) {
    return Traced(QStringLiteral("modTYUtilities.MakeDate"),
                  [&] { return text + QLatin1Char('_') + DatedTail(date); });
}

common::FreeNames DBNames(const QString& folder, const QString& kind) {
    // A journal or log left under a name would be played into a new database of that name.
    return DatedNames(folder, kind, QStringLiteral(".mdb"),
                      [](const QString& path) { return dao::AnyDatabaseFileExists(path); });
}

common::FreeNames DirNames(const QString& folder, const QString& kind) {
    return DatedNames(folder, kind, QString(), common::NameTaken);
}

QString NextDBName(const QString& folder, const QString& kind) {
    return Traced(QStringLiteral("modTYUtilities.NextDBName"),
                  [&] { return NameIn(DBNames(folder, kind).Next()); });
}

QString NextDirName(const QString& folder, const QString& kind) {
    return Traced(QStringLiteral("modTYUtilities.NextDirName"),
                  [&] { return NameIn(DirNames(folder, kind).Next()); });
}

bool FolderHasFiles(const QString& path) {
    if (path.isEmpty()) return false;
    DIR* dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir) return false;
    const bool any = ::readdir(dir) != nullptr;
    ::closedir(dir);
    return any;
}

}  // namespace modTYUtilities
