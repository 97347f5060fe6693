// The path and text routines: the file search with wildcards, the picture paths relative to the
// program folder, and the line split of a text.

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

#include "platform/ui/ProgramFolder.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/core/modUtilities.h"

namespace {

// Search asks this of the folder part and of the last part separately, since wildcards count only
// in the last part.
bool HasWildcard(const QString& s) { return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?')); }

// "*" any run of characters, "?" one character, everything else itself (case-sensitive).
QRegularExpression WildcardPattern(const QString& pattern) {
    // Built character by character so that a name's own special signs match literally: "a+b*.jpg"
    // becomes "a\+b.*\.jpg".
    QString re;
    for (const QChar ch : pattern) {
        if (ch == QLatin1Char('*'))
            re += QStringLiteral(".*");
        else if (ch == QLatin1Char('?'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(ch));
    }
    // Anchored, so the whole name has to match: "*.jpg" takes "a.jpg" but not "a.jpg.bak". The
    // option lets "*" and "?" also match a line break, which a Linux file name may contain.
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::DotMatchesEverythingOption);
}

// Whether an entry is one the search asks for: normal files always, folders, hidden entries
// (names beginning with ".") and special files (devices, pipes, sockets) only when asked.
bool Wanted(const QFileInfo& fi, int32_t attributes) {
    if (!fi.exists()) return false;
    // Tested before the kind of entry, so a hidden folder needs both bits: vbDirectory (16) alone
    // refuses ".old", 18 accepts it.
    if (fi.fileName().startsWith(QLatin1Char('.')) && !(attributes & modUtilities::vbHidden)) return false;
    if (fi.isDir()) return (attributes & modUtilities::vbDirectory) != 0;
    if (fi.isFile()) return true;
    return (attributes & modUtilities::vbSystem) != 0;
}

// A path without wildcards is looked up directly; otherwise the folder is listed and the first
// wanted match is returned.
QString Search(const QString& path, int32_t attributes) {
    try {
        if (path.isEmpty()) return {};
        QString p = path;
        while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
        // The root has no last part to search for, so it answers with its own path.
        if (p == QLatin1String("/")) return (attributes & modUtilities::vbDirectory) ? p : QString();
        // Without a slash this is -1, which makes the folder "." and the last part the whole path.
        // "/a/b*.jpg" gives 2, so folder "/a" and last part "b*.jpg".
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
        // Lists every kind of entry and leaves the choice to Wanted; the sort by name settles
        // which match comes first.
        const QStringList entries =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : entries)
            if (re.match(name).hasMatch() && Wanted(QFileInfo(dir.filePath(name)), attributes)) return name;
    } catch (...) {
    }
    // An exception ends here too, so callers can't tell a failed search from one without a match.
    return {};
}

// Spaces only, as the stored folders are trimmed.
QString TrimBlanks(const QString& s) {
    // Text of blanks only ends with b equal to e and gives the empty string; this is how the
    // single blank stored for the program folder disappears.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' ')) ++b;
    while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

// True when a relative path, read name by name, never climbs above where it starts.
bool StaysInside(const QString& relative) {
    // Counts the folders entered so far: "a/../b" goes 1, 0, 1 and passes, while "a/../../b"
    // reaches -1 and fails at once.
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

namespace modUtilities {

QString SafeDir(const QString& path, int32_t attributes) { return Search(path, attributes); }

bool DirectoryExists(const QString& path) {
    return Traced(QStringLiteral("modUtilities.DirectoryExists"), [&] {
        if (SafeDir(path, vbDirectory).isEmpty()) return false;
        // SafeDir also returns normal files, so the kind still has to be checked.
        return QFileInfo(path).isDir();
    });
}

QString SplitUpFullPath(const QString& fullPath, QString& folder) {
    return Traced(QStringLiteral("modUtilities.SplitUpFullPath"), [&] {
        // Set first, so the cases that don't split keep the whole path. The two arguments must be
        // different variables, because folder is shortened before the name is read from fullPath.
        folder = fullPath;
        // For "/a/b.jpg" p is 3: the folder is "/a" and the name "b.jpg". "/b.jpg" gives 1 and
        // "a/" gives 2, its full length, so neither is split.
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
    // The program folder is expected without a closing slash, since the character right after it
    // is tested below.
    if (n == 0 || !path.startsWith(programFolder)) return;
    // With "/opt/album", the path "/opt/album/pics" becomes "pics", while "/opt/album2" stays
    // because "2" follows the prefix instead of a slash.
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
    // The file name is part of the checked text, so a ".." in it counts as well.
    if (!StaysInside(relative)) return {};
    return programFolder + QLatin1Char('/') + relative;
}

QString PictureDetails(const QString& folder, const QString& fileName) {
    QString details = folder + QLatin1Char('/') + fileName;
    if (!modCommon::FileExists(PictureFullPath(folder, fileName))) details += QStringLiteral("\t**MISSING");
    return details;
}

int32_t SplitLines(const QString& text, std::vector<QString>& lines) {
    // Drops what the caller's vector held and puts the unused entry 0 in place, so that line
    // numbers start at 1.
    lines.assign(1, QString());
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A line feed without a carriage return before it is ordinary text and stays in its line.
        if (ch == QLatin1Char('\r')) {
            lines.push_back(current);
            current.clear();
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        } else {
            current += ch;
        }
    }
    // The rest after the last carriage return always counts as a line: empty text gives one empty
    // line, and "a\r\nb\r" gives "a", "b" and an empty third.
    lines.push_back(current);
    return int32_t(lines.size() - 1);
}

bool IsNonZero(double value) { return std::fabs(value) > 0.0001; }

}  // namespace modUtilities
