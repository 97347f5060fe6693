/*
 * Imports a bundled album into the main database in two user steps. Find opens the picked bundle
 * database into m_bundle and fills the album list from it. The import button then checks the
 * bundle's picture files, lets the user stop, copies the selected album and makes the copy the
 * current album. m_bundle links the two steps: Import refuses to start while it is not open, and
 * finishing an import or leaving the window lets it go. Find, import and Exit do nothing while
 * Busy() holds.
 */
#include "src/utilities/frmCDIn.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "src/core/Traced.h"
#include "src/utilities/UtilBundlePaths.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/UtilToolForm.h"
#include "src/utilities/frmExplain.h"
#include "src/utilities/modTYUtilitiesBundle.h"
#include "src/utilities/modTYUtilitiesLists.h"

using namespace modTYUtilities;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString kTitle = QStringLiteral("TYUtilities");

const frmCDCommon::Layout kLayout{
    "frmCDIn",
    "Tessaly CD Importer",
    10740,
    5910,
    {120, 60, 1395, 360},
    {9720, 60, 870, 360},
    {2520, 540, 8055, 495},
    {2520, 1140, 6975, 360},
    {1080, 1620, 975, 495},
    {2340, 1620, 8235, 420},
    {2520, 2220, 8055, 495},
    {2520, 2820, 8055, 495},
    {120, 3420, 10455, 2415},
    "Press here to Import the Album from CD Bundle and to Hook up the Photos",
    "UnBundle from CD",
    {600, 720, 120, 360},
    {540, 1140, 2220, 2820},
    true,
};

}  // namespace

frmCDIn::frmCDIn() : frmCDCommon(kLayout) {
    pbuFindSourceMDB = new QPushButton(QStringLiteral("Find"), this);
    pbuFindSourceMDB->setObjectName(QStringLiteral("pbuFindSourceMDB"));
    pbuFindSourceMDB->setToolTip(QStringLiteral("Find a Source MDB file here"));
    pbuFindSourceMDB->setAutoDefault(false);
    pbuFindSourceMDB->setFont(pbuExit->font());
    // Same left edge and width as the {9720, 60, 870, 360} entry of kLayout, so the two line up.
    // At 15 twips to the pixel, 9720 comes to 648 pixels and 870 to 58.
    pbuFindSourceMDB->setGeometry(TwipsToPixelsX(9720), TwipsToPixelsY(1140), TwipsToPixelsX(870),
                                  TwipsToPixelsY(360));
    // The user cannot change the selection: Import takes whichever entry is current after
    // LoadCboBoxWithAlbums has filled the list.
    cboSourceAlbum->setEnabled(false);
    connect(pbuExplain, &QPushButton::clicked, this, [this] { pbuExplain_Click(); });
    connect(pbuExit, &QPushButton::clicked, this, [this] { pbuExit_Click(); });
    connect(cmdBundle, &QPushButton::clicked, this, [this] { cmdBundle_Click(); });
    connect(pbuFindSourceMDB, &QPushButton::clicked, this, [this] { pbuFindSourceMDB_Click(); });
}

void frmCDIn::Form_Load() {
    Traced(QStringLiteral("frmCDIn.Form_Load"), [&] {
        UtilToolForm::TakeIcon(*this);
        SetBackColour(QColor(230, 208, 253),
                      {txtOut, txtDestinationMDB, txtDestinationAlbum, txtSourceMDB, cboSourceAlbum});
        txtSourceMDB->clear();
        txtDestinationMDB->clear();
        cboSourceAlbum->clear();
        txtDestinationAlbum->clear();
        lblPump->hide();
        GoodNote(QString());
        PlaceOverButtonBar(*this);
    });
}

void frmCDIn::pbuExit_Click() {
    if (Busy()) return;
    close();
}

void frmCDIn::Form_Unload() { ReleaseBundle(); }

void frmCDIn::pbuExplain_Click() { LoadExplain().ExplainImportBundle(*this); }

void frmCDIn::ReleaseBundle() {
    // Another holder of the same file keeps it open; this window only lets go.
    m_bundle.reset();
}

void frmCDIn::FilesLine(int32_t total, int32_t found) {
    PlainNoteA(QStringLiteral("Files=") + QString::number(total) + QStringLiteral("       Good Files=") +
               QString::number(found));
}

