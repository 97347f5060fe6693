#pragma once
// The Copy Pages tool window: copies one page or a range of pages of an album of the main
// database, once or several times, into the same or another album of it, inserts the copies
// after a chosen page of the destination and keeps the destination's start page on the same
// page. Made by the button bar each time it opens; deletes itself when it closes.

#include <cstdint>

#include "src/utilities/UtilToolWindow.h"

class frmTools : public UtilToolWindow {
public:
    frmTools();

    void Form_Load();
    void LoadSAAlbumAndPage(int32_t albumID);
    void LoadDAAlbumAndPage(int32_t albumID);
    void cboSourceAlbum_Click();
    void cboDestinationAlbum_Click();
    void cboFromPage_Click();
    void cboFromPage_GotFocus();
    void cboFromPage_LostFocus();
    void cboToPage_Click();
    void cboToPage_GotFocus();
    void cboToPage_LostFocus();
    void CheckPagePair();
    void txtTimes_Change();
    void cmdCopy_Click();
    void CopyOneRange();
    void pbuExplain_Click();
    void pbuExit_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls, named like their members (tests find them by these names).
    QPushButton* pbuExplain;
    QPushButton* pbuExit;
    QComboBox* cboSourceAlbum;
    QComboBox* cboFromPage;
    QComboBox* cboToPage;
    QLineEdit* txtTimes;
    QComboBox* cboDestinationAlbum;
    QComboBox* cboInsertPage;
    QPushButton* cmdCopy;

    // Replaces the repeat count's text; a change runs txtTimes_Change at once, nested.
    // True when the text changed.
    bool SetTimes(const QString& text);
    void EnableControls(bool enabled);
    // Fills the album list from the main database with the album chosen, and makes that album,
    // its start page and its page count the current ones; false without the main database.
    bool FillAlbumList(QComboBox& albums, int32_t albumID);

    bool sourceRefill_ = false;
    bool destinationRefill_ = false;
    // Set while the lists are refilled after a copy: the copy's note stays.
    bool keepNote_ = false;
    // The destination's page count before the next repetition of a copy.
    int32_t pagesBefore_ = 0;
};
