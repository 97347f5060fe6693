#pragma once
// The Copy Albums tool window: copies one album with its pages, elements and picture references
// from a source album database (the main one at first, or any file the user picks) into a
// destination (a picked file, the source itself, or a new dated export database in ExportDB),
// and compacts the main database. It holds its own references to the databases it uses; made
// by the button bar each time it opens, it drops them and deletes itself when it closes.

#include "src/utilities/UtilToolWindow.h"
#include "src/utilities/modTYUtilitiesShell.h"

class frmImportExport : public UtilToolWindow {
public:
    frmImportExport();

    void Form_Load();
    void pbuFindSourceMDB_Click();
    void pbuFindDestinationMDB_Click();
    void cmdSourceAsDestination_Click();
    void pbuDoIt_Click();
    void cmdExport_Click();
    void cmdCompact_Click();
    void cboSourceAlbum_Click();
    void pbuExit_Click();
    void pbuExplain_Click();

protected:
    void Form_Unload() override;

private:
    // The controls, named like their members (tests find them by these names).
    QPushButton* pbuExplain;
    QPushButton* cmdCompact;
    QPushButton* pbuExit;
    QLineEdit* txtSourceMDB;
    QPushButton* pbuFindSourceMDB;
    QComboBox* cboSourceAlbum;
    QPushButton* cmdSourceAsDestination;
    QLineEdit* txtDestinationMDB;
    QPushButton* pbuFindDestinationMDB;
    QLineEdit* txtDestinationAlbum;
    QPushButton* cmdExport;
    QPushButton* pbuDoIt;

    // A new dated export database, a copy of the master, opened as the destination: its path, or
    // empty (with a note) when none was made.
    QString NewExportMDB();
    // Copies the chosen album from the source into the destination and notes the result.
    void CopyChosenAlbum();
    // Opens an album database for the window: the open routine's result (-1, 1 or 0); a file
    // that opens but holds no album tables is refused with a message (0).
    int32_t OpenAlbumFile(modTYUtilities::DatabaseRef& db, const QString& path, bool readOnlyAllowed);

    modTYUtilities::DatabaseRef source_;
    modTYUtilities::DatabaseRef destination_;
};
