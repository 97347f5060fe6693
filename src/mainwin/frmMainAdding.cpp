// The main window's roads for new elements: picture files chosen in the open-file dialog or
// dropped on the page, another picture file behind an existing picture clip, and new captions.
// Every file is checked before its name is stored: the album database keeps file names of at
// most 64 UTF-16 units and folders of at most 128, and no network path.

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "platform/common/ProgramError.h"
#include "platform/common/WholeCharacters.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/MessageService.h"
#include "src/controls/frmProgress.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/Globals.h"
#include "src/core/Traced.h"
#include "src/core/modDialog.h"
#include "src/core/modUtilities.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/document/clsSourceImage.h"
#include "src/mainwin/frmMain.h"
#include "src/printer/Printer.h"

namespace mainwin {

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr int32_t kMaxFileNameLength = 64;
constexpr int32_t kMaxFolderLength = 128;
// The file-name buffer of the add dialog, in characters.
constexpr int32_t kAddDialogBuffer = 0x7C00;
constexpr int32_t kAddDialogFlags = 0x281A04;
constexpr int32_t kChangeDialogFlags = 0x281804;

void Explain(const QString& text) {
    ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Explanation"));
}

// The refusal of a name longer than its limit. The limits count UTF-16 units, as the database's
// text fields do. Where each of the name's characters is one unit (most names) units and
// characters agree and the refusal speaks of characters; otherwise a name of fewer characters
// than the limit can still be over it, so the refusal says the limit and the name's length in
// those units, what a unit is, and how many characters the name has.
QString LengthRefusal(const QString& limitOf, int32_t limit, const QString& tried, const QString& name,
                      const QString& advice) {
    const qsizetype units = name.size();
    const auto characters = qsizetype(common::CharacterEnds(name).size());
    const QString lead = QStringLiteral("The maximum length of ") + limitOf +
                         QStringLiteral(" in the database is ") + QString::number(limit);
    const QString head =
        characters == units
            ? lead + QStringLiteral(" characters.")
            : lead + QStringLiteral(
                         " text units. Most characters take one unit each; an emoji, a flag or an "
                         "accent written as a separate mark takes two or more.");
    const QString length =
        characters == units
            ? QString::number(units) + QStringLiteral(" characters long.")
            : QString::number(units) + QStringLiteral(" text units long (") + QString::number(characters) +
                  (characters == 1 ? QStringLiteral(" character).") : QStringLiteral(" characters)."));
    return head + CRLF + tried + CRLF + name + CRLF + QStringLiteral("which is ") + length + CRLF + advice;
}

// True when the file's name fits the database; otherwise tells the user.
bool CheckFileNameLength(const QString& fileName) {
    if (fileName.size() <= kMaxFileNameLength) return true;
    Explain(LengthRefusal(QStringLiteral("file names"), kMaxFileNameLength,
                          QStringLiteral("You tried to load a picture file named:"), fileName,
                          QStringLiteral("Re-name it to something shorter, and try again.")));
    return false;
}

// The picture file check of the source image: False (after its own message) for a file that is
// missing, a GIF, of an unknown type or too small.
bool PictureFileUsable(const QString& path) {
    clsSourceImage probe;
    probe.CheckImageFile(path);
    return probe.SourceImageUsable();
}

// The shared open-file dialog, prepared for one of the two picture questions. False when the
// user cancelled; the file name chosen is then left empty.
bool ShowPictureDialog(const QString& title, int32_t flags, int32_t bufferSize) {
    ui::CommonDialog& dialog = modUtilities::SharedCommonDialog();
    dialog.DialogTitle = title;
    dialog.CancelError = true;
    dialog.Flags = flags;
    dialog.Filter = Globals::PictureFileFilter;
    dialog.FilterIndex = 1;
    if (bufferSize > 0) dialog.MaxFileSize = bufferSize;
    dialog.FileName.clear();
    try {
        dialog.ShowOpen();
    } catch (const ProgramError& e) {
        if (e.Number == ui::cdlCancel) return false;
        throw;
    }
    return true;
}

}  // namespace

// ---- Pictures ----

bool frmMain::CheckPictureLimit() {
    return Traced(QStringLiteral("frmMain.CheckPictureLimit"), [&] {
        if (!objCurrentPage) RaiseObjectNotSet();
        if (objCurrentPage->CountPictures() < lngMaxPicturesPerPage) return true;
        Explain(QStringLiteral("There is a limit of ") + QString::number(lngMaxPicturesPerPage) +
                QStringLiteral(" Photos per page. No more Photos may be added to this page.") +
                QStringLiteral(" Add these Photos to a different page, or move some of the") +
                QStringLiteral(" Photos on this page to other pages, then try again."));
        return false;
    });
}

