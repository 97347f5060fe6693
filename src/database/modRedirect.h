#pragma once
// The two command-line redirects of the album program: a database file named on the command
// line replaces the main database for the run, and the switch "PageRedirect" asks once on which
// page the first album opens.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "src/core/Seat.h"

namespace modError {

// The database named on the command line: the first argument that is an absolute path ending in
// ".mdb" (any case; the path keeps its case), not a network path (two leading slashes). When that file
// exists, its path is shown in a message box titled "MDB Redirect" and returned; otherwise the empty text,
// without a message. Traced as "modError.RedirectMDB".
QString RedirectMDB();

// What the page question reads and writes of the current album. The album object supplies it;
// writing the opening page goes to the database at once.
class RedirectAlbum {
public:
    virtual ~RedirectAlbum() = default;
    virtual int32_t PageCount() = 0;
    virtual int32_t DefPageNumber() = 0;
    virtual void LetDefPageNumber(int32_t page) = 0;
};

// The services the page question uses, installed by the program's entry. CurrentAlbum gives the
// current album, or nullptr when none is set (the default). InputBox asks with a prompt, a title
// and a default answer and gives the answer, the empty text when cancelled (the default: the
// program's own input dialog).
class RedirectSources {
public:
    virtual ~RedirectSources() = default;
    virtual RedirectAlbum* CurrentAlbum() { return nullptr; }
    virtual QString InputBox(const QString& prompt, const QString& title, const QString& defaultAnswer);
};
core::Seat<RedirectSources>& RedirectSeat();

// Counts its calls; at the first call only, when the command line holds "PageRedirect"
// (case-sensitive) and the current album has more than one page, asks for the opening page and
// stores a valid answer as the album's opening page. Traced as "modError.RedirectPage".
void RedirectPage();
// The number of calls of RedirectPage so far.
int32_t RedirectPageCount();
// Puts the call count back to 0 (tests).
void ResetRedirectPageCount();

// The answer of the page question as a page: its absolute value rounded to the nearest whole
// number, halves to the even neighbour; 0 when the text does not read as a number.
int32_t RedirectPageAnswer(const QString& answer, bool& isNumber);

// The program's arguments after the program name, as the system passed them. Setting them also
// sets the command-line text (the arguments joined by blanks) that the error report prints.
QStringList CommandLineArguments();
void SetCommandLineArguments(const QStringList& arguments);

}  // namespace modError
