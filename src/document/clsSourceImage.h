#pragma once
// One picture file of the album (a row of tblSourceImage) as a picture clip sees it: where the
// file lives, whether it is there and readable, and once loaded the picture itself at the clip's
// rotation, kept decoded in the engine's byte-array form. Every picture clip owns one; the main
// window also makes row-less ones to check a chosen file. The object owns its picture bytes.
//
// A picture that cannot be read never ends the program: it only marks the object missing or
// unloadable, and the stored row is left as it was.

#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "src/imaging/ImgXByteArray.h"

class ImgX;

// Decodes a JPEG file at 1/denominator (1, 2, 4 or 8) of its size into the engine's byte-array form;
// False when the file cannot be read as a whole JPEG (missing, not a regular file, damaged or cut
// short). Safe on any thread.
bool ReadJpegReduced(const QString& path, int32_t denominator, ImgXByteArray& out);

// Reading a page's JPEG pictures ahead at the reduction their clips will ask for (1 for the whole
// picture): Start names them (decoding begins on the thread pool, in the order given, within a
// memory budget), a clip takes a finished picture instead of reading the file (waiting for it if
// it is still being decoded), and Drop waits for the pool and forgets what was not taken.
// User-interface thread only.
namespace jpeg_prefetch {
struct Request {
    QString path;
    int32_t reduction = 1;
};
// 24-bit pictures decoding or decoded and not yet taken, at most: three 24-megapixel photos.
constexpr int64_t kDefaultBudget = int64_t(3) * 6000 * 4000 * 3;
// Names the pictures to read (dropping what an earlier Start named, unless it named the same
// pictures in the same order, which then go on being read).
void Start(const std::vector<Request>& requests, int64_t budgetBytes = kDefaultBudget);
// True with the picture when one was read ahead for that file and reduction and the file has not
// changed since; each picture is taken once.
bool Take(const QString& path, int32_t reduction, ImgXByteArray& out);
void Drop();
// The most bytes held at once (decoding, or decoded and not taken) since the last Start.
int64_t PeakBytes();
// Drops the read-ahead when it ends, whichever way its scope is left; one moved from drops
// nothing.
class Held {
public:
    Held() = default;
    Held(Held&& other) noexcept : owner_(std::exchange(other.owner_, false)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Held& operator=(Held&&) = delete;
    ~Held() {
        if (owner_) Drop();
    }

private:
    bool owner_ = true;
};
}  // namespace jpeg_prefetch

class clsSourceImage {
public:
    clsSourceImage() = default;
    clsSourceImage(const clsSourceImage&) = delete;
    clsSourceImage& operator=(const clsSourceImage&) = delete;

    bool SourceImageUsable() const { return !m_SourceImageMissing && !m_SourceImageUnLoadable; }
    // The ID of the picture file's row, made when the file has none yet; the folder is the
    // stored form (relative inside the program folder).
    static int32_t RowIDForFile(const QString& folder, const QString& fileName);
    void Load(int32_t myID);
    int32_t ID() const { return m_ID; }
    QString FileName() const { return m_FileName; }
    void LetFileName(const QString& newFileName);
    QString Path() const { return m_Path; }
    void LetPath(const QString& newPath);
    QString FullPath() const { return m_FullPath; }
    bool FileLoaded() const { return m_FileLoaded; }
    // A new engine image of the held picture (the caller owns it); null when not usable. The
    // held picture may be a reduced one (Reduction above 1).
    std::unique_ptr<ImgX> ImageX() const;
    // The same at full size: a reduced picture is first decoded again in full and kept. A file
    // that can no longer be read raises the engine's error to the caller.
    std::unique_ptr<ImgX> FullImageX();
    // The picture of a JPEG file decoded again at 1/reduction (1, 2, 4 or 8) of its size and
    // turned like the held one, for one draw; the held picture stays as it is. False, with nothing
    // read, for a picture that is not a usable JPEG; a file that can no longer be read raises the
    // engine's error to the caller.
    bool ReadForDraw(int32_t reduction, ImgXByteArray& out) const;
    // 1 when the held picture is the whole picture, else the denominator of its reduction.
    int32_t Reduction() const { return m_Reduction; }
    int32_t PixelsWide() const { return SourceImageUsable() ? m_PixelsWide : 0; }
    int32_t PixelsHigh() const { return SourceImageUsable() ? m_PixelsHigh : 0; }
    int32_t FileType() const { return SourceImageUsable() ? m_FileType : 0; }
    // reduction: the clip only shows the picture small, and a JPEG may be held decoded at
    // 1/reduction (2, 4 or 8) of its size; PixelsWide and PixelsHigh stay the full size.
    void LoadImage(int32_t lngARotate, int32_t reduction = 1);
    void UnLoadImage();
    void SetRotation(int32_t lngNewRotate);
    void CheckImageFile(const QString& strPath);
    bool SourceImageMissing() const { return m_SourceImageMissing; }
    bool SourceImageUnLoadable() const { return m_SourceImageUnLoadable; }

    // The held picture bytes (a single byte when none is held).
    const ImgXByteArray& PictureBytes() const { return m_PictureBytes; }
    int32_t AppliedRotation() const { return m_AppliedRotation; }

private:
    void GoToMe();
    void FreePicture();

    int32_t m_ID = 0;
    QString m_FileName;
    QString m_Path;
    QString m_FullPath;
    ImgXByteArray m_PictureBytes{{{0, 0}}, {0}};
    int32_t m_FileType = 0;
    int32_t m_PixelsWide = 0;
    int32_t m_PixelsHigh = 0;
    int32_t m_AppliedRotation = 0;
    int32_t m_Reduction = 1;
    bool m_FileLoaded = false;
    bool m_SourceImageMissing = false;
    bool m_SourceImageUnLoadable = false;
};
