#pragma once
// The members of the common routines that belong to the start-up: the probe of a database file
// and the two program display names that the database-in-use explanation names.

#include <QString>
#include <cstdint>
#include <optional>

namespace modCommon {

// The outcome of probing one database file. State: -1 missing, unopenable or any other error;
// 0 opens and has no page elements (empty); 1 opens and has page elements. ErrNumber: the
// engine's error when State is -1 (3024 missing, 3045 held by another process, 3051 not
// writable, 3343 refused by a full open and the page check: wrong key, not a database or
// damaged; 3026 or 75 when the trial copy could not be made), 0 otherwise; ErrDescription that
// error's description, where it raised one.
struct DatabaseProbe {
    int32_t State = -1;
    int32_t ErrNumber = 0;
    QString ErrDescription;
};

// Judges the file without changing the file itself. A file without a journal beside it is opened
// exclusively and read-only with the database key, its pages checked and tblPageElement looked
// at. A file that has a journal or log beside it, or that cannot be opened read-only as it lies
// (a header that asks for a log, for instance), is judged by the data layer on a trial copy with
// the full read-write open that settles its journals (dao::SettleJournals); a journal that
// belongs to another file is kept aside there, and the file is judged without it. Never raises
// an error.
DatabaseProbe ProbeDatabase(const QString& path);
// The first part of the probe on its own: the judgement of a file without a journal beside it,
// where the read-only open settles it; nothing where the rest of the probe must follow. Safe on
// a worker thread (it touches no program-wide state), so that the start-up can have it made
// while its first window builds up.
std::optional<DatabaseProbe> QuickProbe(const QString& path);
// Has each journal that the data layer keeps aside written to the error log, naming the file it
// lay beside and the name it has now. Both programs call it before they open a database.
void LogForeignJournals();
// The state alone: -1, 0 or 1 as above.
int32_t DatabaseState(const QString& path);

// Ends the start of either program with status 1, after a box naming the folder and why, when the
// program folder holds the main database but it, the album file or a companion of the engine's
// beside that file (a journal or log left by another user's run) cannot be written, or the album
// is a link whose file is gone (ui::AlbumRefusalText): the album there cannot be opened, and no
// other album is opened in its place. Both programs call it before anything of theirs is made in
// the program folder; it writes nothing. A refused start (ui::RefuseStart).
void RefuseReadOnlyAlbum();

// Sets the two display names from the program file's name: a name containing "PhotoAlbum"
// (case-sensitive) makes this program "Ravar Ovido" and the other "Utilities"; any other name
// swaps them.
void SetProgramIdentity();
void SetProgramIdentity(const QString& exeName);
QString ProgramDisplayName();
QString OtherProgramDisplayName();

}  // namespace modCommon
