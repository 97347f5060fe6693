#pragma once
// The search behind the utilities' Diagnostics window: every local disk is walked for files
// whose names begin with the album program's file stem, and each folder holding one is written
// into the window's results with its files, sizes and dates.
//
// A "fixed disk" is a mounted local file system taken from the mount list (/proc/self/mounts):
// the usual disk types, a tmpfs only when it holds the program folder, and always the file system
// that holds the program folder. A walk stays on its own file system: it never enters another
// mount point and never follows a symbolic link. Tests give their own mount list.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace modFindTY {

// What the search writes into: the window's results text, its note line, and a repaint.
class DiagnosticsOutput {
public:
    virtual ~DiagnosticsOutput() = default;
    virtual QString& Results() = 0;
    // Shows the text in the note line (an empty text hides it).
    virtual void Note(const QString& text) = 0;
    // Brings the window's pixels up to date with the results and the note.
    virtual void Repaint() = 0;
};

// Most characters the line adder keeps in the results.
constexpr qsizetype kResultsLimit = 27000;
// Most files a folder may hold to be listed file by file.
constexpr qsizetype kFolderListLimit = 32;

// The mount list the search reads: /proc/self/mounts unless a test set another file.
QString MountsFile();
void SetMountsFile(const QString& path);

// The mount points to search, in the list's order, each once: see the header comment. Mount
// points that are not folders (a single file mounted over another) are left out.
QStringList FixedDisks(const QString& mountsText, const QString& programFolder);

// Searches every fixed disk; errors go to the error reporter.
void SearchDrives(DiagnosticsOutput& out, const QString& pattern);
// The three heading lines of one disk, then its walk from the mount point.
void SearchOneDrive(DiagnosticsOutput& out, const QString& mountPoint, const QString& pattern);
// One folder and, depth first, its subfolders on the same file system. A folder that cannot be
// read is skipped.
void SearchFolder(DiagnosticsOutput& out, const QString& folder, const QString& pattern);

// Appends a line (after a line break) to the results, keeps at most kResultsLimit characters,
// shows the line as the note and repaints.
void AddDiagnosticLine(DiagnosticsOutput& out, const QString& line);
// Shows the text as the note and repaints.
void ShowDiagnosticNote(DiagnosticsOutput& out, const QString& text);

// True when the name matches the wildcard pattern as a file search does: "*" any run of
// characters, "?" one character, and a closing "*.*" anything at all; letter case counts.
bool NameMatches(const QString& pattern, const QString& name);

// "d-mmm-yy hh:nn:ss": day without a leading zero, month abbreviation, two-digit year, 24 hours.
QString FileDateText(const QDateTime& when);

}  // namespace modFindTY
