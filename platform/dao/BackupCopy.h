#pragma once
// The copy of a database file that the end of a run makes as its backup.

#include <QByteArray>
#include <QString>

namespace dao {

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

}  // namespace dao