bool frmMain::CheckPicturePath(const QString& strPath) {
    return Traced(QStringLiteral("frmMain.CheckPicturePath"), [&] {
        if (strPath.startsWith(QStringLiteral("//"))) {
            Explain(QStringLiteral("Network paths with \\\\ are not supported by this software. ") +
                    QStringLiteral("The file you selected is '") + strPath + QStringLiteral("'.") +
                    QStringLiteral("You must map this path to a drive letter."));
            return false;
        }
        QString folder;
        modUtilities::SplitUpFullPath(strPath, folder);
        if (folder.size() > kMaxFolderLength) {
            Explain(LengthRefusal(
                QStringLiteral("folders"), kMaxFolderLength,
                QStringLiteral("You tried to load pictures from a folder named:"), folder,
                QStringLiteral("Move the image files to a folder with a shorter name, and try again.")));
            return false;
        }
        return true;
    });
}

void frmMain::CommonDialogAddPictures(int32_t lngXPix, int32_t lngYPix) {
    Traced(QStringLiteral("frmMain.CommonDialogAddPictures"), [&] {
        if (!CheckPictureLimit()) return;
        try {
            if (!ShowPictureDialog(QStringLiteral("Add one or more photos to this page"), kAddDialogFlags,
                                   kAddDialogBuffer))
                return;
        } catch (const ProgramError& e) {
            if (e.Number != ui::cdlBufferTooSmall) throw;
            // Too many names for the dialog's buffer: nothing is added, and the user is told why.
            Explain(
                QStringLiteral("Too many photos were selected at once. Select fewer photos, and try again."));
            return;
        }
        const QString chosen = modUtilities::SharedCommonDialog().FileName;
        if (chosen.isEmpty()) return;
        std::vector<QString> paths;
        const int32_t count = modDialog::CDlgParseNames(paths, chosen);
        if (count == 0) return;
        AddPicturesToPage(paths, count, lngXPix, lngYPix);
    });
}

void frmMain::DragDropAddPictures(const QMimeData* data, int32_t x, int32_t y) {
    if (!data || !data->hasUrls()) return;
    // Only files of this machine are pictures the album can keep.
    QStringList files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) files.push_back(url.toLocalFile());
    DragDropAddPictures(files, x, y);
}

void frmMain::DragDropAddPictures(const QStringList& files, int32_t x, int32_t y) {
    Traced(QStringLiteral("frmMain.DragDropAddPictures"), [&] {
        std::vector<QString> paths(1);
        for (const QString& file : files)
            if (!file.isEmpty()) paths.push_back(file);
        const int32_t count = int32_t(paths.size()) - 1;
        if (count == 0) return;
        if (!CheckPictureLimit()) return;
        AddPicturesToPage(paths, count, x, y);
    });
}

void frmMain::AddPicturesToPage(const std::vector<QString>& paths, int32_t lngCount, int32_t lngXPix,
                                int32_t lngYPix) {
    Traced(QStringLiteral("frmMain.AddPicturesToPage"), [&] {
        if (!objCurrentPage || !objCurrentSize) RaiseObjectNotSet();
        controls::frmProgress& progress = controls::ProgressWindow();
        progress.StartOperation();
        const int32_t existing = objCurrentPage->CountPictures();
        const bool portrait = objCurrentPage->IsPortrait();
        const double leftMargin = Printer::PrinterInfo().LeftMargin(portrait);
        const double topMargin = Printer::PrinterInfo().TopMargin(portrait);
        float x = float(lngXPix), y = float(lngYPix);
        int32_t added = 0, notAdded = lngCount;
        for (int32_t i = 1; i <= lngCount; ++i) {
            if (existing + added >= lngMaxPicturesPerPage) {
                Explain(QStringLiteral("There is a limit of ") + QString::number(lngMaxPicturesPerPage) +
                        QStringLiteral(" Photos per page. Page ") +
                        QString::number(objCurrentPage->Ordinal()) +
                        QStringLiteral(" has reached that limit. As a result, ") + QString::number(notAdded) +
                        QStringLiteral(" selected Photos were not added to the page."));
                break;
            }
            const float left = float(x / objCurrentSize->ScrPixPerPrnTwipX() + leftMargin);
            const float top = float(y / objCurrentSize->ScrPixPerPrnTwipY() + topMargin);
            if (AddPictureToPage(paths[size_t(i)], left, top)) {
                --notAdded;
                ++added;
                x += 10;
                y += 10;
            }
        }
        if (added > 0) {
            RenderPage();
            objCurrentPage->UnSelectAll();
            objCurrentPage->PageElementByZOrder(objCurrentPage->PageElementCount())->SelectIt();
            objCurrentPage->RefreshCaptionTab();
            objCurrentPage->RefreshPictureTab();
        }
        progress.EndOperation();
        ActivateAfterOperation();
    });
}

