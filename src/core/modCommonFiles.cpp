// The common file routines, rounding, the deleted album's name and the help file (modCommon), the path and
// text routines (modUtilities), the file dialog's result (modDialog) and the decimal format of
// the sizes the main window shows (modMain).

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "platform/common/ProgramError.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/core/modDialog.h"
#include "src/core/modMain.h"
#include "src/core/modUtilities.h"

namespace {

bool HasWildcard(const QString& s) { return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?')); }

// "*" any run of characters, "?" one character, everything else itself (case-sensitive).
QRegularExpression WildcardPattern(const QString& pattern) {
    QString re;
    for (const QChar ch : pattern) {
        if (ch == QLatin1Char('*'))
            re += QStringLiteral(".*");
        else if (ch == QLatin1Char('?'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(ch));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::DotMatchesEverythingOption);
}

// Whether an entry is one the search asks for: normal files always, folders, hidden entries
// (names beginning with ".") and special files (devices, pipes, sockets) only when asked.
bool Wanted(const QFileInfo& fi, int32_t attributes) {
    if (!fi.exists()) return false;
    if (fi.fileName().startsWith(QLatin1Char('.')) && !(attributes & modUtilities::vbHidden)) return false;
    if (fi.isDir()) return (attributes & modUtilities::vbDirectory) != 0;
    if (fi.isFile()) return true;
    return (attributes & modUtilities::vbSystem) != 0;
}

QString Search(const QString& path, int32_t attributes) {
    try {
        if (path.isEmpty()) return {};
        QString p = path;
        while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
        if (p == QLatin1String("/")) return (attributes & modUtilities::vbDirectory) ? p : QString();
        const int slash = int(p.lastIndexOf(QLatin1Char('/')));
        const QString folder =
            slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : p.left(slash));
        const QString last = p.mid(slash + 1);
        if (HasWildcard(folder)) return {};
        if (!HasWildcard(last)) {
            const QFileInfo fi(p);
            return Wanted(fi, attributes) ? fi.fileName() : QString();
        }
        const QRegularExpression re = WildcardPattern(last);
        const QDir dir(folder);
        const QStringList entries =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : entries)
            if (re.match(name).hasMatch() && Wanted(QFileInfo(dir.filePath(name)), attributes)) return name;
    } catch (...) {
    }
    return {};
}

// Spaces only, as the stored folders are trimmed.
QString TrimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' ')) ++b;
    while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

// True when a relative path, read name by name, never climbs above where it starts.
bool StaysInside(const QString& relative) {
    int depth = 0;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            if (--depth < 0) return false;
        } else if (part != QLatin1String(".")) {
            ++depth;
        }
    }
    return true;
}

}  // namespace

