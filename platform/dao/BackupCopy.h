#pragma once
// The copy of a database file that the end of a run makes as its backup.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace dao {

class Database;
namespace detail {
class HeldTemporary;
}

// How much CopyDatabase checks besides the export.
//   Full: the source's quick check first, then the row counts of source, copy and reopened copy
//         and the quick check of the copy (what CopyDatabase(src, dst, key) does);
//   Export: for a source that this process has just closed after its own run on it (the backup of
//         the main file at the end of a run): the export alone, one read of the rows of src, which
//         refuses a damaged page as it reads it (3343), and the copy is checked only for opening
//         with the key before its rename. A backup is checked in full when it is ever used.
// Otherwise as CopyDatabase(src, dst, key) in Dao.h: temporary name, key salt of its own, no
// file left at dst on failure, 3204 for an existing dst, 3026 for a full disk.
enum class CopyCheck { Full, Export };
void CopyDatabase(const QString& src, const QString& dst, const QByteArray& key, CopyCheck check);

// A copy of the database at src made as CopyDatabase makes it, beside dst under the one writer's
// mark, and held there by this process: whole, checked and on the disk when the constructor
// returns (it throws as CopyDatabase does), but under no name that a reader or a recovery looks
// for. Name() gives it a name; a copy that was never named goes when the object goes. A caller
// can so make the new file whole before it moves any older one.
class HeldCopy {
public:
    HeldCopy(const QString& src, const QString& dst, const QByteArray& key, CopyCheck check);
    // A copy of a database this process has open, read through its connection, which stays open.
    HeldCopy(Database& src, const QString& dst, const QByteArray& key, CopyCheck check);
    ~HeldCopy();
    HeldCopy(const HeldCopy&) = delete;
    HeldCopy& operator=(const HeldCopy&) = delete;

    // Where the copy lies until it is named (empty once it is).
    QString Path() const;
    // Gives the copy the name `to` in the same folder: replace, over a file of that name in one
    // step; otherwise only while the name is free (3204 when it is taken). Stray companions of
    // `to` are removed first. 3026 for a full disk, 3051 for any other failure, naming `to`.
    void Name(const QString& to, bool replace);
    // Gives the copy the free name `to`, or where that is taken, the next that `next` gives, as
    // long as names keep coming (common::TakeNextFreeName); fails as Name. The
    // name taken.
    QString NameFree(const QString& to, const std::function<QString()>& next);

private:
    std::unique_ptr<detail::HeldTemporary> file_;
};

}  // namespace dao
