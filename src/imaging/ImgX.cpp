// The image object: attributes, the operation frame, progress runs, Render and overlays.

#include "src/imaging/ImgX.h"

#include <sys/resource.h>

#include <QFile>
#include <cmath>
#include <limits>

#include "platform/common/ProgramError.h"
#include "platform/isource/ISPixelOps.h"
#include "platform/isource/Limits.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/core/modCommon.h"
#include "src/imaging/Globals.h"
#include "src/imaging/ImgXBitmaps.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"
#include "src/imaging/ImgX_Support.h"
#include "src/imaging/modUtilitiesImgX.h"

namespace {

// Process-wide state of the engine: the image that holds the library's progress callback, the
// last percent reported through it, and the shared support object.
ImgX* g_progressOwner = nullptr;
// -1 means that no percent has been reported; it cannot equal a real percent, which lies in
// 0..100.
int32_t g_lastPercent = -1;

// Returned by reference so that the first image's constructor can fill it. The static pointer
// keeps its own share, so the support object outlives the images and is reused by later ones.
std::shared_ptr<ImgX_Support>& SharedSupport() {
    static std::shared_ptr<ImgX_Support> support;
    return support;
}

// Since this never returns, the cases of StoreAttrib that end in it need no return and cannot fall
// through into the next case.
[[noreturn]] void Refuse(const QString& source, const QString& description) {
    throw ProgramError(ErrNo::InvalidCall, description, source);
}

QString AttribSource(const char* name) {
    return QStringLiteral("ImgX.Attrib(") + QLatin1String(name) + QStringLiteral(")");
}

// The value as a number; a value that does not convert is a type mismatch.
double ToNumber(const QVariant& v, const QString& source) {
    bool ok = false;
    double d = 0;
    // True counts as -1, not 1. A numeric attribute given True therefore fails a lower limit such
    // as the one for JPG quality, while ToBool still sees a value other than 0.
    if (v.typeId() == QMetaType::Bool)
        d = v.toBool() ? -1 : 0, ok = true;
    else
        d = v.toDouble(&ok);
    // Text such as "nan" or "inf" can convert successfully, so the finite test is needed besides
    // the conversion flag.
    if (!ok || !std::isfinite(d))
        throw ProgramError(ErrNo::TypeMismatch, QStringLiteral("Type mismatch"), source);
    return d;
}

int32_t ToLong(const QVariant& v, const QString& source) {
    const double d = ToNumber(v, source);
    try {
        return modCommon::RoundToLong(d);
    } catch (ProgramError& e) {
        // The exception is caught by reference and thrown on with the plain throw, so the caller
        // gets the same number and description with the attribute's name as the source.
        e.Source = source;
        throw;
    }
}

// The words "true" and "false" are accepted in any letter case and with blanks around them. Other
// text has to be a number: "0" is false, "2" is true, and "yes" is a type mismatch.
bool ToBool(const QVariant& v, const QString& source) {
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true")) return true;
        if (s == QLatin1String("false")) return false;
    }
    return ToNumber(v, source) != 0;
}

// An OLE colour given as a number: 32 bits, whether written signed or unsigned.
uint32_t ToColor(const QVariant& v, const QString& source) {
    const double d = std::nearbyint(ToNumber(v, source));
    if (d < double(std::numeric_limits<int32_t>::min()) || d > double(std::numeric_limits<uint32_t>::max()))
        throw ProgramError(ErrNo::Overflow, QStringLiteral("Overflow"), source);
    // A negative value goes through int32_t first, because converting a negative double straight
    // to an unsigned type is undefined. Both -1 and 4294967295 come out as 0xFFFFFFFF.
    return d < 0 ? uint32_t(int32_t(d)) : uint32_t(d);
}

// The attribute's value is the index into this table, while attr_ holds the code found there:
// setting 2 stores 32773, and Attrib turns 32773 back into 2. A change of order changes the
// meaning of the attribute for callers.
constexpr int32_t kTiffCodes[4] = {1, 7, 32773, 32946};

bool IsKnownRasterOp(uint32_t rop) {
    switch (rop) {
        case gdi::BLACKNESS:
        case gdi::NOTSRCERASE:
        case gdi::NOTSRCCOPY:
        case gdi::SRCERASE:
        case gdi::DSTINVERT:
        case gdi::PATINVERT:
        case gdi::SRCINVERT:
        case gdi::SRCAND:
        case gdi::MERGEPAINT:
        case gdi::MERGECOPY:
        case gdi::SRCCOPY:
        case gdi::SRCPAINT:
        case gdi::PATCOPY:
        case gdi::PATPAINT:
        case gdi::WHITENESS:
            return true;
        default:
            return false;
    }
}

