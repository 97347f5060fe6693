// The printer object over the printer library.

#include "src/printer/clsTYPrinter.h"

#include <QFile>
#include <QFontInfo>

#include "platform/common/ProgramError.h"
#include "platform/common/WholeCharacters.h"
#include "platform/typrint/TYPrint.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/printer/Printer.h"
#include "src/printer/modUtilitiesFont.h"
#include "src/settings/clsUniqueInfo.h"

namespace {

// The printer object that readied the library's printer last; only it releases the printer at
// its end, so that dropping an older object never takes the printer from a newer one.
clsTYPrinter* g_owner = nullptr;

// Faces that our fonts stand in for with the very same metrics: text laid out for the face asked
// for lies exactly as it will print, so the album data keep the Windows face name.
bool IsMetricTwin(const QString& asked, const QString& family) {
    const QString twin = gdi::MetricTwin(asked);
    return !twin.isEmpty() && family.compare(twin, Qt::CaseInsensitive) == 0;
}

// The face the printer selected for the font in the DC: the family drawn, or the face asked for
// when the family drawn is its metric twin. A stand-in with other metrics ("MS Sans Serif" drawn
// by Liberation Sans) gives the family drawn, so that the caption's font tells what prints.
QString SelectedFace(gdi::HDC hdc) {
    auto font = std::static_pointer_cast<gdi::FontObject>(gdi::GetCurrentObject(hdc, gdi::ObjectType::Font));
    if (!font) return QString();
    const QString asked = common::LeftWhole(font->logFont.lfFaceName, 31);
    const QString family = QFontInfo(font->font).family();
    if (IsMetricTwin(asked, family)) return asked.trimmed();
    return family;
}

bool SavePrinterSettings() {
    if (!Settings::UniqueInfo) RaiseObjectNotSet(QStringLiteral("clsTYPrinter"));
    return Settings::UniqueInfo->SavePrnSettings();
}

}  // namespace

clsTYPrinter::clsTYPrinter() {
    Traced(QStringLiteral("clsTYPrinter.Class_Initialize"), [&] {
        m_Readied = false;
        m_ResolutionX = 1.0;
        m_ResolutionY = 1.0;
    });
}

clsTYPrinter::~clsTYPrinter() {
    try {
        if (g_owner == this) {
            typrint::TYReleasePrinter();
            g_owner = nullptr;
        }
    } catch (...) {
    }
}

bool clsTYPrinter::ReadyPrinter(QWidget* parentWindow, const QString& deviceName, const QString& driverName) {
    return Traced(QStringLiteral("clsTYPrinter.ReadyPrinter"), [&]() -> bool {
        m_DeviceName = deviceName;
        m_DriverName = driverName;
        if (m_Readied) {
            typrint::TYReleasePrinter();
            if (g_owner == this) g_owner = nullptr;
        }
        const QString name = MakeDevModeFileName(m_DeviceName);
        QString path = name.isEmpty() ? QString() : ui::ProgramFolder() + QLatin1Char('/') + name;
        if (!SavePrinterSettings()) {
            if (!path.isEmpty() && modCommon::FileExists(path)) QFile::remove(path);
            path.clear();
        }
        int32_t result = typrint::TYReadyPrinter(parentWindow, m_DeviceName, m_DriverName, path);
        if (result == 0 && !path.isEmpty() && modCommon::FileExists(path)) {
            // The kept settings may be what the printer refuses: start again from fresh ones.
            QFile::remove(path);
            result = typrint::TYReadyPrinter(parentWindow, m_DeviceName, m_DriverName, path);
        }
        if (result != 0) {
            m_Readied = true;
            g_owner = this;
            SetPortrait();
            StoreGeometry();
            return true;
        }
        m_Readied = false;
        if (g_owner == this) g_owner = nullptr;
        return false;
    });
}

