// The page panel's save as picture file.

#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "platform/common/WholeFile.h"
#include "platform/common/WriteFailures.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/MessageService.h"
#include "src/controls/frmProgress.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/document/clsPage.h"
#include "src/printer/Printer.h"
#include "src/printer/clsPrinterInfo.h"
#include "src/tools/ctlPageTool.h"
#include "src/tools/frmPageExport.h"

namespace tools {

namespace {
struct ExportType {
    const char* piece;
    int32_t code;
    const char* extension;
};
// In the save dialog's order: its filter index is the position from 1.
constexpr ExportType kExportTypes[] = {
    {"Joint Photographic Experts Group (.jpg) |*.jpg|", 1, "jpg"},
    {"Windows Bitmap (.bmp) |*.bmp|", 6, "bmp"},
    {"Portable Network Graphics (.png) |*.png|", 2, "png"},
    {"Photoshop (.psd) |*.psd|", 9, "psd"},
    {"Tagged Image File (.tif) |*.tif|", 3, "tif"},
    {"ZSoft PaintBrush (.pcx) |*.pcx|", 4, "pcx"},
    {"Truevision Targa (.tga) |*.tga|", 5, "tga"},
    {"Windows Meta File (.wmf) |*.wmf|", 7, "wmf"},
    {"Windows Enhanced Meta File (.emf) |*.emf|", 8, "emf"},
};
const ExportType* TypeOf(int32_t filterIndex) {
    return (filterIndex >= 1 && filterIndex <= 9) ? &kExportTypes[filterIndex - 1] : nullptr;
}

// The refusal of a folder that takes no new file, or of a missing one that cannot be made, for a
// reason other than a read-only disk. A missing folder is named as the one that cannot be made:
// the folder that refuses is one on its way.
QString FolderRefusedText(const QString& folder, int err) {
    const QString named = QLatin1Char('\'') + QDir::toNativeSeparators(folder) + QLatin1Char('\'');
    const bool missing = !common::NameTaken(folder);
    const QString refusal = missing ? QStringLiteral("The page image can not be saved: the folder ") + named +
                                          QStringLiteral(" cannot be made (") +
                                          common::WriteFailureReason(err) + QLatin1Char(')')
                                    : QStringLiteral("The page image can not be saved in the folder ") +
                                          named + QStringLiteral(": ") + common::WriteFailureReason(err);
    return refusal + QStringLiteral(".\r\nTry saving to a different folder.");
}

// The refusal of a file name that the folder's disk does not take.
QString NameRefusedText(const QString& path) {
    const QFileInfo file(path);
    return QStringLiteral("The page image can not be saved as '") + file.fileName() +
           QStringLiteral("' in the folder '") + QDir::toNativeSeparators(file.absolutePath()) +
           QStringLiteral("': ") + common::WriteFailureReason(common::kNameNotTaken) +
           QStringLiteral(".\r\nTry a different name.");
}

// Tells why the page cannot be saved in the folder: a disk mounted read-only as the CD-ROM drive
// it was on the first system, any other reason in the file writer's words.
void TellFolderRefused(const QString& folder, int err) {
    if (err == EROFS)
        ui::MsgBox(QStringLiteral("You are attempting to save this page to a CD-ROM drive,\r\n"
                                  "which is not writable. Try a different Drive letter."),
                   ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Explanation"));
    else
        ui::MsgBox(FolderRefusedText(folder, err), ui::vbOKOnly | ui::vbSystemModal,
                   QStringLiteral("Tessaly Error"));
}
}  // namespace

QString ctlPageTool::ExportFilter() {
    QString filter;
    for (const ExportType& t : kExportTypes) filter += QLatin1String(t.piece);
    return filter;
}

int32_t ctlPageTool::ExportTypeCode(int32_t filterIndex) {
    const ExportType* t = TypeOf(filterIndex);
    return t ? t->code : 0;
}

QString ctlPageTool::ExportExtension(int32_t filterIndex) {
    const ExportType* t = TypeOf(filterIndex);
    return t ? QLatin1String(t->extension) : QString();
}

QString ctlPageTool::WithExtension(const QString& path, const QString& ext) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return path + QLatin1Char('.') + ext;
    if (name.mid(dot + 1) == ext) return path;
    return folder + name.left(dot + 1) + ext;
}

void ctlPageTool::cpbuSaveToFile_Click() {
    Traced(TraceName("cpbuSaveToFile_Click"), [&] {
        clsPage& page = Page();
        ui::CommonDialog& dialog = modUtilities::SharedCommonDialog();
        dialog.DialogTitle = QStringLiteral("Save this page to an Image File");
        dialog.CancelError = true;
        dialog.Flags =
            ui::cdlOFNOverwritePrompt | ui::cdlOFNHideReadOnly | ui::cdlOFNExplorer | ui::cdlOFNLongNames;
        dialog.Filter = ExportFilter();
        dialog.FilterIndex = 1;
        dialog.FileName = QStringLiteral("TYPage%1.jpg").arg(page.Ordinal(), 3, 10, QLatin1Char('0'));
        try {
            dialog.ShowSave();
        } catch (const ProgramError& e) {
            if (e.Number == ui::cdlCancel) return;
            throw;
        }
        const QString chosen = dialog.FileName;
        if (chosen.size() <= 3) return;

        // A folder that takes no new file, or that is missing and cannot be made, is named with the
        // reason before any dialog, so that the user knows what to change.
        const QString folder = QFileInfo(chosen).absolutePath();
        if (const int refused = common::FolderRefusesNewFiles(folder)) {
            TellFolderRefused(folder, refused);
            return;
        }

        const int32_t typeCode = ExportTypeCode(dialog.FilterIndex);
        if (typeCode == 0) return;
        const QString path = WithExtension(chosen, ExportExtension(dialog.FilterIndex));
        // A name the disk does not take (a ':' on FAT) would otherwise be told at the write as
        // whatever the disk answered, through FUSE as a permission denied.
        if (common::DiskRefusesName(folder, QFileInfo(path).fileName())) {
            ui::MsgBox(NameRefusedText(path), ui::vbOKOnly | ui::vbSystemModal,
                       QStringLiteral("Tessaly Error"));
            return;
        }
        // The file replaces what has its name only where the user said so. The dialog asked about
        // the name chosen when a file had it; a name changed here is asked about again.
        const auto replaceAnswered = [&] {
            return ui::MsgBox(QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                  .arg(QFileInfo(path).fileName()),
                              ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2,
                              QStringLiteral("Save this page to an Image File")) == ui::vbYes;
        };
        bool replace = path == chosen && QFileInfo::exists(chosen);
        if (path != chosen && QFileInfo::exists(path)) {
            if (!replaceAnswered()) return;
            replace = true;
        }

        int32_t quality = 0;
        if (typeCode == 1) {
            frmJpeg jpeg;
            if (!jpeg.DoIt(lngLastJpegQuality)) return;
            quality = jpeg.GetQuality();
            lngLastJpegQuality = quality;
        }

        const clsPrinterInfo& printer = Printer::PrinterInfo();
        const double w = printer.PrintWidth(page.IsPortrait());
        const double h = printer.PrintHeight(page.IsPortrait());
        {
            frmResolution size;
            if (!size.DoIt(lngLastImageWidth, w / 1440.0, h / 1440.0)) return;
            lngLastImageWidth = size.GetWidth();
        }

        // A missing folder is made now, as the printer makes the folder of its files; one that
        // cannot be made after all is told as before any dialog.
        if (const int err = common::MakeFolders(folder)) {
            TellFolderRefused(folder, err);
            return;
        }
        // Another program may have made a file of the name while the dialogs were up, or make one
        // while the page is written: it is asked about again, never replaced unasked.
        if (!replace && common::NameTaken(path)) {
            if (!replaceAnswered()) return;
            replace = true;
        }
        controls::frmProgress& progress = controls::ProgressWindow();
        for (;;) {
            progress.StartOperation();
            progress.SetMessage(QStringLiteral("Saving page to file."));
            const bool named = page.RenderToFile(path, lngLastImageWidth, typeCode, quality, w, h, replace);
            progress.EndOperation();
            if (named || replace || !replaceAnswered()) return;
            replace = true;
        }
    });
}

}  // namespace tools
