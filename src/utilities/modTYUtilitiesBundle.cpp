// The picture passes of the CD bundle tools, and where a bundle's pictures lie.

#include "src/utilities/modTYUtilitiesBundle.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <set>
#include <vector>

#include "platform/ui/ProgramFolder.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/core/modUtilities.h"
#include "src/utilities/UtilBundlePaths.h"
#include "src/utilities/UtilSql.h"
#include "src/utilities/modTYUtilitiesLists.h"
#include "src/utilities/modTYUtilitiesShell.h"

namespace modTYUtilities {

namespace {

struct PictureRow {
    int32_t ID = 0;
    QString Path;      // trimmed
    QString FileName;  // trimmed
};

// The picture rows in the order the passes visit them: by folder, then file name.
std::vector<PictureRow> PictureRows(dao::Database& database) {
    std::vector<PictureRow> rows;
    UtilSql::Query q(
        database,
        "SELECT \"ID\", \"Path\", \"FileName\" FROM \"tblSourceImage\" WHERE \"FileName\" IS NOT "
        "NULL ORDER BY \"Path\", \"FileName\", \"ID\"");
    while (q.Next()) rows.push_back({int32_t(q.Int(0)), q.Text(1).trimmed(), q.Text(2).trimmed()});
    return rows;
}

// The folder joined with a plain name ("/" alone is the root's own separator).
QString Join(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// True when the file exists and its real folder is the folder given (already canonical).
bool LiesIn(const QString& file, const QString& canonicalFolder) {
    if (!FileExistsNotBlank(file)) return false;
    const QFileInfo info(file);
    return !canonicalFolder.isEmpty() && info.canonicalPath() == canonicalFolder && !info.isSymLink();
}

[[noreturn]] void CopyFailed(int error, const QString& from, const QString& to) {
    if (error == ENOSPC || error == EDQUOT)
        throw ProgramError(61, QStringLiteral("Disk full"), QStringLiteral("Copying ") + from + " to " + to);
    throw ProgramError(75,
                       QStringLiteral("Path/File access error: ") + QString::fromLocal8Bit(strerror(error)),
                       QStringLiteral("Copying ") + from + QStringLiteral(" to ") + to);
}

// Copies the file into a new file of that name in the folder (never over an existing one, never
// through a link). Returns 0, or EEXIST / ENAMETOOLONG when that name cannot be had; any other
// failure throws, with the half-written copy removed.
int CopyInto(const QString& from, int folderFd, const QString& folder, const QString& name) {
    const QByteArray to = QFile::encodeName(name);
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) CopyFailed(errno, from, Join(folder, name));
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        const int e = errno;
        ::close(in);
        CopyFailed(e, from, Join(folder, name));
    }
    const int out =
        ::openat(folderFd, to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        if (e == EEXIST || e == ENAMETOOLONG) return e;
        CopyFailed(e, from, Join(folder, name));
    }
    int error = 0;
    off_t left = st.st_size;
    // The kernel copies without passing the bytes through this process where it can.
    bool kernel = true;
    while (left > 0 && !error) {
        if (kernel) {
            const ssize_t n =
                ::copy_file_range(in, nullptr, out, nullptr, size_t(std::min<off_t>(left, 1 << 30)), 0);
            if (n > 0) {
                left -= n;
                continue;
            }
            if (n == 0) break;  // the file shrank meanwhile
            if (errno == EINTR) continue;
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                errno == EPERM) {
                kernel = false;
                continue;
            }
            error = errno;
        } else {
            static thread_local std::vector<char> buffer(1 << 20);
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n < 0) {
                if (errno != EINTR) error = errno;
                continue;
            }
            if (n == 0) break;
            for (ssize_t done = 0; done < n && !error;) {
                const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
                if (w < 0) {
                    if (errno != EINTR) error = errno;
                } else {
                    done += w;
                }
            }
            left -= n;
        }
    }
    if (::close(out) != 0 && !error) error = errno;
    ::close(in);
    if (error) {
        ::unlinkat(folderFd, to.constData(), 0);
        CopyFailed(error, from, Join(folder, name));
    }
    return 0;
}

}  // namespace

bool IsPlainFileName(const QString& fileName) {
    const QString name = fileName.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')) return false;
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control) return false;
    }
    return true;
}

QString BundlePictureFolder(const QString& bundleDatabasePath) {
    const QString path = bundleDatabasePath.trimmed();
    if (path.isEmpty()) return QString();
    QString folder = QDir::cleanPath(QDir(ui::ProgramFolder()).absoluteFilePath(path));
    folder = folder.left(folder.lastIndexOf(QLatin1Char('/')));
    if (folder.isEmpty()) return QStringLiteral("/");
    const QString program = ui::ProgramFolder() + QLatin1Char('/');
    if (folder.startsWith(program) && folder.size() > program.size()) return folder.mid(program.size());
    return folder;
}