bool clsTYPrinter::AStartDoc(bool isPortrait, const QString& title) {
    return Traced(QStringLiteral("clsTYPrinter.AStartDoc"), [&]() -> bool {
        m_DocInfo = gdi::DOCINFO{12, title, QString()};
        if (isPortrait)
            SetPortrait();
        else
            SetLandscape();
        const gdi::HDC dc = DC();
        if (gdi::StartDoc(dc, m_DocInfo) <= 0) return false;
        if (gdi::StartPage(dc) > 0) return true;
        // The job started but its page did not: drop the job, or no later job could start.
        gdi::AbortDoc(dc);
        return false;
    });
}

bool clsTYPrinter::AEndDoc(bool pageFinished) {
    return Traced(QStringLiteral("clsTYPrinter.AEndDoc"), [&]() -> bool {
        const gdi::HDC dc = DC();
        gdi::EndPage(dc);
        if (!pageFinished && m_DeviceName == QLatin1String(typrint::PdfPrinterName)) {
            gdi::AbortDoc(dc);
            return true;
        }
        // The job's end is where a spooler that refuses it, or a file that cannot be written,
        // shows: such a page has not been printed.
        return gdi::EndDoc(dc) > 0;
    });
}

int32_t clsTYPrinter::ShowPrinterDialog() {
    return Traced(QStringLiteral("clsTYPrinter.ShowPrinterDialog"), [&]() -> int32_t {
        Printer::MainWindowSeat()->SetEnabled(false);
        Printer::ToolWindowSeat()->SetEnabled(false);
        const int32_t result = typrint::TYSetupDialog();
        if (result != 2) {
            SetPortrait();
            StoreGeometry();
        }
        Printer::MainWindowSeat()->SetEnabled(true);
        Printer::ToolWindowSeat()->SetEnabled(true);
        return result;
    });
}

QString clsTYPrinter::MakeDevModeFileName(const QString& deviceName) {
    return Traced(QStringLiteral("clsTYPrinter.MakeDevModeFileName"), [&]() -> QString {
        const QString name = deviceName.trimmed();
        QString cleaned;
        for (QChar c : name) {
            if (IsGoodChar(c))
                cleaned.append(c);
            else if (c == QLatin1Char(' '))
                cleaned.append(QLatin1Char('_'));
            else if (IsGoodCharz(c))
                cleaned.append(QLatin1Char('z'));
            else
                cleaned.append(QLatin1Char('v'));
        }
        if (cleaned.isEmpty()) return QString();
        return QStringLiteral("TYP_") + cleaned + QStringLiteral(".dat");
    });
}

bool clsTYPrinter::IsGoodChar(QChar c) {
    return Traced(QStringLiteral("clsTYPrinter.IsGoodChar"), [&]() -> bool {
        return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789").contains(c);
    });
}

bool clsTYPrinter::IsGoodCharz(QChar c) {
    return Traced(QStringLiteral("clsTYPrinter.IsGoodCharz"),
                  [&]() -> bool { return QStringLiteral("/\\;:*.").contains(c); });
}

void clsTYPrinter::CheckApiResult(bool failed, int32_t errorNumber, const QString& objectName,
                                  const QString& procName, const QString& callName) {
    if (failed)
        throw ProgramError(errorNumber, QStringLiteral("API Error: ") + callName,
                           objectName + QLatin1Char(' ') + procName);
}

