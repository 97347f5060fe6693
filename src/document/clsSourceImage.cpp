/*
 * Ties one stored picture row to its file on disk and to the decoded picture held in memory. Load
 * fills in the names and marks the picture unusable; LoadImage then runs CheckImageFile, decodes
 * the file and turns the result, and ImageX builds engine images from the held bytes. Two flags,
 * missing and unloadable, decide whether the picture counts as usable. An engine error while
 * checking or loading ends up in those flags, while a later read of the file in FullImageX or
 * ReadForDraw passes it to the caller.
 */
#include "src/document/clsSourceImage.h"

#include <utility>

#include "platform/common/ProgramError.h"
#include "platform/ui/MessageService.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/core/modUtilities.h"
#include "src/db/tblSourceImage.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Effects.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"
#include "src/imaging/ImgX_Support.h"

namespace {

constexpr int32_t kMinPixels = 24;
// For this type the size reported by GetImageInfo is replaced by the size of an actual rendering.
constexpr int32_t kMetafileType = 7;

const QString& ExplanationTitle() {
    static const QString t = QStringLiteral("Tessaly Explanation");
    return t;
}

// Only informs the user; the caller still has to set the unloadable flag and return.
void ShowRefusal(const QString& text) {
    ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal, ExplanationTitle());
}

// The size at which the engine renders a metafile on import. A metafile that cannot be played
// throws to the caller, which counts the picture unloadable.
void MetafileDimensions(const QString& path, int32_t& width, int32_t& height) {
    ImgX image;
    image.Import().FromFile(path, 1, QString());
    width = image.Width();
    height = image.Height();
}

}  // namespace

// The table's getters and putters take no ID and work on its current row, so this must run before
// them.
void clsSourceImage::GoToMe() {
    Traced(QStringLiteral("clsSourceImage.GoToMe"), [&] { tblSourceImage::tblSourceImageGoToID(m_ID); });
}

void clsSourceImage::Load(int32_t myID) {
    Traced(QStringLiteral("clsSourceImage.Load"), [&] {
        m_ID = myID;
        GoToMe();
        bool isNull = false;
        m_FileName = tblSourceImage::tblSourceImageGetFileName(isNull);
        // The placeholder is written back to the row, so the next Load finds a name there instead
        // of null.
        if (isNull) {
            m_FileName = QStringLiteral("FileNameMissing");
            tblSourceImage::tblSourceImagePutFileName(m_FileName);
        }
        m_Path = tblSourceImage::tblSourceImageGetPath(isNull);
        if (isNull) {
            m_Path = QStringLiteral("PathMissing");
            tblSourceImage::tblSourceImagePutPath(m_Path);
        }
        // A picture folder that has come to lie inside the program folder is kept relative.
        QString stripped = m_Path;
        // Works in place on a copy, so that the comparison below can tell whether the row needs
        // writing at all.
        modUtilities::StripAppPath(stripped);
        if (stripped != m_Path) {
            m_Path = stripped;
            GoToMe();
            tblSourceImage::tblSourceImagePutPath(m_Path);
        }
        m_FullPath = modUtilities::PictureFullPath(m_Path, m_FileName);
        m_FileLoaded = false;
        // Nothing has looked at the file yet. With both flags set SourceImageUsable is false, and
        // ImageX gives null even if bytes of an earlier picture are still held.
        m_SourceImageMissing = true;
        m_SourceImageUnLoadable = true;
    });
}

void clsSourceImage::LetFileName(const QString& newFileName) {
    Traced(QStringLiteral("clsSourceImage.Let FileName"), [&] {
        if (newFileName == m_FileName) return;
        m_FileName = newFileName;
        GoToMe();
        tblSourceImage::tblSourceImagePutFileName(m_FileName);
    });
}

void clsSourceImage::LetPath(const QString& newPath) {
    Traced(QStringLiteral("clsSourceImage.Let Path"), [&] {
        QString path = newPath;
        // Stripped before the comparison, because m_Path holds the stripped form: the same folder
        // given in full counts as unchanged.
        modUtilities::StripAppPath(path);
        if (path == m_Path) return;
        m_Path = path;
        GoToMe();
        tblSourceImage::tblSourceImagePutPath(m_Path);
    });
}

std::unique_ptr<ImgX> clsSourceImage::ImageX() const {
    if (!SourceImageUsable()) return nullptr;
    auto image = std::make_unique<ImgX>();
    image->Import().FromByteArray(m_PictureBytes, QString());
    return image;
}

void clsSourceImage::FreePicture() { m_PictureBytes = ImgXByteArray{{{0, 0}}, {0}}; }

