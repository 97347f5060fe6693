#pragma once
// The Create CD Bundle window: makes a bundle of one album of the main database, a new dated
// folder under CDBundle holding a database with that album alone and a copy of every picture
// file the album uses, after a validation pass that counts the pictures and lets the user stop.
//
// A bundle is never half made under its final name: the bundle database is built under a
// working name and renamed to "<folder name>.mdb" only once every picture is copied and every
// row written, so the importer never takes an unfinished bundle. A run that breaks off removes
// its folder, and the next run removes unfinished folders that a killed run left.

#include <QString>

#include "src/utilities/frmCDCommon.h"
#include "src/utilities/modTYUtilitiesShell.h"

class frmCD : public frmCDCommon {
public:
    frmCD();

    void Form_Load();
    void cboSourceAlbum_Click();
    void cmdBundle_Click();
    void pbuExit_Click();
    void pbuExplain_Click();

    // The working name of a bundle database being built, for the bundle database's path.
    static QString WorkingName(const QString& bundleDatabasePath);

protected:
    void AbandonRun() override;

private:
    void Bundle();
    // Removes the folder of the bundle being made, with what it holds.
    void RemovePartialBundle();
    void RemoveUnfinishedBundles(const QString& cdFolder);
    // "Files=" total, "       Good Files=" found, then the tail and the size.
    void FilesLine(int32_t total, int32_t found, const QString& tail, int64_t kb);
    // "<drive>: has this much space available in KB <room>": the room of the disk named.
    void FreeSpaceLine(const QString& drive, int64_t freeKB);

    modTYUtilities::DatabaseRef m_db;
    QString m_partialFolder;
};

// Makes the Create CD Bundle and Read from CD windows known to the button bar.
void RegisterCDTools();
