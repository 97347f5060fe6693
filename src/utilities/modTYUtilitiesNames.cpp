// Dated output names: "TYPA_", a kind, the day and the first free four-digit serial, so that a
// new export, saved database or CD bundle never overwrites an earlier one.

#include <dirent.h>

#include <QFile>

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

// The first serial for which taken() is false, or the empty text when all 9999 are taken.
QString FirstFree(const QString& folder, const QString& stem, const QString& extension,
                  const std::function<bool(const QString&)>& taken) {
    for (int n = 1; n <= 9999; ++n) {
        const QString name = stem + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) + extension;
        if (!taken(folder + QLatin1Char('/') + name)) return name;
    }
    return QString();
}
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

QString NextDBName(const QString& folder, const QString& kind) {
    return Traced(QStringLiteral("modTYUtilities.NextDBName"), [&] {
        return FirstFree(folder, MakeDBName(kind, Now()), QStringLiteral(".mdb"),
                         [](const QString& path) { return modCommon::FileExists(path); });
    });
}

QString NextDirName(const QString& folder, const QString& kind) {
    return Traced(QStringLiteral("modTYUtilities.NextDirName"), [&] {
        return FirstFree(folder, MakeDBName(kind, Now()), QString(),
                         [](const QString& path) { return FolderHasFiles(path); });
    });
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
