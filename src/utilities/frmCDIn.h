#pragma once
// The CD Importer window: brings the album of a CD bundle into the main database with its
// pictures pointed at the bundle's own folder, wherever that folder now lies. The bundle
// database chosen with Find stays open until the next Find, the end of an import or the window
// is left.

#include <QString>

#include "src/utilities/frmCDCommon.h"
#include "src/utilities/modTYUtilitiesShell.h"

class QPushButton;

class frmCDIn : public frmCDCommon {
public:
    frmCDIn();

    void Form_Load();
    void pbuFindSourceMDB_Click();
    void cmdBundle_Click();
    void pbuExit_Click();
    void pbuExplain_Click();

    // The bundle database of the last Find, when still open.
    const modTYUtilities::DatabaseRef& BundleDatabase() const { return m_bundle; }

protected:
    void Form_Unload() override;

private:
    // The Find button of the bundle database (tests find it by this name).
    QPushButton* pbuFindSourceMDB;

    void Import();
    void ReleaseBundle();
    void FilesLine(int32_t total, int32_t found);

    modTYUtilities::DatabaseRef m_bundle;
};