namespace modCommon {

QString SafeDir(const QString& path) { return Search(path, modUtilities::vbNormal); }

bool FileExists(const QString& path) {
    return Traced(QStringLiteral("modCommon.FileExists"), [&] { return !SafeDir(path).isEmpty(); });
}

int32_t RoundToLong(double value) {
    const double r = std::nearbyint(value);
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
    const QString stamp = locale.monthName(d.month(), QLocale::ShortFormat) + QLatin1Char(' ') +
                          QString::number(d.day()) + QLatin1Char('/') + TwoDigits(int16_t(d.year() % 100)) +
                          QLatin1Char(' ') + TwoDigits(int16_t(t.hour())) + QLatin1Char(':') +
                          TwoDigits(int16_t(t.minute())) + QLatin1Char(':') + TwoDigits(int16_t(t.second()));
    QString text = QStringLiteral("Deleted ") + stamp + QStringLiteral(": ") + name;
    constexpr int kNameSize = 128;
    if (text.size() > kNameSize) {
        // Never half a character: a pair cut in two would not store as text.
        text.truncate(text.at(kNameSize - 1).isHighSurrogate() ? kNameSize - 1 : kNameSize);
    }
    return text;
}

namespace {
QString& HelpFilePath() {
    static QString path;
    return path;
}
}  // namespace

void SetHelpFile() { HelpFilePath() = ui::HelpFile(); }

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

namespace modUtilities {

QString SafeDir(const QString& path, int32_t attributes) { return Search(path, attributes); }

bool DirectoryExists(const QString& path) {
    return Traced(QStringLiteral("modUtilities.DirectoryExists"), [&] {
        if (SafeDir(path, vbDirectory).isEmpty()) return false;
        return QFileInfo(path).isDir();
    });
}

QString SplitUpFullPath(const QString& fullPath, QString& folder) {
    return Traced(QStringLiteral("modUtilities.SplitUpFullPath"), [&] {
        folder = fullPath;
        const qsizetype p = fullPath.lastIndexOf(QLatin1Char('/')) + 1;  // 1-based, 0 = none
        if (p > 1 && p < fullPath.size()) {
            folder = fullPath.left(p - 1);
            return fullPath.mid(p);
        }
        return QString();
    });
}

void StripAppPath(QString& path) { StripAppPath(path, ui::ProgramFolder()); }

void StripAppPath(QString& path, const QString& programFolder) {
    // Linux file names differ by case, so the program folder matches only as it is spelled.
    const qsizetype n = programFolder.size();
    if (n == 0 || !path.startsWith(programFolder)) return;
    if (path.size() == n)
        path = QStringLiteral(" ");
    else if (path.at(n) == QLatin1Char('/'))
        path = path.mid(n + 1);
}

QString PictureFullPath(const QString& folder, const QString& fileName) {
    return PictureFullPath(folder, fileName, ui::ProgramFolder());
}

QString PictureFullPath(const QString& folder, const QString& fileName, const QString& programFolder) {
    if (folder.startsWith(QLatin1Char('/')))
        return folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + fileName;
    const QString trimmed = TrimBlanks(folder);
    const QString relative = trimmed.isEmpty() ? fileName : trimmed + QLatin1Char('/') + fileName;
    if (!StaysInside(relative)) return {};
    return programFolder + QLatin1Char('/') + relative;
}

QString PictureDetails(const QString& folder, const QString& fileName) {
    QString details = folder + QLatin1Char('/') + fileName;
    if (!modCommon::FileExists(PictureFullPath(folder, fileName))) details += QStringLiteral("\t**MISSING");
    return details;
}

int32_t SplitLines(const QString& text, std::vector<QString>& lines) {
    lines.assign(1, QString());
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\r')) {
            lines.push_back(current);
            current.clear();
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        } else {
            current += ch;
        }
    }
    lines.push_back(current);
    return int32_t(lines.size() - 1);
}

bool IsNonZero(double value) { return std::fabs(value) > 0.0001; }

}  // namespace modUtilities

namespace modDialog {

int32_t CDlgParseNames(std::vector<QString>& names, const QString& dialogResult) {
    return Traced(QStringLiteral("modDialog.CDlgParseNames"), [&] {
        constexpr int32_t kMaxNames = 50;
        names.assign(1, QString());
        const QChar nul(u'\0');
        qsizetype at = dialogResult.indexOf(nul);
        if (at < 0) {
            names.push_back(dialogResult);
            return int32_t(1);
        }
        QString folder = dialogResult.left(at);
        // A folder that ends in "/" (the root) takes no second one: "//" would read as a network path.
        if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        int32_t count = 0;
        while (count < kMaxNames) {
            const qsizetype next = dialogResult.indexOf(nul, at + 1);
            const QString name =
                next < 0 ? dialogResult.mid(at + 1) : dialogResult.mid(at + 1, next - at - 1);
            // A result that ends in NUL leaves no name after it.
            if (name.isEmpty() && next < 0) break;
            if (!name.isEmpty()) {
                names.push_back(folder + name);
                ++count;
            }
            if (next < 0) break;
            at = next;
        }
        return count;
    });
}

}  // namespace modDialog

namespace modMain {

QString FormatDecimal(double value) {
    QString text = QString::number(value, 'f', 2);
    if (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text == QLatin1String("-0.0")) text = QStringLiteral("0.0");
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String(".")) text.replace(QLatin1Char('.'), point);
    return text;
}

}  // namespace modMain