// Drops the bytes only. The flags, sizes and rotation stay, so LoadImage must run again before
// ImageX is asked for the picture.
void clsSourceImage::UnLoadImage() { FreePicture(); }

int32_t clsSourceImage::RowIDForFile(const QString& folder, const QString& fileName) {
    if (tblSourceImage::tblSourceImageFindByPathName(folder, fileName)) {
        bool isNull = false;
        return tblSourceImage::tblSourceImageGetID(isNull);
    }
    // The file name comes first here, while the search above takes the folder first.
    return tblSourceImage::tblSourceImageCreate(fileName, folder);
}

// Tests run from cheap to costly, and each return leaves both flags set for strPath, which need
// not be this object's own file.
void clsSourceImage::CheckImageFile(const QString& strPath) {
    Traced(QStringLiteral("clsSourceImage.CheckImageFile"), [&] {
        if (!modCommon::FileExists(strPath)) {
            m_SourceImageMissing = true;
            // Clears the value Load put there, so a missing file is reported as missing and not as
            // unloadable too.
            m_SourceImageUnLoadable = false;
            return;
        }
        m_SourceImageMissing = false;
        // Decided by the last three letters in either case, before the file is opened.
        if (strPath.right(3).toUpper() == QLatin1String("GIF")) {
            ShowRefusal(QStringLiteral("The file requested '") + strPath +
                        QStringLiteral("' is a gif. This image type is patented ") +
                        QStringLiteral("by Unisys, and may not be opened without a licence, which ") +
                        QStringLiteral("we have not purchased, because it would result in a higher ") +
                        QStringLiteral("price for the Ravar Ovido program. ") +
                        QStringLiteral("Supported types are .jpg .bmp .png .psd .tif .pcx .tga .wmf .emf. ") +
                        QStringLiteral("Try converting the file to one of these types. "));
            m_SourceImageUnLoadable = true;
            return;
        }
        int32_t width = 0, height = 0, depth = 0, pages = 0;
        int32_t type = 0;
        try {
            ImgX probe;
            type = probe.Support().GetImageInfo(strPath, width, height, depth, pages);
            if (type == kMetafileType) MetafileDimensions(strPath, width, height);
        } catch (const ProgramError&) {
            // A file that exists but cannot be opened or played (no permission, damaged
            // metafile) makes the picture unusable; it does not end the program.
            m_SourceImageUnLoadable = true;
            return;
        }
        // Must come before the size test: width and height start at 0, so an unrecognised file
        // could otherwise be reported as too small.
        if (type == 0) {
            ShowRefusal(QStringLiteral("The file requested '") + strPath +
                        QStringLiteral("' is an unkown image type. ") +
                        QStringLiteral("Known types are .jpg .bmp .png .psd .tif .pcx .tga .wmf .emf. ") +
                        QStringLiteral("Try converting the file to one of these types. "));
            m_SourceImageUnLoadable = true;
            return;
        }
        // One short side is enough: 23 by 500 is refused, 24 by 24 passes.
        if (width < kMinPixels || height < kMinPixels) {
            ShowRefusal(QStringLiteral("The file requested '") + strPath +
                        QStringLiteral("' is smaller than ") + QString::number(kMinPixels) +
                        QStringLiteral(" by ") + QString::number(kMinPixels) + QStringLiteral(" pixels.") +
                        QStringLiteral("\r\n") +
                        QStringLiteral("This program cannot load such a small image."));
            m_SourceImageUnLoadable = true;
            return;
        }
        m_SourceImageUnLoadable = false;
    });
}

