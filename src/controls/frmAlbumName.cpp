// The album name dialogs: what they share, and the renaming one.

#include "src/controls/frmAlbumName.h"

#include <QLabel>
#include <QLineEdit>

#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/InputBox.h"
#include "platform/ui/MessageService.h"
#include "src/core/Traced.h"
#include "src/db/tblAlbum.h"

namespace controls {

// Asks for an album name and repeats the question until the name is free, empty or cancelled.
// AskName fills the boxes, shows the dialog and looks the name up through tblAlbum, while
// TxtAlbumName_Change holds the length to the limit by going back to strLastGoodName_. The two
// share blnIgnoreChange_, which stays true until AskName has filled the boxes, so the program's
// own writes are not judged as typing.
AlbumNameDialog::AlbumNameDialog(const QString& traceName, const QString& title, const QString& prompt,
                                 int promptTop, int frameTop, int buttonTop)
    : SkinnedDialog(traceName, ProgramFace(QStringLiteral("Dialog300x240.jpg")), QColor(0, 0, 128)) {
    Traced(traceName + QStringLiteral(".Form_Load"), [&] {
        setWindowTitle(title);
        lblAlbumNamePrompt = NewLabel(prompt, 53, promptTop, Qt::AlignLeft);
        lblAlbumNamePrompt->setObjectName(QStringLiteral("lblAlbumNamePrompt"));
        TxtAlbumName = NewInputBox(imgAlbumName, 12, frameTop, 276, 23, Qt::AlignLeft);
        TxtAlbumName->setObjectName(QStringLiteral("TxtAlbumName"));
        imgAlbumName->setObjectName(QStringLiteral("imgAlbumName"));
        QObject::connect(TxtAlbumName, &QLineEdit::textChanged, this, [this] { TxtAlbumName_Change(); });
        MakeOKButton(buttonTop, 58);
        MakeCancelButton(buttonTop, 155);
        ui::CenterOnScreen(this);
    });
}

void AlbumNameDialog::TxtAlbumName_Change() {
    Traced(traceName_ + QStringLiteral(".TxtAlbumName_Change"), [&] {
        if (blnIgnoreChange_) return;
        if (TxtAlbumName->text().size() <= kMaxNameLength) {
            strLastGoodName_ = TxtAlbumName->text();
            return;
        }
        // A typed 129th character, or a paste past the limit, is undone whole.
        blnIgnoreChange_ = true;
        // setText raises textChanged at once, so without the flag this handler would run inside
        // itself.
        TxtAlbumName->setText(strLastGoodName_);
        blnIgnoreChange_ = false;
        ui::Beep();
    });
}

bool AlbumNameDialog::AskName(const QString& openingName) {
    blnIgnoreChange_ = true;
    strDefaultName_ = openingName;
    // The change handler is off here, so the text to fall back on is set by hand; otherwise an
    // overlong first paste would bring back an empty or older name.
    strLastGoodName_ = openingName;
    TxtAlbumName->setText(strDefaultName_);
    FillOtherBoxes();
    blnIgnoreChange_ = false;
    for (;;) {
        // The boxes were filled before the loop, so a second round shows the text as the user left
        // it.
        ShowModal();
        if (Cancelled()) return false;
        strEnteredName_ = TxtAlbumName->text();
        // An empty name ends the dialog like a cancel. GetName is meaningful after a True result:
        // a cancel in a later round leaves the taken name in it.
        if (strEnteredName_.isEmpty()) return false;
        if (!tblAlbum::tblAlbumFindByName(strEnteredName_)) return true;
        ui::MsgBox(QStringLiteral("There is already an Album named '") + strEnteredName_ +
                       QStringLiteral("'. Album names must be unique. Please try again."),
                   ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Explanation"));
    }
}

void AlbumNameDialog::Activated() { CaretToEnd(TxtAlbumName, true); }

// With no page count to fit in, the prompt, name box and buttons stand closer together: 63, 93 and
// 148 against 31, 58 and 184 in frmAddAlbum.
frmAlbumName::frmAlbumName()
    : AlbumNameDialog(QStringLiteral("frmAlbumName"), QStringLiteral("Edit Album Name"),
                      QStringLiteral("Type in a new name for your album."), 63, 93, 148) {}

bool frmAlbumName::EnterInfo(const QString& strDefName) {
    return Traced(QStringLiteral("frmAlbumName.EnterInfo"), [&] { return AskName(strDefName); });
}

}  // namespace controls
