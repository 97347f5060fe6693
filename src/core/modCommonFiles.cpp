// The common file routines, rounding, the deleted album's name and the help file.

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <limits>

#include "platform/common/ProgramError.h"
#include "platform/common/WholeCharacters.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/MessageService.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/core/modUtilities.h"

namespace modCommon {

QString SafeDir(const QString& path) { return modUtilities::SafeDir(path, modUtilities::vbNormal); }

// Runs as a traced procedure, so an error that leaves the search goes to the error reporter and
// does not reach the caller.
bool FileExists(const QString& path) {
    return Traced(QStringLiteral("modCommon.FileExists"), [&] { return !SafeDir(path).isEmpty(); });
}

int32_t RoundToLong(double value) {
    // Follows the current floating-point rounding mode, which by default sends halves to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(value);
    // The range is tested after rounding: 2147483647.4 passes as 2147483647, while 2147483647.5
    // rounds up to 2147483648 and throws. The condition is written as a negation because every
    // comparison with NaN is false, so NaN throws too. The cast below depends on this check, since
    // converting an out-of-range double is undefined.
    if (!(r >= double(std::numeric_limits<int32_t>::min()) &&
          r <= double(std::numeric_limits<int32_t>::max())))
        throw ProgramError(ErrNo::Overflow, QStringLiteral("Overflow"));
    return int32_t(r);
}

QString DeletedNameStamp(const QString& name) { return DeletedNameStamp(name, QDateTime::currentDateTime()); }

QString DeletedNameStamp(const QString& name, const QDateTime& when) {
    const QLocale locale;
    const QDate d = when.date();
    const QTime t = when.time();
    // The month name follows the default locale, unlike the error log's stamp, and the day is not
    // padded: with English names, 5 March 2005 at 9:07:03 gives "Mar 5/05 09:07:03".
    const QString stamp = locale.monthName(d.month(), QLocale::ShortFormat) + QLatin1Char(' ') +
                          QString::number(d.day()) + QLatin1Char('/') + TwoDigits(int16_t(d.year() % 100)) +
                          QLatin1Char(' ') + TwoDigits(int16_t(t.hour())) + QLatin1Char(':') +
                          TwoDigits(int16_t(t.minute())) + QLatin1Char(':') + TwoDigits(int16_t(t.second()));
    // The name comes last, so the cut to the size limit takes from its end and leaves the stamp
    // whole.
    QString text = QStringLiteral("Deleted ") + stamp + QStringLiteral(": ") + name;
    constexpr int kNameSize = 128;
    // Never part of a character: a pair cut in two would not store as text.
    return common::LeftWhole(text, kNameSize);
}

namespace {
// Held inside a function so that the text is built on first use, whatever the order in which
// static objects are set up.
QString& HelpFilePath() {
    static QString path;
    return path;
}
}  // namespace

void SetHelpFile() { HelpFilePath() = ui::HelpFile(); }

// While no path has been stored, each call asks the ui layer afresh and stores nothing.
QString HelpFile() { return HelpFilePath().isEmpty() ? ui::HelpFile() : HelpFilePath(); }

void ShowHelpContents() {
    const QString path = HelpFile();
    if (FileExists(path))
        ui::ShowHelpContents();
    else
        HelpFileNotFound(path);
}

void HelpFileNotFound(const QString& path) {
    ui::MsgBox(QStringLiteral("Help File '") + path + QStringLiteral("' not found."),
               ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Explanation"));
}

}  // namespace modCommon