bool frmMain::AddPictureToPage(const QString& strPath, float sngLeft, float sngTop) {
    return Traced(QStringLiteral("frmMain.AddPictureToPage"), [&] {
        controls::ProgressWindow().SetMessage(QStringLiteral("Adding Photo File ") + CRLF + strPath);
        // Every file passes the path checks, not only the first of a list.
        if (!CheckPicturePath(strPath)) return false;
        QString folder;
        const QString fileName = modUtilities::SplitUpFullPath(strPath, folder);
        if (!CheckFileNameLength(fileName)) return false;
        if (!PictureFileUsable(strPath)) return false;
        objCurrentPage->AddPageElement(tblPageElement::etPicture, sngLeft, sngTop, strPath, QString());
        return true;
    });
}

void frmMain::CommonDialogChangeImage() {
    Traced(QStringLiteral("frmMain.CommonDialogChangeImage"), [&] {
        if (!ShowPictureDialog(QStringLiteral("Change the selected photo"), kChangeDialogFlags, 0)) return;
        const QString chosen = modUtilities::SharedCommonDialog().FileName;
        if (chosen.isEmpty()) return;
        ChangePicture(chosen);
    });
}

void frmMain::ChangePicture(const QString& strPath) {
    Traced(QStringLiteral("frmMain.ChangePicture"), [&] {
        if (!objCurrentPage) RaiseObjectNotSet();
        clsImageClip* clip = objCurrentPage->PageElementByClickerIndex(lngHitClickerIndex)->ImageClip();
        if (!clip) RaiseObjectNotSet();
        // The same checks as the adding road, so that no name is stored that the album cannot keep.
        if (!CheckPicturePath(strPath)) return;
        QString folder;
        const QString fileName = modUtilities::SplitUpFullPath(strPath, folder);
        if (!CheckFileNameLength(fileName)) return;
        if (!PictureFileUsable(strPath)) return;
        controls::frmProgress& progress = controls::ProgressWindow();
        progress.StartOperation();
        progress.SetMessage(QStringLiteral("Loading Photo File ") + CRLF + strPath);
        modUtilities::StripAppPath(folder);
        clip->LetSourceImageID(clsSourceImage::RowIDForFile(folder, fileName));
        clip->UnLoadImage();
        clip->LoadImage();
        clip->CreateProcessedImage();
        clip->CreateViewingImage();
        progress.EndOperation();
        ActivateAfterOperation();
    });
}

// ---- Captions ----

void frmMain::AddCaption(const QString& strText, int32_t lngLeft, int32_t lngTop) {
    Traced(QStringLiteral("frmMain.AddCaption"), [&] {
        if (!objCurrentPage || !objCurrentSize) RaiseObjectNotSet();
        const bool portrait = objCurrentPage->IsPortrait();
        const float left = float(lngLeft / objCurrentSize->ScrPixPerPrnTwipX() +
                                 Printer::PrinterInfo().LeftMargin(portrait));
        const float top =
            float(lngTop / objCurrentSize->ScrPixPerPrnTwipY() + Printer::PrinterInfo().TopMargin(portrait));
        objCurrentPage->AddPageElement(tblPageElement::etCaption, left, top, QString(), strText);
    });
}

void frmMain::Add5Captions(int32_t lngStartX, int32_t lngStartY) {
    Traced(QStringLiteral("frmMain.Add5Captions"), [&] {
        if (!objCurrentSize) RaiseObjectNotSet();
        const int32_t step = objCurrentSize->DefCaptionVertSpace();
        int32_t x = lngStartX, y = lngStartY;
        for (int32_t n = 1; n <= 5; ++n) {
            AddCaption(QStringLiteral("New Caption") + QStringLiteral(" ") + QString::number(n), x, y);
            y += step;
            if (double(objCurrentSize->CanvasHeightPix()) - step < double(y)) {
                y = objCurrentSize->DefCaptionTop();
                x += 10;
            }
        }
    });
}

}  // namespace mainwin