// Render's drawing: the From rectangle of the drawing image stretched into the To rectangle,
// colour on colour. Sizes of 0 mean the image's whole extent (From) and the From size (To).
void StretchRendered(gdi::HDC hdc, const QImage& image, int32_t FromX, int32_t FromY, int32_t FromW,
                     int32_t FromH, int32_t ToX, int32_t ToY, int32_t ToW, int32_t ToH, uint32_t RasterOp) {
    if (FromW == 0) FromW = image.width();
    if (FromH == 0) FromH = image.height();
    // The To sizes are filled in after the From sizes because they fall back on them. With all
    // four at 0, a 200 by 100 image is drawn as 200 by 100.
    if (ToW == 0) ToW = FromW;
    if (ToH == 0) ToH = FromH;
    // The device context belongs to the caller, so its stretch mode is remembered here and put
    // back after the drawing.
    const int previous = gdi::SetStretchBltMode(hdc, gdi::COLORONCOLOR);
    gdi::StretchImage(hdc, ToX, ToY, ToW, ToH, image, FromX, FromY, FromW, FromH, RasterOp);
    gdi::SetStretchBltMode(hdc, previous);
}

// Amounts of memory in bytes, as the system memory status gives them.
struct MemoryAmounts {
    int32_t load = 0;
    double totalPhys = 0, availPhys = 0, totalPage = 0, availPage = 0, totalVirtual = 0, availVirtual = 0;
};

// Finds a line such as "MemTotal:   16384 kB" and returns bytes, here 16777216. The colon is part
// of the search so that a longer name beginning with the key does not match. A missing key or a
// line without a value gives 0.
double MeminfoValue(const QByteArray& text, const char* key) {
    const qsizetype at = text.indexOf(QByteArray(key) + ':');
    if (at < 0) return 0;
    const qsizetype end = text.indexOf('\n', at);
    const QByteArray line = text.mid(at, end < 0 ? -1 : end - at);
    // simplified() shrinks the padding to single blanks, which puts the number in the second part
    // however wide the column is.
    const QList<QByteArray> parts = line.simplified().split(' ');
    return parts.size() >= 2 ? parts[1].toDouble() * 1024.0 : 0;  // kB
}

MemoryAmounts ReadMemoryAmounts() {
    MemoryAmounts m;
    QFile info(QStringLiteral("/proc/meminfo"));
    if (info.open(QIODevice::ReadOnly)) {
        const QByteArray text = info.readAll();
        m.totalPhys = MeminfoValue(text, "MemTotal");
        m.availPhys = MeminfoValue(text, "MemAvailable");
        const double swapTotal = MeminfoValue(text, "SwapTotal"), swapFree = MeminfoValue(text, "SwapFree");
        // The page file of the memory status is the commit limit: memory and swap together.
        m.totalPage = m.totalPhys + swapTotal;
        m.availPage = m.availPhys + swapFree;
        // The percentage in use, with the fraction cut off: 16 GB in all and 4 GB available give
        // 75. The test avoids a division by zero when the total could not be read.
        if (m.totalPhys > 0) m.load = int32_t((m.totalPhys - m.availPhys) * 100.0 / m.totalPhys);
    }
    // The address space counts as limited only when the process has a finite limit; otherwise, or
    // when the query fails, 2^47 bytes is taken as the total.
    rlimit limit{};
    m.totalVirtual = (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
                         ? double(limit.rlim_cur)
                         : double(int64_t(1) << 47);
    QFile status(QStringLiteral("/proc/self/status"));
    double used = 0;
    if (status.open(QIODevice::ReadOnly)) used = MeminfoValue(status.readAll(), "VmSize");
    // The limit can be lower than what the process has already mapped, so the difference is kept
    // from going negative.
    m.availVirtual = std::max(0.0, m.totalVirtual - used);
    return m;
}

}  // namespace

// ---- Creation and end -----------------------------------------------------------------------

