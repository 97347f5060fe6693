#pragma once
// The Delete Pages tool window: shows the pages of an album of the main database and the
// elements of one page, and deletes chosen elements or a whole page with its elements and their
// records, renumbering what stays. Made by the button bar each time it opens; deletes itself
// when it closes.

#include <cstdint>

#include "src/utilities/UtilToolWindow.h"

class frmRepairs : public UtilToolWindow {
public:
    frmRepairs();

    void Form_Load();
    void LoadSAAlbumPage(int32_t albumID);
    void cboSourceAlbum_Click();
    void cboSelectPage_Click();
    void chkDetails_Click();
    void cmdDeletePage_Click();
    void cmdDeletePEs_Click();
    void pbuExplain_Click();
    void pbuExit_Click();

private:
    // The controls, named like their members (tests find them by these names).
    QPushButton* pbuExplain;
    QPushButton* pbuExit;
    QComboBox* cboSourceAlbum;
    QComboBox* cboSelectPage;
    QLabel* lblOfPages;
    QPushButton* cmdDeletePage;
    QListWidget* lstPageElements;
    QCheckBox* chkDetails;
    QLabel* lblPageElements;
    QPushButton* cmdDeletePEs;

    void EnableControls(bool enabled);
    // Empties the element list when no page of the album is chosen.
    void NoPageChosen();

    bool loading_ = false;
};
