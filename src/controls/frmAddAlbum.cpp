// The "Add a New Album" dialog.

#include "src/controls/frmAddAlbum.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "src/core/Traced.h"

namespace controls {

// Adds a page count to the shared name dialog. The base constructor builds the name box and the
// buttons, this one the page prompt and its box. EnterInfo runs the base's AskName, which calls
// back FillOtherBoxes, and GetNumPages reads the box afterwards.
frmAddAlbum::frmAddAlbum()
    : AlbumNameDialog(QStringLiteral("frmAddAlbum"), QStringLiteral("Add a New Album"),
                      QStringLiteral("Type in a name for your new album."), 31, 58, 184) {
    Traced(QStringLiteral("frmAddAlbum.Form_Load"), [&] {
        lblPagesPrompt = NewLabel(
            QStringLiteral("How many pages in your new album?\r\nYou can add or delete pages later."), 48,
            101, Qt::AlignLeft);
        lblPagesPrompt->setObjectName(QStringLiteral("lblPagesPrompt"));
        txtNumPages = NewInputBox(imgNumPages, 125, 140, 50, 23, Qt::AlignHCenter);
        txtNumPages->setObjectName(QStringLiteral("txtNumPages"));
        imgNumPages->setObjectName(QStringLiteral("imgNumPages"));
        // The count is clamped to 128 anyway; the cap keeps the box to what fits in it.
        txtNumPages->setMaxLength(9);
        // Digits alone pass, so no sign or decimal point is accepted as a page count.
        FilterBoxCharacters(txtNumPages,
                            [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
        setTabOrder(TxtAlbumName, txtNumPages);
    });
}

bool frmAddAlbum::EnterInfo() {
    return Traced(QStringLiteral("frmAddAlbum.EnterInfo"),
                  [&] { return AskName(QStringLiteral("New Album Name")); });
}

// AskName calls this once, before its loop, so a page count already typed survives the message
// about a taken name.
void frmAddAlbum::FillOtherBoxes() { txtNumPages->setText(QStringLiteral("8")); }

int32_t frmAddAlbum::GetNumPages() const {
    return Traced(QStringLiteral("frmAddAlbum.GetNumPages"), [&] {
        const double count = std::nearbyint(LeadingNumber(txtNumPages->text().trimmed()));
        // The limits are applied before the cast: an empty box reads 0 and gives 1, while 500
        // gives 128.
        if (count < 1) return int32_t(1);
        if (count > 128) return int32_t(128);
        return int32_t(count);
    });
}

void frmAddAlbum::Activated() {
    AlbumNameDialog::Activated();
    CaretToEnd(txtNumPages, false);
}

}  // namespace controls
