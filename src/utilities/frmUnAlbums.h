#pragma once
// The UnDelete Albums tool window: lists the albums of the main database that the album program
// marked deleted and clears the mark of the chosen ones, so that they show again. Made by the
// button bar each time it opens (the bar fills its path and list); deletes itself when it closes.

#include "src/utilities/UtilToolWindow.h"

class frmUnAlbums : public UtilToolWindow {
public:
    frmUnAlbums();

    void Form_Load();
    void cmdUnDelete_Click();
    void pbuExplain_Click();
    void pbuExit_Click();

private:
    // The controls, named like their members (tests find them by these names).
    QPushButton* pbuExplain;
    QPushButton* pbuExit;
    QLineEdit* txtSourceMDB;
    QListWidget* lstAlbums;
    QPushButton* cmdUnDelete;
};