ImgX::ImgX() {
    modUtilities::CountImgXCreated();
    textBlocks_ = ImgX_TextBlocks::Create();
    // Export and import receive the image while it is still under construction and before pBuffer
    // is set, so their constructors must not reach for the buffer.
    pExport = std::make_unique<ImgX_Export>(this);
    pImport = std::make_unique<ImgX_Import>(this);
    pBuffer = std::make_unique<ImgX_Buffer>();
    pBuffer->f_SetOwner(this);
    if (!SharedSupport()) SharedSupport() = std::make_shared<ImgX_Support>();
    pSupport = SharedSupport();
    isource::ISSetHBITMAPCreateMethod(1);
    attr_.DotsPerInchX = ScreenDpiX();
    attr_.DotsPerInchY = ScreenDpiY();
}

ImgX::~ImgX() {
    modUtilities::CountImgXDestroyed();
    // An image that ends while it holds the progress callback gives it back.
    if (g_progressOwner == this) {
        isource::ISSetCallback({});
        g_progressOwner = nullptr;
        g_lastPercent = -1;
    }
    textBlocks_->Clear();
}

int32_t ImgX::ScreenDpiX() {
    // An inch has 1440 twips, so 15 twips per pixel give 96 dots per inch. The lower bound of 1
    // prevents a division by zero.
    return modCommon::RoundToLong(1440.0 / std::max(ui::Screen().TwipsPerPixelX, 1));
}
int32_t ImgX::ScreenDpiY() {
    return modCommon::RoundToLong(1440.0 / std::max(ui::Screen().TwipsPerPixelY, 1));
}

// 10485.76 is a hundredth of 1048576, so the rounding acts on hundredths of a megabyte: 1572864
// bytes become 150 and then 1.5.
double ImgX::MemoryMegabytes(double bytes) { return std::nearbyint(bytes / 10485.76) / 100.0; }

// ---- Attributes -------------------------------------------------------------------------------

QVariant ImgX::Attrib(int32_t attr) const {
    // An unknown attribute number reads as an invalid QVariant without an error, whereas setting
    // one through LetAttrib raises an error.
    switch (attr) {
        case ixaBitsPerPixel:
            // The depth is asked of the current buffer and is not kept in attr_, so it follows
            // each newly installed buffer.
            return pBuffer->ColorDepth();
        case ixaBMPOption:
            return attr_.BMPOption;
        case ixaDotsPerInchX:
            return attr_.DotsPerInchX;
        case ixaDotsPerInchY:
            return attr_.DotsPerInchY;
        case ixaChangedEvents:
            return attr_.ChangedEvents;
        case ixaProgressEvents:
            return attr_.ProgressEvents;
        case ixaMemoryStatusEvents:
            return attr_.MemoryStatusEvents;
        case ixaHBITMAPType:
            return attr_.HBITMAPType;
        case ixaIconBackColor:
            return attr_.IconBackColor;
        case ixaJPGCommentKeys:
            return attr_.JPGCommentKeys;
        case ixaJPGDCT:
            return attr_.JPGDCT;
        case ixaJPGOption:
            return attr_.JPGOption;
        case ixaJPGQuality:
            return attr_.JPGQuality;
        case ixaLastFileName:
            return attr_.LastFileName;
        case ixaLastFilePath:
            return attr_.LastFilePath;
        case ixaLastFileType:
            return attr_.LastFileType;
        case ixaPNGValue:
            return attr_.PNGValue;
        case ixaWMFBackColor:
            return attr_.WMFBackColor;
        case ixaWMFDefHeight:
            return attr_.WMFDefHeight;
        case ixaWMFDefWidth:
            return attr_.WMFDefWidth;
        case ixaWMFOption:
            return attr_.WMFOption;
        case ixaPNGOption:
            return attr_.PNGOption;
        case ixaProgressText:
            return attr_.ProgressText;
        case ixaTIFCompression:
            // Looks the stored code up backwards, since callers deal in the index 0..3; a code
            // that is not in the table reads as 0.
            for (int i = 0; i < 4; ++i) {
                if (kTiffCodes[i] == attr_.TIFCompression) return i;
            }
            return 0;
        default:
            return {};
    }
}

void ImgX::LetAttrib(int32_t attr, const QVariant& v) {
    // A refused or unconvertible value leaves through the one error routine, like every other
    // error of the image.
    try {
        StoreAttrib(attr, v);
    } catch (const ProgramError& e) {
        // Number, source and description pass through unchanged, but a progress run held by this
        // image is ended before the error leaves.
        f_RaiseFailure(e.Number, e.Source, e.Description);
    }
}

