#pragma once
// The names of tests/support/leftover-names planted in a folder: a user's hidden files and another
// program's temporary files that have the shape of a leftover, names near the programs' mark, a
// folder and a link that bear it, and the programs' own leftovers. After a clean-up, Faults says
// which names went that should have stayed and which stayed that should have gone. The marked files
// a live writer holds are held by the planter, through open file descriptions of its own, as a
// writer in another process holds its file: a clean-up anywhere, in this process too, cannot lock
// them.
// Needs TY_SOURCE_DIR (every test program has it).

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <vector>

namespace testsupport {

struct LeftoverName {
    QString Name;
    QString Kind;      // file, open (held open for writing), held (locked by a live writer), folder or link
    QStringList Goes;  // what removes it: start, own, write:<name>
};

// The table, as the file lists it.
inline std::vector<LeftoverName> LeftoverNames() {
    std::vector<LeftoverName> names;
    QFile file(QStringLiteral(TY_SOURCE_DIR "/tests/support/leftover-names"));
    if (!file.open(QIODevice::ReadOnly)) return names;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3) continue;
        QStringList goes = QString::fromUtf8(fields[2]).split(QLatin1Char(','), Qt::SkipEmptyParts);
        goes.removeAll(QStringLiteral("-"));
        names.push_back({QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]), goes});
    }
    return names;
}

// The names in a folder that bear the programs' mark, with the companions the database engine
// makes beside such a name ("...~TYwrite-a1B2c3-journal"): what a write or a copy left behind.
inline QStringList MarkedNamesIn(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .filter(QStringLiteral(".~TYwrite-"));
}

// The names whose next write removes a leftover of the table (the `write:` fates).
inline QStringList LeftoverNamesWritten() {
    QStringList written;
    for (const LeftoverName& n : LeftoverNames())
        for (const QString& g : n.Goes)
            if (g.startsWith(QStringLiteral("write:")) && !written.contains(g.mid(6))) written << g.mid(6);
    return written;
}

// The table planted in a folder (made when missing) for the life of the object; the files held
// open for writing stay open, and the locked ones locked, until then.
class PlantedLeftoverNames {
public:
    explicit PlantedLeftoverNames(const QString& folder) : folder_(folder), names_(LeftoverNames()) {
        QDir().mkpath(folder_);
        for (const LeftoverName& n : names_) {
            const QByteArray path = QFile::encodeName(Path(n.Name));
            if (n.Kind == QLatin1String("folder")) {
                ::mkdir(path.constData(), 0755);
            } else if (n.Kind == QLatin1String("link")) {
                if (::symlink(".notes.txt", path.constData()) != 0) problems_ << n.Name;
            } else {
                const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd < 0 || ::write(fd, "x", 1) != 1) problems_ << n.Name;
                const bool locked = n.Kind == QLatin1String("held");
                if (fd >= 0 && locked && ::flock(fd, LOCK_EX | LOCK_NB) != 0) problems_ << n.Name;
                if (fd >= 0 && (locked || n.Kind == QLatin1String("open")))
                    held_.push_back(fd);
                else if (fd >= 0)
                    ::close(fd);
            }
        }
        if (names_.empty()) problems_ << QStringLiteral("tests/support/leftover-names could not be read");
    }
    ~PlantedLeftoverNames() {
        for (const int fd : held_) ::close(fd);
    }
    PlantedLeftoverNames(const PlantedLeftoverNames&) = delete;
    PlantedLeftoverNames& operator=(const PlantedLeftoverNames&) = delete;

    // The names that could not be planted (empty when all were).
    QStringList Problems() const { return problems_; }

    // The names whose fate differs from the table's after clean-ups that remove a name when one
    // of its fates is among `by` ("start", "own", "write:TYPage 3.pdf", ...): "gone: <name>" for a
    // name removed that should stay, "left: <name>" for one that should have gone. A kept name
    // must be what it was planted as.
    QStringList Faults(const QStringList& by) const {
        QStringList faults;
        for (const LeftoverName& n : names_) {
            bool goes = false;
            for (const QString& g : n.Goes) goes = goes || by.contains(g);
            struct stat st {};
            const bool there = ::lstat(QFile::encodeName(Path(n.Name)).constData(), &st) == 0;
            if (goes && there) faults << QStringLiteral("left: ") + n.Name;
            if (!goes && !there) faults << QStringLiteral("gone: ") + n.Name;
            if (!goes && there) {
                const bool asPlanted = n.Kind == QLatin1String("folder") ? S_ISDIR(st.st_mode)
                                       : n.Kind == QLatin1String("link")
                                           ? S_ISLNK(st.st_mode)
                                           : S_ISREG(st.st_mode) && st.st_size == 1;
                if (!asPlanted) faults << QStringLiteral("changed: ") + n.Name;
            }
        }
        return faults;
    }

private:
    QString Path(const QString& name) const { return folder_ + QLatin1Char('/') + name; }

    QString folder_;
    std::vector<LeftoverName> names_;
    std::vector<int> held_;
    QStringList problems_;
};

}  // namespace testsupport