void clsTYPrinter::CheckFont(clsTYFont& font) {
    Traced(QStringLiteral("clsTYPrinter.CheckFont"), [&] {
        const QString obj = QStringLiteral("clsTYPrinter");
        const QString proc = QStringLiteral("CheckFont");
        gdi::LogFont lf;
        modUtilities::TYFontToLogFont(lf, font, m_ResolutionY);
        const gdi::HDC dc = DC();
        const int oldMode = gdi::SetMapMode(dc, gdi::MM_TEXT);
        gdi::HFONT created = gdi::CreateFontIndirect(lf);
        CheckApiResult(!created, 19, obj, proc, QStringLiteral("CreateFontIndirect"));
        gdi::SelectedObject selected(dc, created);
        CheckApiResult(!selected, 12, obj, proc, QStringLiteral("SelectObject"));
        // The face name as an 80-character buffer gives it back: at most 79 characters.
        const QString face = common::LeftWhole(SelectedFace(dc), 79);
        CheckApiResult(face.isEmpty(), 24, obj, proc, QStringLiteral("GetTextFace"));
        font.LetName(face);
        gdi::TEXTMETRIC tm;
        CheckApiResult(!gdi::GetTextMetrics(dc, tm), 25, obj, proc, QStringLiteral("GetTextMetrics"));
        font.LetSize(double(tm.tmHeight - tm.tmInternalLeading) / m_ResolutionY * 72.0);
        selected.Restore();
        gdi::SetMapMode(dc, oldMode);
        gdi::DeleteObject(created);
    });
}

void clsTYPrinter::DefaultSettings() {
    typrint::TYDefaultSettings();
    SetPortrait();
    StoreGeometry();
}

// The extent of the text in the font on the printer, in printer pixels.
gdi::SIZE clsTYPrinter::TextExtent(const QString& text, const clsTYFont& font) {
    gdi::LogFont lf;
    modUtilities::TYFontToLogFont(lf, font, m_ResolutionY);
    gdi::HFONT created = gdi::CreateFontIndirect(lf);
    if (!created) throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("CreateFontIndirect"));
    gdi::SIZE size;
    modUtilities::APIStrSize(DC(), created, text, size);
    gdi::DeleteObject(created);
    return size;
}

double clsTYPrinter::TextHeightTwips(const QString& text, const clsTYFont& font) {
    return double(TextExtent(text, font).cy) / m_ResolutionY * 1440.0;
}

double clsTYPrinter::TextWidthTwips(const QString& text, const clsTYFont& font) {
    return double(TextExtent(text, font).cx) / m_ResolutionX * 1440.0;
}

gdi::HDC clsTYPrinter::DC() { return typrint::TYPrinterDC(); }

void clsTYPrinter::SetPortrait() {
    typrint::TYSetPortrait();
    GetSizeValues();
}

void clsTYPrinter::SetLandscape() {
    typrint::TYSetLandscape();
    GetSizeValues();
}

void clsTYPrinter::GetSizeValues() {
    Traced(QStringLiteral("clsTYPrinter.GetSizeValues"), [&] {
        const gdi::HDC dc = DC();
        m_ResolutionX = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSX);
        if (m_ResolutionX < 1) m_ResolutionX = 1;
        m_ResolutionY = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY);
        if (m_ResolutionY < 1) m_ResolutionY = 1;
        m_PaperHeight = gdi::GetDeviceCaps(dc, gdi::PHYSICALHEIGHT) / m_ResolutionY;
        m_PaperWidth = gdi::GetDeviceCaps(dc, gdi::PHYSICALWIDTH) / m_ResolutionX;
        m_PrintHeight = gdi::GetDeviceCaps(dc, gdi::VERTRES) / m_ResolutionY;
        m_PrintWidth = gdi::GetDeviceCaps(dc, gdi::HORZRES) / m_ResolutionX;
        m_TopOffset = gdi::GetDeviceCaps(dc, gdi::PHYSICALOFFSETY) / m_ResolutionY;
        m_LeftOffset = gdi::GetDeviceCaps(dc, gdi::PHYSICALOFFSETX) / m_ResolutionX;
    });
}

void clsTYPrinter::StoreGeometry() {
    Printer::PrinterInfo().StorePrinterInfo(m_PaperWidth, m_PaperHeight, m_PrintWidth, m_PrintHeight,
                                            m_LeftOffset, m_TopOffset, m_ResolutionX, m_ResolutionY);
}
