#pragma once
// The "Add a New Album" dialog: the name of a new album (unique, at most 128 characters, see
// AlbumNameDialog) and its number of pages, 1 to 128, 8 by default.

#include "src/controls/frmAlbumName.h"

namespace controls {

class frmAddAlbum : public AlbumNameDialog {
public:
    frmAddAlbum();  // Form_Load
    bool EnterInfo();
    // The page count in the box, rounded half to even and clamped to 1 to 128.
    int32_t GetNumPages() const;

private:
    QLabel* lblPagesPrompt = nullptr;
    QLabel* imgNumPages = nullptr;
    QLineEdit* txtNumPages = nullptr;

protected:
    void FillOtherBoxes() override;
    void Activated() override;
};

}  // namespace controls