// Each case converts and checks the value before it assigns, so a refused value leaves the
// attribute as it was. The errors thrown here do not end a progress run; call this through
// LetAttrib, which sees to that.
void ImgX::StoreAttrib(int32_t attr, const QVariant& v) {
    switch (attr) {
        case ixaBitsPerPixel:
            Refuse(AttribSource("ixaBitsPerPixel"), QStringLiteral("ixaBitsPerPixel is read only."));
        case ixaBMPOption:
            attr_.BMPOption = ToBool(v, AttribSource("ixaBMPOption"));
            return;
        case ixaDotsPerInchX:
        case ixaDotsPerInchY: {
            const QString source =
                AttribSource(attr == ixaDotsPerInchX ? "ixaDotsPerInchX" : "ixaDotsPerInchY");
            // The limit is tested after rounding, so 0.4 becomes 0 and is refused.
            const int32_t dpi = ToLong(v, source);
            if (dpi < 1) Refuse(source, QStringLiteral("Invalid DPI Value."));
            (attr == ixaDotsPerInchX ? attr_.DotsPerInchX : attr_.DotsPerInchY) = dpi;
            return;
        }
        case ixaChangedEvents:
            attr_.ChangedEvents = ToBool(v, AttribSource("ixaChangedEvents"));
            return;
        case ixaProgressEvents:
            attr_.ProgressEvents = ToBool(v, AttribSource("ixaProgressEvents"));
            return;
        case ixaMemoryStatusEvents:
            attr_.MemoryStatusEvents = ToBool(v, AttribSource("ixaMemoryStatusEvents"));
            return;
        case ixaHBITMAPType: {
            const QString source = AttribSource("ixaHBITMAPType");
            const int32_t t = ToLong(v, source);
            if (t < 0 || t > 1)
                Refuse(source,
                       QStringLiteral("Invalid Value.  Must be 0=CreateDIBitmap or 1=CreateDIBSection."));
            attr_.HBITMAPType = t;
            // attr_ only remembers the choice for reading back; the library has to be told
            // separately.
            isource::ISSetHBITMAPCreateMethod(t);
            return;
        }
        case ixaIconBackColor:
        case ixaWMFBackColor: {
            const QString source =
                AttribSource(attr == ixaIconBackColor ? "ixaIconBackColor" : "ixaWMFBackColor");
            // What is stored is the translated colour, so reading the attribute can give another
            // number than the one set. -1 is the translator's answer for a colour it cannot
            // resolve.
            const int32_t translated = pSupport->TranslateColor(ToColor(v, source), 0);
            if (translated == -1) Refuse(source, QStringLiteral("Invalid Color Value"));
            (attr == ixaIconBackColor ? attr_.IconBackColor : attr_.WMFBackColor) = uint32_t(translated);
            return;
        }
        case ixaJPGCommentKeys:
            attr_.JPGCommentKeys = ToBool(v, AttribSource("ixaJPGCommentKeys"));
            return;
        case ixaJPGDCT: {
            const QString source = AttribSource("ixaJPGDCT");
            const int32_t dct = ToLong(v, source);
            if (dct < 0 || dct > 3)
                Refuse(source,
                       QStringLiteral(
                           "Invalid Value.  Must be 0=Default, 1=Accurate, 2=Fast or 3=FloatingPoint."));
            attr_.JPGDCT = dct;
            return;
        }
        case ixaJPGOption:
            attr_.JPGOption = ToBool(v, AttribSource("ixaJPGOption"));
            return;
        case ixaJPGQuality: {
            const QString source = AttribSource("ixaJPGQuality");
            const int32_t q = ToLong(v, source);
            if (q < 1 || q > 100) Refuse(source, QStringLiteral("Invalid Value.  Must be within 1 and 100."));
            attr_.JPGQuality = q;
            return;
        }
        case ixaLastFileName:
            Refuse(AttribSource("ixaLastFileName"),
                   QStringLiteral("ImgX.Attrib(ixaLastFileName) is Read Only."));
        case ixaLastFilePath:
            Refuse(AttribSource("ixaLastFilePath"),
                   QStringLiteral("ImgX.Attrib(ixaLastFilePath) is Read Only."));
        case ixaLastFileType:
            Refuse(AttribSource("ixaLastFileType"),
                   QStringLiteral("ImgX.Attrib(ixaLastFileType) is Read Only."));
        case ixaPNGValue:
            attr_.PNGValue = ToNumber(v, AttribSource("ixaPNGValue"));
            return;
        case ixaWMFDefHeight:
        case ixaWMFDefWidth: {
            const QString source =
                AttribSource(attr == ixaWMFDefHeight ? "ixaWMFDefHeight" : "ixaWMFDefWidth");
            const int32_t n = ToLong(v, source);
            if (n < 1) Refuse(source, QStringLiteral("Invalid Value.  Must be greater than 0."));
            (attr == ixaWMFDefHeight ? attr_.WMFDefHeight : attr_.WMFDefWidth) = n;
            return;
        }
        case ixaWMFOption:
            attr_.WMFOption = ToBool(v, AttribSource("ixaWMFOption"));
            return;
        case ixaPNGOption:
            attr_.PNGOption = ToBool(v, AttribSource("ixaPNGOption"));
            return;
        case ixaProgressText:
            Refuse(AttribSource("ixaProgressText"), QStringLiteral("ixaProgressText is read only."));
        case ixaTIFCompression: {
            const QString source = AttribSource("ixaTIFCompression");
            // The value is compared unrounded, unlike the other numeric choices: 1.4 is refused
            // here and does not become 1.
            const double d = ToNumber(v, source);
            for (int i = 0; i < 4; ++i) {
                if (d == i) {
                    attr_.TIFCompression = kTiffCodes[i];
                    return;
                }
            }
            Refuse(source, QStringLiteral("Invalid Compression Code."));
        }
        default:
            Refuse(AttribSource("ixaLastFileType"), QStringLiteral("Invalid Attribute Parameter."));
    }
}

