// Program pictures, the metafile size test, the module's shared state and the debug log.

#include "src/controls/modUtilitiesPictures.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <memory>
#include <utility>

#include "platform/common/ProgramError.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "src/controls/ProgramPicturesAhead.h"
#include "src/controls/clsColorEdit.h"
#include "src/controls/modUtilitiesText.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/core/modError.h"
#include "src/core/modMain.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"
#include "src/imaging/modUtilitiesImgX.h"

namespace modUtilities {

namespace {

std::unique_ptr<clsColorEdit>& TheColorEditor() {
    static std::unique_ptr<clsColorEdit> editor;
    return editor;
}

}  // namespace

QString ProgramPicturePath(const QString& fileName) {
    return ui::ProgramFilesFolder() + QStringLiteral("/ProgramGraphics/") + fileName;
}

void RequireProgramFile(const QString& fullPath) {
    if (modCommon::FileExists(fullPath)) return;
    // The fatal-error window being built (its pictures on a disk that went away): the window
    // fails, and the report is shown in its message instead; the report ends the program.
    if (modError::ReportStepRunning()) throw modError::ReportStepFailed{};
    // A picture on a disk that does not answer (gone away, as a pulled stick or a dropped share
    // is) is not missing: the disk's error is reported.
    struct stat st {};
    if (::stat(QFile::encodeName(fullPath).constData(), &st) != 0 &&
        (errno == EIO || errno == ENOTCONN || errno == ECONNABORTED || errno == ESTALE || errno == ENODEV ||
         errno == ENXIO))
        throw ProgramError(ErrNo::DiskError, QStringLiteral("Disk or network error."), fullPath);
    const QString text =
        QStringLiteral("The graphic file '") + fullPath + QStringLiteral("' is required for ") +
        QStringLiteral("this program to run, but it is not present. Re-install the program to restore it.");
    const QString title = QStringLiteral("Tessaly Error Message");
    // The program cannot run without its files: at the start it ends as a refused start does, with
    // status 1 however the end comes; later through its orderly close, with status 1.
    ui::MarkStartRefused(title + QLatin1Char('\n') + text);
    ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal, title);
    modMain::EndProgram();
}

gdi::Picture LoadProgramPicture(const QString& fileName) {
    return Traced(QStringLiteral("modUtilities.LoadProgramPicture"), [&] {
        const QString path = ProgramPicturePath(fileName);
        // A picture the start-up has read ahead is here already, its file found moments ago. Each
        // caller gets a bitmap of its own; the pixels are shared until one of them draws.
        QImage ahead;
        if (pictures_ahead::Take(path, ahead))
            return gdi::Picture::FromBitmap(std::make_shared<gdi::BitmapObject>(std::move(ahead)));
        RequireProgramFile(path);
        ImgX image;
        image.Import().FromFile(path, 1);
        return image.Export().ToPicture();
    });
}

void LoadProgramImgX(const QString& fileName, ImgX& image) {
    Traced(QStringLiteral("modUtilities.LoadProgramImgX"), [&] {
        const QString path = ProgramPicturePath(fileName);
        RequireProgramFile(path);
        image.Import().FromFile(path, 1);
    });
}

void TestWMFDimensions(const QString& fullPath, int32_t& width, int32_t& height) {
    Traced(QStringLiteral("modUtilities.TestWMFDimensions"), [&] {
        RequireProgramFile(fullPath);
        ImgX image;
        image.Import().FromFile(fullPath, 1);
        height = image.Height();
        width = image.Width();
    });
}

ui::CommonDialog& SharedCommonDialog() {
    static ui::CommonDialog dialog;
    return dialog;
}

clsColorEdit& ColorEditor() {
    if (!TheColorEditor()) TheColorEditor() = std::make_unique<clsColorEdit>();
    return *TheColorEditor();
}

namespace {
bool gDebugSwitch = false;
}  // namespace

bool DebugSwitch() { return gDebugSwitch; }
DebugSwitchOn::DebugSwitchOn() : core::ScopedFlag(gDebugSwitch) {}

void InitUtilities() {
    CancelDelay();
    CursorClipping = false;
    SharedCommonDialog() = ui::CommonDialog{};
    TheColorEditor() = std::make_unique<clsColorEdit>();
    SetImgXCount(0);
    gDebugSwitch = false;
}

void ReleaseCursorClip() { CursorClipping = false; }

void DebugLog(const QString& text) {
    if (gDebugSwitch) WriteDebugLog(text);
}

void WriteDebugLog(const QString& text) {
    const QString crlf = QStringLiteral("\r\n");
    QFile log(ui::ProgramFolder() + QStringLiteral("/TYDebug.Log"));
    const QByteArray bytes =
        (crlf + crlf + modCommon::FormatDateStamp(QDateTime::currentDateTime()) + crlf + text + crlf)
            .toUtf8();
    bool ok = log.open(QIODevice::WriteOnly | QIODevice::Append);
    ok = ok && log.write(bytes) == bytes.size();
    ok = ok && log.flush();
    if (!ok)
        throw ProgramError(ErrNo::FileAccess, QStringLiteral("Path/File access error"),
                           QStringLiteral("modUtilities.WriteDebugLog"));
}

}  // namespace modUtilities
