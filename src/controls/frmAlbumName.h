#pragma once
// The album name dialogs: frmAlbumName ("Edit Album Name") asks for an album's new name,
// frmAddAlbum ("Add a New Album") for a new album's name and page count. Both keep album names
// unique (albums marked deleted included, letter case ignored as the name index compares) and at
// most 128 characters: a 129th character is undone with a beep, a taken name is answered with a
// message and the dialog opens again with the name as typed. EnterInfo returns True for a
// confirmed, non-empty, free name; the album panel reads GetName (and GetNumPages), deletes the
// dialog and does the renaming or creating itself. Names are kept exactly as typed.

#include "src/controls/SkinnedDialog.h"

class QLabel;
class QLineEdit;

namespace controls {

// What both dialogs share: the name box with its 128-character rule, the look-up of the name,
// and the loop that asks again after a taken name.
class AlbumNameDialog : public SkinnedDialog {
public:
    static constexpr int kMaxNameLength = 128;

    QString GetName() const { return strEnteredName_; }

protected:
    QLabel* lblAlbumNamePrompt = nullptr;
    QLabel* imgAlbumName = nullptr;
    QLineEdit* TxtAlbumName = nullptr;

    AlbumNameDialog(const QString& traceName, const QString& title, const QString& prompt, int promptTop,
                    int frameTop, int buttonTop);
    // Shows the dialog opening with the name until a free name, an empty name or a cancel.
    bool AskName(const QString& openingName);
    // Fills the other boxes of the dialog before each opening (change handling is off).
    virtual void FillOtherBoxes() {}
    void Activated() override;

private:
    void TxtAlbumName_Change();

    QString strDefaultName_;
    QString strLastGoodName_;
    QString strEnteredName_;
    bool blnIgnoreChange_ = true;
};

class frmAlbumName : public AlbumNameDialog {
public:
    frmAlbumName();  // Form_Load
    // strDefName: the album's current name.
    bool EnterInfo(const QString& strDefName);
};

}  // namespace controls