// The engine's own way to set the attributes that LetAttrib refuses as read only. Attribute
// numbers not listed here are ignored without an error.
void ImgX::f_SetReadOnlyAttrib(int32_t attr, const QString& v) {
    switch (attr) {
        case ixaLastFileName:
            attr_.LastFileName = v;
            return;
        case ixaLastFilePath:
            attr_.LastFilePath = v;
            return;
        case ixaProgressText:
            attr_.ProgressText = v;
            return;
        case ixaLastFileType:
            // Text that is not a whole number becomes 0, because toInt returns 0 when it fails.
            attr_.LastFileType = v.trimmed().toInt();
            return;
        default:
            return;
    }
}

// ---- Progress ---------------------------------------------------------------------------------

void ImgX::f_StartProgress(const QString& source, const QString& progressText) {
    // The text is stored even when no run begins, so it can be read with progress events switched
    // off.
    attr_.ProgressText = progressText;
    // Only one image at a time can hold the callback. An operation of a second image inside the
    // run goes on without events, and since its runActive_ stays false, its f_EndProgress leaves
    // the holder's run alone.
    if (g_progressOwner || !attr_.ProgressEvents) return;
    g_progressOwner = this;
    // Must be set before the opening event: if the handler cancels, f_RaiseError relies on this
    // flag to take the callback away again before it throws.
    runActive_ = true;
    isource::ISSetCallback(
        [](int64_t done, int64_t total) { return ImgXGlobals::ProgressCallback(done, total) != 0; });
    int32_t percent = 0;
    bool cancel = false;
    if (Progress) Progress(percent, cancel);
    // The opening event has already reported 0, so the callback does not report 0 a second time.
    g_lastPercent = 0;
    if (cancel)
        f_RaiseError(ImgXErr::Aborted, source + QStringLiteral(".f_StartProgress"),
                     QStringLiteral("Operation Aborted"));
}

void ImgX::f_RaiseProgress(int32_t& percent, bool& cancel) {
    if (attr_.ProgressEvents && Progress) Progress(percent, cancel);
}

void ImgX::f_EndProgress() {
    if (!runActive_) return;
    isource::ISSetCallback({});
    // Handlers can count on a closing 100: after a last report of 97 one more event is sent, after
    // a reported 100 none. A cancelled or failed run gets it too, because the error path also
    // comes through here.
    if (g_lastPercent < 100) {
        int32_t percent = 100;
        bool cancel = false;
        try {
            if (Progress) Progress(percent, cancel);
        } catch (...) {
            // The answer to the closing event is ignored; the run ends regardless.
        }
    }
    // Cleared after the closing event, so an operation that another image starts from within the
    // handler cannot take over the callback while this run is still ending.
    g_lastPercent = -1;
    g_progressOwner = nullptr;
    runActive_ = false;
}