void clsSourceImage::LoadImage(int32_t lngARotate, int32_t reduction) {
    Traced(QStringLiteral("clsSourceImage.LoadImage"), [&] {
        // Set before the outcome is known, so FileLoaded means that a load was tried, not that it
        // succeeded.
        m_FileLoaded = true;
        CheckImageFile(m_FullPath);
        if (!SourceImageUsable()) return;
        int32_t type = 0, width = 0, height = 0;
        ImgXByteArray reduced;
        ImgX image;
        try {
            int32_t depth = 0, pages = 0;
            type = image.Support().GetImageInfo(m_FullPath, width, height, depth, pages);
            if (type == ixtJPG && (reduction == 2 || reduction == 4 || reduction == 8)) {
                // A picture read ahead is used if there is one, else the file is decoded here.
                // When both fail, the throw lands in the catch below and marks the picture
                // unloadable.
                if (!jpeg_prefetch::Take(m_FullPath, reduction, reduced) &&
                    !ReadJpegReduced(m_FullPath, reduction, reduced))
                    throw ProgramError(ImgXErr::UnknownFormat, QStringLiteral("Invalid or Corrupt JPEG"));
            } else if (type == ixtJPG && jpeg_prefetch::Take(m_FullPath, 1, reduced)) {
                // Read whole on the thread pool while the page was being drawn.
                reduction = 1;
            } else {
                // Any other request is held whole, and m_Reduction must say so: a PNG asked for at
                // 4, or a JPEG at 3, ends up as 1.
                reduction = 1;
                image.Import().FromFile(m_FullPath, 1, QString());
                // The decoded picture is what is held, so its size is the size (a metafile's is
                // the size the engine rendered it at).
                width = image.Width();
                height = image.Height();
            }
        } catch (const ProgramError&) {
            // A damaged or unreadable file (or one replaced since the check) is only unusable.
            m_SourceImageUnLoadable = true;
            return;
        }
        // Reached only after a successful decode, so a failed load leaves these members as they
        // were.
        m_FileType = type;
        // Full size even for a reduced picture: a 4000 by 3000 JPEG held at 1/4 has bytes for 1000
        // by 750 but still reports 4000 by 3000.
        m_PixelsWide = width;
        m_PixelsHigh = height;
        FreePicture();
        // Filled only by the JPEG reader; when it is empty the picture is in the engine image
        // instead.
        if (!reduced.Data.empty())
            m_PictureBytes = std::move(reduced);
        else
            image.Export().ToByteArray(m_PictureBytes);
        m_Reduction = reduction;
        // The new bytes are unturned. Without this reset, loading again at the same rotation would
        // make SetRotation return early and leave the picture unturned.
        m_AppliedRotation = 0;
        SetRotation(lngARotate);
    });
}

std::unique_ptr<ImgX> clsSourceImage::FullImageX() {
    if (SourceImageUsable() && m_Reduction > 1) {
        ImgX image;
        // Read before the reduced bytes are freed, so if this throws, the reduced picture and its
        // m_Reduction remain valid.
        image.Import().FromFile(m_FullPath, 1, QString());
        // The file is decoded unturned, so the whole applied rotation is repeated here, not a
        // difference.
        if (m_AppliedRotation != 0) image.Effects().Rotate(float(m_AppliedRotation * 90), 0, QString());
        FreePicture();
        image.Export().ToByteArray(m_PictureBytes);
        m_Reduction = 1;
    }
    return ImageX();
}

bool clsSourceImage::ReadForDraw(int32_t reduction, ImgXByteArray& out) const {
    if (!SourceImageUsable() || m_FileType != ixtJPG) return false;
    if (!jpeg_prefetch::Take(m_FullPath, reduction, out) && !ReadJpegReduced(m_FullPath, reduction, out))
        throw ProgramError(ImgXErr::UnknownFormat, QStringLiteral("Invalid or Corrupt JPEG"),
                           QStringLiteral("clsSourceImage.ReadForDraw"));
    // The remainder keeps the sign in C++, so 4 is added to bring it into 0 to 3: a rotation of -1
    // gives 3 quarters, or 270 degrees.
    const int32_t quarters = ((m_AppliedRotation % 4) + 4) % 4;
    if (quarters != 0) {
        ImgX image;
        image.Import().FromByteArray(out, QString());
        image.Effects().Rotate(float(quarters * 90), 0, QString());
        image.Export().ToByteArray(out);
    }
    return true;
}

// Turns the held bytes by the difference from the rotation they already have, so a picture must be
// held unless the rotation is unchanged.
void clsSourceImage::SetRotation(int32_t lngNewRotate) {
    Traced(QStringLiteral("clsSourceImage.SetRotation"), [&] {
        if (lngNewRotate == m_AppliedRotation) return;
        ImgX image;
        image.Import().FromByteArray(m_PictureBytes, QString());
        // Going from 3 to 1 gives -2, which becomes 2 quarters, or 180 degrees. Going from 1 to 5
        // gives 0, yet the new number is still recorded.
        const int32_t quarters = (((lngNewRotate - m_AppliedRotation) % 4) + 4) % 4;
        image.Effects().Rotate(float(quarters * 90), 0, QString());
        m_AppliedRotation = lngNewRotate;
        // The sizes are the whole picture's, also while a reduced one is held.
        if (quarters % 2 == 1) std::swap(m_PixelsWide, m_PixelsHigh);
        FreePicture();
        image.Export().ToByteArray(m_PictureBytes);
    });
}
