// The picture passes of the CD bundle tools, and where a bundle's pictures lie.

#include "src/utilities/modTYUtilitiesBundle.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/common/WholeFile.h"
#include "platform/common/WriteFailures.h"
#include "platform/dao/Statement.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/EventPump.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/core/modUtilities.h"
#include "src/utilities/UtilBundlePaths.h"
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
    dao::Statement q(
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

// What stands under a plain file name in the picture folder, without following a link: false
// when nothing can be seen there.
bool Entry(const QString& pictureFolder, const QString& fileName, struct stat& st) {
    if (!IsPlainFileName(fileName)) return false;
    const QString path = modUtilities::PictureFullPath(pictureFolder, fileName.trimmed());
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A name as the most forgiving disk compares it: letter case folded in full (ß as ss) after the
// compatibility decomposition, so that an é of one character and an e with its accent, or a
// ligature and its letters, are one name too. Bundles go onto case-blind disks (a memory card,
// a case-folding folder), where such names would be one file.
QString CaseBlindKey(const QString& name) {
    QString key = name.normalized(QString::NormalizationForm_KD).toCaseFolded();
    key.replace(QChar(0x00DF), QLatin1String("ss"));
    return key.normalized(QString::NormalizationForm_KD);
}

[[noreturn]] void CopyFailed(int error, const QString& from, const QString& to) {
    const QString source = QStringLiteral("Copying ") + from + QStringLiteral(" to ") + to;
    if (common::IsNoRoom(error))
        throw ProgramError(ErrNo::FileDiskFull, common::NoRoomDescription(ErrNo::FileDiskFull, error),
                           source);
    throw ProgramError(75, QStringLiteral("Path/File access error: ") + common::WriteFailureReason(error),
                       source);
}

// Copies the open source into the open copy from its start; 0, or the error that stopped it.
int CopyBytes(int in, int out, off_t size) {
    int error = 0;
    off_t left = size;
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
    return error;
}

// One picture copy: its source and its new file in the bundle folder, both open until the copy
// is made.
struct PictureCopy {
    int32_t RowID = 0;
    QString FileName;  // as the row names it
    QString Source;
    QString Name;  // in the bundle folder
    int In = -1, Out = -1;
    off_t Size = 0;
    int Error = 0;
    bool Done = false;
};

// Opens the source and makes the new file of that name in the folder (never over an existing
// one, never through a link). Returns 0 with both open in the copy, or EEXIST / ENAMETOOLONG when
// that name cannot be had; any other failure throws.
int Reserve(PictureCopy& copy, int folderFd, const QString& folder) {
    const QString to = Join(folder, copy.Name);
    copy.In = ::open(QFile::encodeName(copy.Source).constData(), O_RDONLY | O_CLOEXEC);
    if (copy.In < 0) CopyFailed(errno, copy.Source, to);
    struct stat st {};
    if (::fstat(copy.In, &st) != 0) {
        const int e = errno;
        ::close(std::exchange(copy.In, -1));
        CopyFailed(e, copy.Source, to);
    }
    copy.Size = st.st_size;
    copy.Out = ::openat(folderFd, QFile::encodeName(copy.Name).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (copy.Out < 0) {
        const int e = errno;
        ::close(std::exchange(copy.In, -1));
        if (e == EEXIST || e == ENAMETOOLONG) return e;
        CopyFailed(common::WriteFailureIn(e, folder), copy.Source, to);
    }
    return 0;
}

// The picture copies of one pass, made on worker threads in the order the rows name them. The
// user-interface thread reserves each copy's new file in row order and takes the copies back in
// that order, each once it is whole, to point its row at it; a few copies are under way at a
// time. However the pass ends (an error, the end of the program), the copies whose rows were not
// pointed at them are removed once the workers have stopped.
class CopyPipeline {
public:
    // At most this many copies reserved and not yet taken back.
    static constexpr size_t kAhead = 16;

    CopyPipeline(int folderFd, const QString& folder) : folderFd_(folderFd), folder_(folder) {
        const int threads = std::clamp(QThread::idealThreadCount(), 1, 4);
        for (int t = 0; t < threads; ++t) workers_.emplace_back([this] { Work(); });
    }

    ~CopyPipeline() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            stop_ = true;
            waiting_.clear();
        }
        changed_.notify_all();
        for (std::thread& w : workers_) w.join();
        for (const auto& copy : order_) {
            if (copy->In >= 0) ::close(copy->In);
            if (copy->Out >= 0) ::close(copy->Out);
            ::unlinkat(folderFd_, QFile::encodeName(copy->Name).constData(), 0);
        }
    }

    CopyPipeline(const CopyPipeline&) = delete;
    CopyPipeline& operator=(const CopyPipeline&) = delete;

    size_t Pending() const { return order_.size(); }

    // Hands a reserved copy to the workers.
    void Add(PictureCopy copy) {
        auto owned = std::make_unique<PictureCopy>(std::move(copy));
        {
            std::lock_guard<std::mutex> guard(lock_);
            waiting_.push_back(owned.get());
            order_.push_back(std::move(owned));
        }
        changed_.notify_all();
    }

    // The oldest copy, once it is whole; a copy that failed is removed and its error thrown.
    PictureCopy TakeOldest() {
        std::unique_ptr<PictureCopy> copy;
        {
            std::unique_lock<std::mutex> guard(lock_);
            changed_.wait(guard, [&] { return order_.front()->Done; });
            copy = std::move(order_.front());
            order_.pop_front();
        }
        if (copy->Error) {
            ::unlinkat(folderFd_, QFile::encodeName(copy->Name).constData(), 0);
            CopyFailed(copy->Error, copy->Source, Join(folder_, copy->Name));
        }
        return std::move(*copy);
    }

private:
    void Work() {
        for (;;) {
            PictureCopy* copy = nullptr;
            {
                std::unique_lock<std::mutex> guard(lock_);
                changed_.wait(guard, [&] { return stop_ || !waiting_.empty(); });
                if (stop_) return;
                copy = waiting_.front();
                waiting_.pop_front();
            }
            // The copy's files belong to this thread until it is marked done.
            // A copy counts as made only once it is on the disk with every byte of its source.
            int error = CopyBytes(copy->In, copy->Out, copy->Size);
            if (!error) error = common::ProveWritten(copy->Out, copy->Size);
            if (::close(copy->Out) != 0 && !error) error = errno;
            ::close(copy->In);
            // Read while the cut copy still takes its room: a full disk's EPERM is a full disk.
            error = common::WriteFailureIn(error, folder_);
            {
                std::lock_guard<std::mutex> guard(lock_);
                copy->In = copy->Out = -1;
                copy->Error = error;
                copy->Done = true;
            }
            changed_.notify_all();
        }
    }

    const int folderFd_;
    const QString folder_;
    std::mutex lock_;  // guards everything below and each copy's fields once it is added
    std::condition_variable changed_;
    std::deque<std::unique_ptr<PictureCopy>> order_;  // reserved and not taken back, in row order
    std::deque<PictureCopy*> waiting_;                // not yet started, in row order
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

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

bool BundleHoldsPicture(const QString& pictureFolder, const QString& fileName) {
    struct stat st {};
    return Entry(pictureFolder, fileName, st) && S_ISREG(st.st_mode);
}

bool BundleMayName(const QString& pictureFolder, const QString& fileName) {
    if (!IsPlainFileName(fileName)) return false;
    struct stat st {};
    return !Entry(pictureFolder, fileName, st) || S_ISREG(st.st_mode);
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
        const int folderFd =
            ::open(QFile::encodeName(bundleFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0) throw ProgramError(76, QStringLiteral("Path not found"), bundleFolder);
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
            taken.insert(CaseBlindKey(name));
        for (const QString& name : reserved) taken.insert(CaseBlindKey(name));

        bool result = true;
        {
            dao::Transaction transaction(database);
            dao::Statement point(
                database,
                "UPDATE \"tblSourceImage\" SET \"Path\" = ' ', \"FileName\" = ?2 WHERE \"ID\" = ?1");
            CopyPipeline copies(folderFd, bundleFolder);
            // The row names the copy only once the copy is whole.
            const auto pointRow = [&] {
                const PictureCopy made = copies.TakeOldest();
                const QString copy = Join(bundleFolder, made.Name);
                if (!BundleHoldsPicture(bundleFolder, made.Name)) {
                    QFile::remove(copy);
                    window.BadNoteA(made.FileName + QStringLiteral("  <<Missed File>> ") + copy);
                    result = false;
                    return;
                }
                point.Bind(1, int64_t(made.RowID)).Bind(2, made.Name).Run();
                KB += FileSizeKB(copy);
                ++found;
            };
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

                PictureCopy copy;
                copy.RowID = row.ID;
                copy.FileName = row.FileName;
                copy.Source = source;
                QString tried;
                bool reserved = false;
                for (int k = 0; k <= 9999 && !reserved; ++k) {
                    tried = k == 0 ? row.FileName
                                   : QStringLiteral("%1-").arg(k, 4, 10, QLatin1Char('0')) + row.FileName;
                    if (!taken.insert(CaseBlindKey(tried)).second) continue;
                    copy.Name = tried;
                    reserved = Reserve(copy, folderFd, bundleFolder) == 0;
                }
                if (!reserved) {
                    window.BadNote(row.FileName + QStringLiteral("  <<Missed File>> ") + tried);
                    result = false;
                    continue;
                }
                copies.Add(std::move(copy));
                if (copies.Pending() >= CopyPipeline::kAhead) pointRow();
            }
            while (copies.Pending() > 0) pointRow();
            transaction.Commit();
        }
        return result;
    });
}

bool CheckCDPaths(dao::Database& database, const QString& bundleFolder, int32_t& found, int32_t& total,
                  QStringList* refused) {
    return Traced(QStringLiteral("modTYUtilities.CheckCDPaths"), [&] {
        found = total = 0;
        for (const PictureRow& row : PictureRows(database)) {
            ++total;
            if (!IsPlainFileName(row.FileName)) {
                if (refused) refused->append(row.FileName);
                continue;
            }
            if (row.Path.isEmpty() && BundleHoldsPicture(bundleFolder, row.FileName)) ++found;
        }
        LetEventsRun();
        return total == found && total > 0;
    });
}

}  // namespace modTYUtilities