void ImgX::f_RaiseError(int32_t errNumber, const QString& source, const QString& description) {
    // The base number is library code 0, "OK", so nothing is thrown and the call returns. Callers
    // that must not go on afterwards use f_RaiseFailure instead.
    if (errNumber == ImgXGlobals::kISErrorBase) return;
    f_RaiseFailure(errNumber, source, description);
}

void ImgX::f_RaiseFailure(int32_t errNumber, const QString& source, const QString& description) {
    // The run has to end before the throw, which skips the operation's own closing call.
    // f_EndProgress swallows handler errors, so they cannot replace the error being raised.
    if (runActive_) f_EndProgress();
    throw ProgramError(errNumber, description, source);
}

void ImgX::f_RaiseLibraryError(const QString& source) {
    int32_t err = ImgXGlobals::LastISError();
    // Called when a library function has failed; if the library names no error, the code for an
    // unexpected one takes its place, so that an exception is thrown in any case.
    if (err == ImgXGlobals::kISErrorBase) err = ImgXGlobals::kISErrorBase + isource::kErrUnexpected;
    f_RaiseFailure(err, source, ImgXGlobals::ISErrorText(err));
}

int32_t ImgXGlobals::ProgressCallback(int64_t done, int64_t total) {
    try {
        const int32_t percent = ProgressPercent(done, total);
        // Reports only a change of the whole percent, so 10000 steps cause about a hundred events
        // and not 10000. Skipped calls answer 1, which lets the library go on.
        if (percent == g_lastPercent || !g_progressOwner) return 1;
        g_lastPercent = percent;
        // The handler gets a copy, so a change it makes to the percent does not disturb the
        // comparison with g_lastPercent.
        int32_t p = percent;
        bool cancel = false;
        try {
            g_progressOwner->f_RaiseProgress(p, cancel);
        } catch (...) {
            // An error in the holder's handler does not stop the library's work.
        }
        // cancel is filled by reference, so a request made before the handler threw still stops
        // the work.
        return cancel ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

// ---- Commit and memory ---------------------------------------------------------------------------

void ImgX::InstallBuffer(std::unique_ptr<ImgX_Buffer> buffer) {
    // The old buffer is detached from the image before the assignment lets go of it. The new
    // buffer must not be null, as it is used right after the move.
    pBuffer->f_SetOwner(nullptr);
    pBuffer = std::move(buffer);
    pBuffer->f_SetOwner(this);
}

void ImgX::f_CommitBuffer(std::unique_ptr<ImgX_Buffer> newBuffer, const QString& undoText) {
    isChanged_ = true;
    // The undo ring takes the old buffer when it has slots; otherwise it is released below.
    f_FeedUndoRing(undoText);
    // This step overwrites pBuffer, so it has to follow the undo ring. The events come after it,
    // so that their handlers already find the new picture in place.
    InstallBuffer(std::move(newBuffer));
    f_RaiseMemoryStatus();
    if (attr_.ChangedEvents && Changed) Changed();
}

void ImgX::f_RaiseMemoryStatus() {
    // Checked first so that the system files are not read on every commit when nobody listens.
    if (!attr_.MemoryStatusEvents || !MemoryStatus) return;
    const MemoryAmounts m = ReadMemoryAmounts();
    MemoryStatus(m.load, MemoryMegabytes(m.totalPhys), MemoryMegabytes(m.availPhys),
                 MemoryMegabytes(m.totalPage), MemoryMegabytes(m.availPage), MemoryMegabytes(m.totalVirtual),
                 MemoryMegabytes(m.availVirtual));
}

// ---- Drawing --------------------------------------------------------------------------------------

void ImgX::Render(gdi::HDC hdc, int32_t FromX, int32_t FromY, int32_t FromW, int32_t FromH, int32_t ToX,
                  int32_t ToY, int32_t ToW, int32_t ToH, uint32_t RasterOp) {
    // An empty image returns before the parameters are checked, so even invalid ones raise no
    // error then.
    if (IsEmpty()) return;
    const QString source = QStringLiteral("ImgX.Render");
    if (FromW < 0) f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid FromW Parameter"));
    if (FromH < 0) f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid FromH Parameter"));
    if (ToW < 0) f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid ToW Parameter"));
    if (ToH < 0) f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid ToH Parameter"));
    if (!IsKnownRasterOp(RasterOp))
        f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid RasterOp Parameter"));
    const QImage* dib = pBuffer->DIBPointer();
    // A missing device context is no error: the call ends quietly, but only after the parameters
    // have been checked.
    if (!dib || !hdc) return;
    StretchRendered(hdc, *dib, FromX, FromY, FromW, FromH, ToX, ToY, ToW, ToH, RasterOp);
}

bool RenderByteArray(gdi::HDC hdc, const ImgXByteArray& pixels, int32_t FromX, int32_t FromY, int32_t FromW,
                     int32_t FromH, int32_t ToX, int32_t ToY, int32_t ToW, int32_t ToH, uint32_t RasterOp) {
    int64_t w = 0, h = 0;
    // The sizes are 64-bit, so the product is compared with the pixel limit without the
    // wrap-around that 32 bits would risk.
    if (!pixels.PictureSize(w, h) || w * h > isource::kMaxPixels) return false;
    if (FromW < 0 || FromH < 0 || ToW < 0 || ToH < 0 || !IsKnownRasterOp(RasterOp)) return false;
    // Without a device context the answer is still true, since the picture and the parameters have
    // passed their checks; there is just nothing to draw on.
    if (!hdc) return true;
    // A picture of at most 256 colours is rendered from its exact palette: the same pixels.
    const QImage image =
        imgx_detail::ImageFromPixels(pixels.Data.data(), int32_t(w), int32_t(h), 24, nullptr);
    if (image.isNull()) return false;
    StretchRendered(hdc, image, FromX, FromY, FromW, FromH, ToX, ToY, ToW, ToH, RasterOp);
    return true;
}

// ---- Overlay ---------------------------------------------------------------------------------------

void ImgX::f_OverlayBuffers(std::unique_ptr<ImgX_Buffer>& top, ImgX_Buffer& base, int32_t x, int32_t y,
                            int32_t opacity, int32_t transpColor) {
    // Both buffers are brought to 24 bits because the crop and overlay calls below work on RGB
    // pixels. This changes the caller's buffers themselves, not copies.
    top->ChangeColorDepth(24, true);
    base.ChangeColorDepth(24, true);
    const int32_t tw = top->Width(), th = top->Height();
    // The sums are formed in 64 bits so that a very large x or y cannot overflow and slip past the
    // test.
    if (x < 0 || y < 0 || int64_t(x) + tw > base.Width() || int64_t(y) + th > base.Height()) {
        // The part left of or above the base is cut away. With x = -10, a top width of 100 and a
        // base width of 60, cropLeft is 10, w is min(90, 60) = 60 and x becomes 0.
        const int32_t cropLeft = x < 0 ? -x : 0;
        const int32_t cropTop = y < 0 ? -y : 0;
        if (y < 0) y = 0;
        const int32_t w = std::min(tw - cropLeft, base.Width());
        const int32_t h = std::min(th - cropTop, base.Height());
        auto cropped = std::make_unique<ImgX_Buffer>();
        if (!cropped->Allocate(w, h, 24))
            f_RaiseFailure(ImgXErr::OutOfMemory, QStringLiteral(".GlobalAlloc"),
                           QStringLiteral("Out Of Memory"));
        if (!isource::ISCropRGB(top->Pointer(), tw, th, cropped->Pointer(), cropLeft, cropTop, w, h)) {
            f_RaiseLibraryError(QStringLiteral(".ISCropRGB"));
        }
        // Replaces the caller's top buffer and frees the uncropped one, so Width() and Height()
        // below give the cropped size.
        top = std::move(cropped);
        if (x < 0) x = 0;
    }
    // The opacity arrives as a percentage and the library takes a fraction: 40 becomes 0.4.
    const double alpha = opacity / 100.0;
    bool ok;
    // -1 means that no colour is transparent; with another value the pixels of that colour are
    // handed to the library call as the transparent ones.
    if (transpColor == -1)
        ok = isource::ISOverlayRGB(base.Pointer(), base.Width(), base.Height(), top->Pointer(), top->Width(),
                                   top->Height(), x, y, alpha, 0);
    else
        ok =
            isource::ISOverlayRGBTrans(base.Pointer(), base.Width(), base.Height(), top->Pointer(),
                                       top->Width(), top->Height(), x, y, alpha, uint32_t(transpColor), 0, 0);
    if (!ok) {
        const int32_t err = ImgXGlobals::LastISError();
        f_RaiseError(err, QStringLiteral(".ISOverlayRGB"), ImgXGlobals::ISErrorText(err));
    }
}
