/*
 * Keeps one album row in memory, with its default caption format and its pages. Loading moves the
 * tblAlbum cursor to the row and reads each field with a fallback value, after which Load also
 * fetches the format and the pages, while LoadLite only counts the pages. The Let methods change a
 * member and its database field together, moving the cursor to this album through GoToMe. The
 * album's default format is a row of another table, tied to it only by a name made from the album
 * ID.
 */
#include "src/document/clsAlbum.h"

#include "src/db/tblAlbum.h"
#include "src/db/tblCaptionStyleFixed.h"
#include "src/document/clsPage.h"
#include "src/settings/CopyCaptionFormat.h"
#include "src/settings/WriteThrough.h"
#include "src/settings/clsUniqueInfo.h"

using namespace tblAlbum;
using settings_detail::LetWriteThrough;
using settings_detail::LoadOrRepair;

namespace {
// The moment of loading, to the second as the database keeps it.
QDateTime Now() {
    QDateTime now = QDateTime::currentDateTime();
    // Rebuilding the time without milliseconds turns 14:05:09.730 into 14:05:09.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}
}  // namespace

clsAlbum::clsAlbum() {
    Traced(QStringLiteral("clsAlbum.Class_Initialize"), [&] { m_PageCount = 0; });
}

// Releases the pages without a trace: the current album can outlive the call stack at exit.
clsAlbum::~clsAlbum() { m_Pages.clear(); }

// The tblAlbum getters and putters take no album ID and act on the current row, so this must run
// before them whenever another album may have been visited.
void clsAlbum::GoToMe() {
    Traced(QStringLiteral("clsAlbum.GoToMe"), [&] { tblAlbumGoToID(m_ID); });
}

void clsAlbum::LoadWithoutPages(int32_t albumID) {
    Traced(QStringLiteral("clsAlbum.LoadWithoutPages"), [&] {
        // The ID must be set first, because GoToMe seeks by it.
        m_ID = albumID;
        GoToMe();
        m_Name = LoadOrRepair<QString>(tblAlbumGetName, tblAlbumPutName,
                                       QStringLiteral("Album %1 Name Missing").arg(albumID));
        // Now() is evaluated here whether or not the field holds a value, and again for the next
        // field, so two fallbacks can differ by a second.
        m_WhenCreated = LoadOrRepair<QDateTime>(tblAlbumGetWhenCreated, tblAlbumPutWhenCreated, Now());
        m_WhenModified = LoadOrRepair<QDateTime>(tblAlbumGetWhenModified, tblAlbumPutWhenModified, Now());
        // The fallback text uses m_Name, so the name has to be loaded before the notes.
        m_Notes =
            LoadOrRepair<QString>(tblAlbumGetNotes, tblAlbumPutNotes, QStringLiteral("Notes for ") + m_Name);
        m_DefBgTransparent =
            LoadOrRepair<bool>(tblAlbumGetDefBgTransparent, tblAlbumPutDefBgTransparent, true);
        m_DefBgRed = LoadOrRepair<int16_t>(tblAlbumGetDefBgRed, tblAlbumPutDefBgRed, 255);
        m_DefBgGreen = LoadOrRepair<int16_t>(tblAlbumGetDefBgGreen, tblAlbumPutDefBgGreen, 255);
        m_DefBgBlue = LoadOrRepair<int16_t>(tblAlbumGetDefBgBlue, tblAlbumPutDefBgBlue, 255);
        // An album without a default background colour gets a white one, once.
        if (m_DefBgTransparent) {
            // A missing flag falls back to true above and so leads here too. Stored colours of 10,
            // 20, 30 are then replaced by 255, 255, 255; writing the flag as false keeps later
            // loads from doing it again.
            m_DefBgTransparent = false;
            tblAlbumPutDefBgTransparent(false);
            LetDefBgRed(255);
            LetDefBgGreen(255);
            LetDefBgBlue(255);
        }
        m_DefPageNumber = LoadOrRepair<int32_t>(tblAlbumGetDefPageNumber, tblAlbumPutDefPageNumber, 1);
        m_PageOfPage = LoadOrRepair<bool>(tblAlbumGetPageOfPage, tblAlbumPutPageOfPage, false);
        m_PrinterDetails = LoadOrRepair<bool>(tblAlbumGetPrinterDetails, tblAlbumPutPrinterDetails, false);
        m_AnnoteWithAlbumTitle =
            LoadOrRepair<bool>(tblAlbumGetWithAlbumTitle, tblAlbumPutWithAlbumTitle, false);
        m_AnnoteWithDate = LoadOrRepair<bool>(tblAlbumGetWithDate, tblAlbumPutWithDate, false);
        m_IsDeleted = LoadOrRepair<bool>(tblAlbumGetIsDeleted, tblAlbumPutIsDeleted, false);
    });
}

void clsAlbum::Load(int32_t albumID) {
    Traced(QStringLiteral("clsAlbum.Load"), [&] {
        LoadWithoutPages(albumID);
        CheckFormatRow();
        LoadPages();
    });
}

// Skips CheckFormatRow, so this path neither loads nor creates the album's default format.
void clsAlbum::LoadLite(int32_t albumID) {
    Traced(QStringLiteral("clsAlbum.LoadLite"), [&] {
        LoadWithoutPages(albumID);
        CountPages();
        m_PagesLoaded = false;
    });
}

// Pads the ID with zeros to six digits: album 42 gives "Album000042DefaultFormat", and a longer ID
// is not cut. The name is the lookup key of existing rows, so a change to its form would make
// CheckFormatRow miss them and create new ones.
QString clsAlbum::FormatName() const {
    return QStringLiteral("Album") + QStringLiteral("%1").arg(m_ID, 6, 10, QLatin1Char('0')) +
           QStringLiteral("DefaultFormat");
}

void clsAlbum::CheckFormatRow() {
    Traced(QStringLiteral("clsAlbum.CheckFormatRow"), [&] {
        const QString name = FormatName();
        if (tblCaptionStyleFixed::tblCaptionStyleFixedFindByName(name)) {
            bool isNull = false;
            // The successful find has left the cursor on the format row, so its ID can be read
            // directly.
            const int32_t id = tblCaptionStyleFixed::tblCaptionStyleFixedGetID(isNull);
            m_DefaultFormat = std::make_unique<clsCaptionStyleFixed>();
            m_DefaultFormat->Load(id);
            return;
        }
        const int32_t id = tblCaptionStyleFixed::tblCaptionStyleFixedCreate(name);
        m_DefaultFormat = std::make_unique<clsCaptionStyleFixed>();
        m_DefaultFormat->Load(id);
        // A new album starts with the program-wide default format; the two rows go their own
        // ways afterwards.
        if (!Settings::UniqueInfo || !Settings::UniqueInfo->DefaultFormat()) RaiseObjectNotSet();
        modUtilities::CopyCaptionFormat(*m_DefaultFormat, *Settings::UniqueInfo->DefaultFormat());
    });
}

// Generates one setter per line. Property gives both the method name and the trace text, so
// DefBgRed becomes LetDefBgRed, traced as "clsAlbum.Let DefBgRed". GoToMe is handed over as a
// lambda for LetWriteThrough to position the cursor.
#define TY_ALBUM_LET(Property, Type, Member, Put)                                              \
    void clsAlbum::Let##Property(Type value) {                                                 \
        LetWriteThrough(                                                                       \
            QStringLiteral("clsAlbum.Let " #Property), Member, value, [&] { GoToMe(); }, Put); \
    }
// The property and its column can differ in name: AnnoteWithDate is stored through
// tblAlbumPutWithDate. Each member must be paired with the putter that LoadWithoutPages uses for
// it, or a change would land in another column.
TY_ALBUM_LET(PageOfPage, bool, m_PageOfPage, tblAlbumPutPageOfPage)
TY_ALBUM_LET(AnnoteWithDate, bool, m_AnnoteWithDate, tblAlbumPutWithDate)
TY_ALBUM_LET(AnnoteWithAlbumTitle, bool, m_AnnoteWithAlbumTitle, tblAlbumPutWithAlbumTitle)
TY_ALBUM_LET(PrinterDetails, bool, m_PrinterDetails, tblAlbumPutPrinterDetails)
TY_ALBUM_LET(DefBgRed, int16_t, m_DefBgRed, tblAlbumPutDefBgRed)
TY_ALBUM_LET(DefBgGreen, int16_t, m_DefBgGreen, tblAlbumPutDefBgGreen)
TY_ALBUM_LET(DefBgBlue, int16_t, m_DefBgBlue, tblAlbumPutDefBgBlue)
TY_ALBUM_LET(DefPageNumber, int32_t, m_DefPageNumber, tblAlbumPutDefPageNumber)
TY_ALBUM_LET(Name, const QString&, m_Name, tblAlbumPutName)
TY_ALBUM_LET(WhenCreated, const QDateTime&, m_WhenCreated, tblAlbumPutWhenCreated)
TY_ALBUM_LET(WhenModified, const QDateTime&, m_WhenModified, tblAlbumPutWhenModified)
TY_ALBUM_LET(Notes, const QString&, m_Notes, tblAlbumPutNotes)
TY_ALBUM_LET(IsDeleted, bool, m_IsDeleted, tblAlbumPutIsDeleted)
#undef TY_ALBUM_LET
