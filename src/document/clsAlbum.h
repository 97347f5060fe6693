#pragma once
// One album: its row of tblAlbum held in memory (name, times, notes, default page background,
// opening page, print annotation options, deleted mark) and the album's default caption format,
// a fixed format row named after the album. One album at a time is the program-wide current
// album (document::CurrentAlbum), made by the main window when it opens an album; the album
// panel makes others for a while to show and edit their records. The album's pages join this
// class with the page collection.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/common/ProgramError.h"
#include "src/settings/clsCaptionStyleFixed.h"

class clsPage;

class clsAlbum {
public:
    clsAlbum();
    ~clsAlbum();
    clsAlbum(const clsAlbum&) = delete;
    clsAlbum& operator=(const clsAlbum&) = delete;

    // The album's default caption format; empty after LoadLite.
    clsCaptionStyleFixed* DefaultFormat() const { return m_DefaultFormat.get(); }

    // The record alone, for showing and editing it: no default format is checked or made.
    void LoadLite(int32_t albumID);
    // The full load: the record, then the default format (made from the program-wide default
    // when the album has none), then the pages. The main window makes the album current before
    // it calls Load, so that a caption without a format of its own takes this album's default.
    void Load(int32_t albumID);

    bool PageOfPage() const { return m_PageOfPage; }
    bool AnnoteWithDate() const { return m_AnnoteWithDate; }
    bool AnnoteWithAlbumTitle() const { return m_AnnoteWithAlbumTitle; }
    bool PrinterDetails() const { return m_PrinterDetails; }
    void LetPageOfPage(bool value);
    void LetAnnoteWithDate(bool value);
    void LetAnnoteWithAlbumTitle(bool value);
    void LetPrinterDetails(bool value);

    int16_t DefBgRed() const { return m_DefBgRed; }
    void LetDefBgRed(int16_t value);
    int16_t DefBgGreen() const { return m_DefBgGreen; }
    void LetDefBgGreen(int16_t value);
    int16_t DefBgBlue() const { return m_DefBgBlue; }
    void LetDefBgBlue(int16_t value);
    int32_t DefPageNumber() const { return m_DefPageNumber; }
    void LetDefPageNumber(int32_t value);

    int32_t ID() const { return m_ID; }
    const QString& Name() const { return m_Name; }
    void LetName(const QString& value);
    const QDateTime& WhenCreated() const { return m_WhenCreated; }
    void LetWhenCreated(const QDateTime& value);
    const QDateTime& WhenModified() const { return m_WhenModified; }
    void LetWhenModified(const QDateTime& value);
    const QString& Notes() const { return m_Notes; }
    void LetNotes(const QString& value);

    // The name of the album's default format row: "Album", the ID in at least six digits and
    // "DefaultFormat".
    QString FormatName() const;

    bool IsDeleted() const { return m_IsDeleted; }
    void LetIsDeleted(bool value);

    // Whether the page objects exist (False after LoadLite).
    bool PagesLoaded() const { return m_PagesLoaded; }

    // ---- Album pages (clsAlbumPages.cpp): the page at position i has the ordinal i ----
    int32_t PageCount() const { return m_PageCount; }
    // The page at that ordinal (it stays the album's); outside 1 to PageCount is fatal.
    clsPage* PageByOrdinal(int32_t ordinal) const;
    // Appends a new page, then moves it to the ordinal (1 to PageCount + 1).
    void AddPageAtOrdinal(int32_t ordinal);
    // Deletes the page with its elements and closes the gap.
    void DeletePageAtOrdinal(int32_t ordinal);
    // Moves one page; the pages between shift by one.
    void RenumberPage(int32_t fromOrdinal, int32_t toOrdinal);

private:
    // ---- Album pages ----
    void CountPages();
    void LoadPages();
    void AddPage();
    void UnLoadPages();
    std::vector<std::unique_ptr<clsPage>> m_Pages;  // slot 0 unused
    void LoadWithoutPages(int32_t albumID);
    void GoToMe();
    void CheckFormatRow();

    int32_t m_ID = 0;
    QString m_Name;
    QDateTime m_WhenCreated;
    QDateTime m_WhenModified;
    QString m_Notes;
    bool m_AnnoteWithDate = false;
    bool m_AnnoteWithAlbumTitle = false;
    bool m_DefBgTransparent = false;
    int16_t m_DefBgRed = 0;
    int16_t m_DefBgGreen = 0;
    int16_t m_DefBgBlue = 0;
    int32_t m_DefPageNumber = 0;
    bool m_PageOfPage = false;
    bool m_PrinterDetails = false;
    int32_t m_PageCount = 0;
    bool m_PagesLoaded = false;
    std::unique_ptr<clsCaptionStyleFixed> m_DefaultFormat;
    bool m_IsDeleted = false;
};

namespace document {
// The program-wide current album; empty until the main window opens one.
inline std::unique_ptr<clsAlbum> CurrentAlbum;
// The current album; error 91 while none is open.
inline clsAlbum& CurrentAlbumOrRaise() {
    if (!CurrentAlbum) RaiseObjectNotSet();
    return *CurrentAlbum;
}
}  // namespace document