void frmCDIn::pbuFindSourceMDB_Click() {
    if (Busy()) return;
    Traced(QStringLiteral("frmCDIn.pbuFindSourceMDB_Click"), [&] {
        GoodNote(QString());
        // The old bundle is let go before the file dialog opens, so choosing nothing leaves no
        // bundle open, and a later import stops at its first check instead of using the previous
        // file.
        if (DBIsOpen(m_bundle)) ReleaseBundle();
        m_bundle.reset();
        DatabaseRef& main = UtilDatabases::MainDatabase();
        txtDestinationMDB->setText(DBIsOpen(main) ? main->Path() : QString());
        txtDestinationAlbum->clear();
        cboSourceAlbum->clear();
        txtSourceMDB->setText(PickFile(QStringLiteral("Access Database file (.mdb) |TYPA_CD_*.mdb")));
        const QString chosen = txtSourceMDB->text().trimmed();
        if (chosen.isEmpty()) return;
        // Zero means the file did not open. The reference and the path are cleared together, so
        // the window never names a source that m_bundle does not hold.
        if (TYDBOpenReopen(m_bundle, chosen, true) == 0) {
            m_bundle.reset();
            txtSourceMDB->clear();
            return;
        }
        LoadCboBoxWithAlbums(*m_bundle, *cboSourceAlbum, DBIsOpen(main) ? GetLastAlbumID(*main) : -1);
    });
}

void frmCDIn::cmdBundle_Click() {
    if (Busy()) return;
    Traced(QStringLiteral("frmCDIn.cmdBundle_Click"), [&] {
        StartRun({pbuExit, pbuFindSourceMDB});
        GoodNote(QString());
        try {
            BumpIt();
            Import();
        } catch (const ui::ProcessEnded&) {
            // Must stay ahead of the catch-all: when the process is ending, the exception passes
            // on without EndRun touching the controls. Other failures restore the buttons first
            // and then travel on.
            throw;
        } catch (...) {
            EndRun({pbuExit, pbuFindSourceMDB});
            throw;
        }
        EndRun({pbuExit, pbuFindSourceMDB});
    });
}

void frmCDIn::Import() {
    if (!DBIsOpen(m_bundle)) {
        BadNote(QStringLiteral("You do not have a Source mdb, look for a file like TYPA_CD*.mdb"));
        return;
    }
    DatabaseRef& main = UtilDatabases::MainDatabase();
    if (!DBIsOpen(main)) {
        BadNote(QStringLiteral("You do not have a destination mdb"));
        return;
    }
    const QString source = txtSourceMDB->text().trimmed();
    // The bundle folder is cut from this path at its last separator, so a bare file name gives
    // nothing to check the pictures against.
    if (BackslashCount(source) == 0) {
        BadNote(QStringLiteral("You do not have a Source mdb path"));
        return;
    }
    const auto bundleFolder = [&] {
        const QString head = PathHead(source, BackslashCount(source));
        // An empty head becomes "/", so CheckCDPaths is given a folder and not an empty string.
        return head.isEmpty() ? QStringLiteral("/") : head;
    };
    int32_t found = 0, total = 0;
    if (CheckCDPaths(*m_bundle, bundleFolder(), found, total))
        GoodNote(QStringLiteral("CD Paths OK"));
    else
        BadNote(QStringLiteral("CD Paths have a problem"));
    FilesLine(total, found);

    // A bundle without pictures needs its own question, since found < total cannot hold when total
    // is 0. With total 12 and found 9, the other branch asks about 3 missing files. Either refusal
    // leaves m_bundle open, so the import can be tried again without a new Find.
    if (total == 0) {
        if (Aborts(QStringLiteral("There are no image files to UnBundle.") + CRLF + CRLF +
                   QStringLiteral("Press OK to Continue") + CRLF + CRLF +
                   QStringLiteral("Press Cancel to Abort")))
            return;
    } else if (found < total && MissingFilesAbort(total - found)) {
        return;
    }
    GoodNote(QStringLiteral("Finshed Validation, Starting to UnBundle"));
    QStringList refused;
    // Second pass, made once the user has agreed to go on: it refreshes both counts and, unlike
    // the first, collects the refused names for the notes below.
    const bool pathsOk = CheckCDPaths(*m_bundle, bundleFolder(), found, total, &refused);
    FilesLine(total, found);
    if (pathsOk) PlainNoteA(QStringLiteral("CD Paths OK"));
    // A name that could lead out of the bundle folder is never pointed at: the copy repairs it.
    for (const QString& name : refused)
        BadNoteA(QStringLiteral("Not a plain file name, it will not be used: ") + name);

    const int index = cboSourceAlbum->currentIndex();
    // No selection gives index -1 and so album 0. The copy is then skipped, newID stays 0, and the
    // run ends with the "Album ID is wrong" note.
    const int32_t albumID = index < 0 ? 0 : cboSourceAlbum->itemData(index).toInt();
    int32_t newID = 0;
    if (albumID > 0) {
        txtDestinationAlbum->setText(TYCopyAlbum(*this, albumID, *m_bundle, *main, newID,
                                                 BundlePictureFolder(source), QStringLiteral("Import "),
                                                 false));
    }
    if (newID < 1) {
        BadNoteA(QStringLiteral("Album ID is wrong"));
    } else if (ChangeLastAlbumID(*main, newID)) {
        GoodNoteA(QStringLiteral("Changed current Album to ") + txtDestinationAlbum->text());
    }
    // Reached after a failed copy as well as a good one, so another import needs a new Find.
    ReleaseBundle();
    PlainNoteA(QStringLiteral("Done"));
}