bool CheckDBPaths(ToolWindow& window, dao::Database& database, int32_t& KB, int32_t& found, int32_t& total) {
    return Traced(QStringLiteral("modTYUtilities.CheckDBPaths"), [&] {
        KB = found = total = 0;
        for (const PictureRow& row : PictureRows(database)) {
            window.BumpIt();
            if (!IsPlainFileName(row.FileName)) {
                window.PlainNoteA(QStringLiteral("Not a plain file name: ") + row.Path + QLatin1Char('/') +
                                  row.FileName);
            } else {
                const QString full = modUtilities::PictureFullPath(row.Path, row.FileName);
                if (FileExistsNotBlank(full)) {
                    KB += FileSizeKB(full);
                    ++found;
                } else {
                    window.PlainNoteA(QStringLiteral("Missing File: ") +
                                      (full.isEmpty() ? row.Path + QLatin1Char('/') + row.FileName : full));
                }
            }
            ++total;
        }
        return true;
    });
}

bool AdjustDBPaths(ToolWindow& window, dao::Database& database, const QString& bundleFolder, int32_t& KB,
                   int32_t& found, int32_t& total, const QStringList& reserved) {
    return Traced(QStringLiteral("modTYUtilities.AdjustDBPaths"), [&] {
        KB = found = total = 0;
        const std::vector<PictureRow> rows = PictureRows(database);
        const QString canonical = QFileInfo(bundleFolder).canonicalFilePath();
        const int folderFd =
            ::open(QFile::encodeName(bundleFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0 || canonical.isEmpty()) {
            if (folderFd >= 0) ::close(folderFd);
            throw ProgramError(76, QStringLiteral("Path not found"), bundleFolder);
        }
        struct FolderFd {
            int Fd;
            ~FolderFd() { ::close(Fd); }
        } closeFolder{folderFd};

        // The names the folder holds, without regard to case: a bundle may go onto a case-blind
        // disk, where A.jpg and a.jpg are one file.
        std::set<QString> taken;
        for (const QString& name :
             QDir(bundleFolder)
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            taken.insert(name.toCaseFolded());
        for (const QString& name : reserved) taken.insert(name.toCaseFolded());

        bool result = true;
        UtilSql::Transaction(database, [&] {
            UtilSql::Query point(
                database,
                "UPDATE \"tblSourceImage\" SET \"Path\" = ' ', \"FileName\" = ?2 WHERE \"ID\" = ?1");
            for (const PictureRow& row : rows) {
                window.BumpIt();
                ++total;
                if (!IsPlainFileName(row.FileName)) {
                    window.BadNoteA(row.FileName + QStringLiteral("  <<Missed File>> not a plain file name"));
                    result = false;
                    continue;
                }
                const QString source = modUtilities::PictureFullPath(row.Path, row.FileName);
                if (!FileExistsNotBlank(source)) continue;

                QString chosen;
                QString tried;
                for (int k = 0; k <= 9999 && chosen.isEmpty(); ++k) {
                    tried = k == 0 ? row.FileName
                                   : QStringLiteral("%1-").arg(k, 4, 10, QLatin1Char('0')) + row.FileName;
                    if (taken.count(tried.toCaseFolded())) continue;
                    taken.insert(tried.toCaseFolded());
                    const int refused = CopyInto(source, folderFd, bundleFolder, tried);
                    if (refused == 0) chosen = tried;
                }
                if (chosen.isEmpty()) {
                    window.BadNote(row.FileName + QStringLiteral("  <<Missed File>> ") + tried);
                    result = false;
                    continue;
                }
                const QString copy = Join(bundleFolder, chosen);
                if (!LiesIn(copy, canonical)) {
                    QFile::remove(copy);
                    window.BadNoteA(row.FileName + QStringLiteral("  <<Missed File>> ") + copy);
                    result = false;
                    continue;
                }
                // The row names the copy only once the copy is whole.
                point.Bind(1, int64_t(row.ID)).Bind(2, chosen).Run();
                KB += FileSizeKB(copy);
                ++found;
            }
        });
        return result;
    });
}

bool CheckCDPaths(dao::Database& database, const QString& bundleFolder, int32_t& found, int32_t& total,
                  QStringList* refused) {
    return Traced(QStringLiteral("modTYUtilities.CheckCDPaths"), [&] {
        found = total = 0;
        const QString canonical = QFileInfo(bundleFolder).canonicalFilePath();
        for (const PictureRow& row : PictureRows(database)) {
            ++total;
            if (!IsPlainFileName(row.FileName)) {
                if (refused) refused->append(row.FileName);
                continue;
            }
            if (row.Path.isEmpty() && LiesIn(Join(bundleFolder, row.FileName), canonical)) ++found;
        }
        QCoreApplication::processEvents();
        return total == found && total > 0;
    });
}

}  // namespace modTYUtilities
