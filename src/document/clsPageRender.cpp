// Drawing a whole page: on the main canvas (elements and clickers only), on the print preview
// (background, elements, annotation block), on the printer (straight onto the printer's context,
// or through an off-screen page stretched onto it) and into a picture file.
//
// Every target's origin is the top-left corner of the printable area; the element renderers
// subtract the printer margins themselves. Elements are drawn bottom first.

#include <QLocale>
#include <cerrno>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "platform/common/ProgramError.h"
#include "platform/gdi/Gdi.h"
#include "platform/isource/Internal.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "src/core/EventPump.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/document/DocumentHost.h"
#include "src/document/PageHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsCaption.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/document/clsSourceImage.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"
#include "src/imaging/modShapes.h"
#include "src/imaging/modWin32api.h"
#include "src/printer/Printer.h"
#include "src/printer/modUtilitiesFont.h"
#include "src/settings/clsUniqueInfo.h"

namespace {

using modCommon::RoundToLong;

constexpr int32_t kWhite = int32_t(gdi::RGB(255, 255, 255));

bool Cancelled() { return document::Progress().Cancelled(); }

void SetPrintStatus(const QString& text) { document::Print().SetPrintStatus(text); }

QString ElementStatus(int32_t i, int32_t n) {
    return QStringLiteral("Rendering Page Element ") + QString::number(i) + QStringLiteral(" of ") +
           QString::number(n);
}

void FillBackground(gdi::HDC hdc, int32_t width, int32_t height, int32_t color) {
    modShapes::TYDrawShape(0, hdc, 0, 0, width, height, color, 1, true);
}

// A page drawn off screen: a 24-bit bitmap made for the main canvas, selected into a memory
// context compatible with it. Both are released when it goes, on every way out.
class OffscreenPage {
public:
    OffscreenPage(int32_t width, int32_t height) {
        const gdi::HDC canvas = document::Main().CanvasDC();
        m_Bitmap = modWin32api::TYCreateDIBSection(canvas, width, height);
        m_DC = gdi::CreateCompatibleDC(canvas);
        if (!m_DC) throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("CreateCompatibleDC"));
        m_Selected.emplace(m_DC.get(), m_Bitmap);
    }
    ~OffscreenPage() { Release(); }
    OffscreenPage(const OffscreenPage&) = delete;
    OffscreenPage& operator=(const OffscreenPage&) = delete;

    gdi::HDC DC() const { return m_DC.get(); }
    void Release() {
        if (!m_DC) return;
        m_Selected.reset();
        gdi::DeleteDC(m_DC);
        m_DC.reset();
        if (m_Bitmap) gdi::DeleteObject(m_Bitmap);
        m_Bitmap.reset();
    }

private:
    gdi::HBITMAP m_Bitmap;
    std::unique_ptr<gdi::DeviceContext> m_DC;
    std::optional<gdi::SelectedObject> m_Selected;
};

// The lines of the annotation block the current album asks for, top first.
std::vector<QString> AnnotationLines(const clsPage& page) {
    const clsAlbum& album = document::CurrentAlbumOrRaise();
    std::vector<QString> lines;
    if (album.PageOfPage())
        lines.push_back(QStringLiteral("Page ") + QString::number(page.Ordinal()) + QStringLiteral(" of ") +
                        QString::number(album.PageCount()));
    if (album.AnnoteWithAlbumTitle()) lines.push_back(album.Name());
    if (album.AnnoteWithDate())
        lines.push_back(QLocale::system().toString(document::Print().Today(), QStringLiteral("MMM d, yyyy")));
    if (album.PrinterDetails())
        lines.push_back(QStringLiteral("Printer Name: ") + document::Print().SelectedPrinterName());
    return lines;
}

// Draws the page number, album name, date and printer name at the foot of the page on the
// target (fx, fy its pixels per printer twip, dpi its font resolution). False when the album
// asks for none of them: nothing is drawn and no font is made.
bool DrawAnnotationBlock(const clsPage& page, gdi::HDC hdc, double fx, double fy, double dpi) {
    const std::vector<QString> lines = AnnotationLines(page);
    if (lines.empty()) return false;

    gdi::LogFont logFont;
    modUtilities::TYFontToLogFont(logFont, QStringLiteral("Arial"), 8, false, false, dpi);
    gdi::HFONT font = gdi::CreateFontIndirect(logFont);
    if (!font) throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("CreateFontIndirect"));
    // The previous font goes back and then ours is deleted, also when a line fails to draw.
    struct DeleteFont {
        gdi::HFONT font;
        ~DeleteFont() { gdi::DeleteObject(font); }
    } deleteFont{font};
    const gdi::SelectedObject selected(hdc, font);
    if (!selected) throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("SelectObject1"));

    gdi::SetBkMode(hdc, gdi::TRANSPARENT);
    gdi::SetTextColor(hdc, gdi::RGB(0, 0, 0));
    const int32_t x = RoundToLong(fx * 144);
    int32_t y = RoundToLong((Printer::PrinterInfo().PrintHeight(page.IsPortrait()) - 1100) * fy);
    for (const QString& line : lines) {
        gdi::SIZE size;
        gdi::GetTextExtentPoint32(hdc, line, size);
        modUtilities::APIDrawText(line, hdc, x, y, size.cx, size.cy);
        y += size.cy;
    }
    return true;
}

}  // namespace

// ---- The screen ----

namespace {

// Starts reading ahead the pictures that `reads` names for the page's picture clips, bottom first.
template <class Reads>
void ReadClipsAhead(const clsPage& page, Reads reads) {
    std::vector<jpeg_prefetch::Request> ahead;
    for (int32_t i = 1; i <= page.PageElementCount(); ++i) {
        const clsPageElement* element = page.PageElementByZOrder(i);
        jpeg_prefetch::Request request;
        if (element->IsPicture() && element->ImageClip() && reads(*element->ImageClip(), request))
            ahead.push_back(request);
    }
    // One picture gains nothing from a worker thread.
    if (ahead.size() > 1) jpeg_prefetch::Start(ahead);
}

}  // namespace

jpeg_prefetch::Held clsPage::ReadPicturesAhead() const {
    ReadClipsAhead(*this, [](const clsImageClip& clip, jpeg_prefetch::Request& request) {
        return clip.ScreenReadAhead(request);
    });
    return {};
}

jpeg_prefetch::Held clsPage::ReadPicturesAheadOnCanvas(double fx, double fy) const {
    ReadClipsAhead(*this, [fx, fy](const clsImageClip& clip, jpeg_prefetch::Request& request) {
        return clip.ScreenReadAheadAt(fx, fy, request);
    });
    return {};
}

jpeg_prefetch::Held clsPage::ReadPicturesAheadFor(double fx, double fy) const {
    ReadClipsAhead(*this, [fx, fy](const clsImageClip& clip, jpeg_prefetch::Request& request) {
        return clip.TargetReadAhead(fx, fy, request);
    });
    return {};
}

void clsPage::RenderToViewingWindow() {
    Traced(QStringLiteral("clsPage.RenderToViewingWindow"), [&] {
        document::MainCanvas& canvas = document::Main();
        const int32_t n = m_ElementCount;
        // Each element still loads, draws and shows in its turn.
        const jpeg_prefetch::Held ahead = ReadPicturesAhead();
        const ElementListWatch watch(*this);
        for (int32_t i = 1; i <= n; ++i) {
            // Inside a repaint of the main canvas the user's input waits until it is over: it could
            // change the elements drawn.
            LetEventsRun(EventPump::WithoutUserInput);
            // A request handled just now may have changed this page's elements or taken the page
            // away: the pass ends here (a change asks for a pass of its own).
            if (watch.Changed()) break;
            clsPageElement* element = PageElementByZOrder(i);
            if (element->IsPicture()) {
                clsImageClip* clip = element->ImageClip();
                if (!clip) RaiseObjectNotSet();
                if (!clip->SourceImageIsLoaded()) {
                    clip->LoadImage();
                    clip->CreateProcessedImage();
                    clip->CreateViewingImage();
                    // A picture that cannot be loaded is explained in a message box, whose loop
                    // runs the messages too.
                    if (watch.Changed()) break;
                }
                clip->RenderToViewingWindow();
            } else if (element->IsCaption()) {
                clsCaption* caption = element->Caption();
                if (!caption) RaiseObjectNotSet();
                caption->RenderToViewingWindow();
            }
            element->SynchronizeClicker();
            canvas.CanvasRefresh();
        }
    });
}

void clsPage::RenderToPreview() {
    Traced(QStringLiteral("clsPage.RenderToPreview"), [&] {
        document::PreviewCanvas& preview = document::Preview();
        SetBgColor();
        if (BgColor() != kWhite)
            FillBackground(preview.CanvasDC(), preview.CanvasWidth(), preview.CanvasHeight(), BgColor());
        const jpeg_prefetch::Held ahead =
            ReadPicturesAheadFor(preview.PixPerPrnTwipX(), preview.PixPerPrnTwipY());
        const int32_t n = m_ElementCount;
        for (int32_t i = 1; i <= n; ++i) {
            preview.CanvasRefresh();
            PageElementByZOrder(i)->RenderToPreview();
        }
        preview.CanvasRefresh();
        const double fx = preview.PixPerPrnTwipX();
        const double fy = preview.PixPerPrnTwipY();
        if (DrawAnnotationBlock(*this, preview.CanvasDC(), fx, fy, fy * 1440)) preview.CanvasRefresh();
    });
}

// ---- The printer ----

QString clsPage::PrintJobTitle(int32_t ordinal) {
    return QStringLiteral("TYPage ") + QString::number(ordinal);
}

bool clsPage::IsPrintJobTitle(const QString& text) {
    const QString prefix = PrintJobTitle(0).chopped(1);
    if (!text.startsWith(prefix)) return false;
    bool ok = false;
    const int32_t ordinal = text.mid(prefix.size()).toInt(&ok);
    return ok && PrintJobTitle(ordinal) == text;
}

bool clsPage::RenderToPrinter() {
    return Settings::UniqueInfo && Settings::UniqueInfo->VirtualPrintRender() ? RenderToPrinterVirtual()
                                                                              : RenderToPrinterNormal();
}

namespace {

// The first steps of both printing methods: a page without elements is explained and skipped,
// then the background status is shown and the cancel flag read. True when the page is to be
// printed.
bool ReadyToPrint(const clsPage& page) {
    if (page.PageElementCount() == 0) {
        ui::MsgBox(QStringLiteral("Page ") + QString::number(page.Ordinal()) +
                       QStringLiteral(" is blank. It will not be printed."),
                   ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Explanation"));
        return false;
    }
    SetPrintStatus(QStringLiteral("Rendering page background"));
    const clsPage::ElementListWatch watch(page);
    LetEventsRun();  // lets the progress window's Cancel button be pressed
    // A page whose elements changed meanwhile (or that has gone) is not printed from stale ones.
    return !watch.Changed() && !Cancelled();
}

}  // namespace

bool clsPage::RenderToPrinterNormal() {
    return Traced(QStringLiteral("clsPage.RenderToPrinterNormal"), [&] {
        if (!ReadyToPrint(*this)) return true;
        SetBgColor();
        clsTYPrinter& printer = Printer::TYPrinter();
        if (!printer.AStartDoc(IsPortrait(), PrintJobTitle(Ordinal()))) return false;
        // An error part-way still ends the job, as an unfinished page, before it is reported.
        bool cancelled = false;
        try {
            const clsPrinterInfo& info = Printer::PrinterInfo();
            const bool portrait = IsPortrait();
            if (BgColor() != kWhite)
                FillBackground(printer.DC(), info.PrintWidthPix(portrait), info.PrintHeightPix(portrait),
                               BgColor());
            // The clips print at their own services' factors.
            ImageClipServices& clips = ClipServices();
            const jpeg_prefetch::Held ahead =
                ReadPicturesAheadFor(clips.PrinterPixPerTwipX(portrait), clips.PrinterPixPerTwipY(portrait));
            const int32_t n = m_ElementCount;
            // Nothing may change the page while the progress window holds the windows; should it
            // change all the same, the job ends as a cancelled one, touching nothing of the page.
            const ElementListWatch watch(*this);
            for (int32_t i = 1; i <= n; ++i) {
                PageElementByZOrder(i)->RenderToPrinter();
                LetEventsRun();
                if (watch.Changed() || Cancelled()) {
                    cancelled = true;
                    break;
                }
            }
            if (!cancelled)
                DrawAnnotationBlock(*this, printer.DC(), info.PixPerTwipX(portrait),
                                    info.PixPerTwipY(portrait), info.PixPerInchY(portrait));
        } catch (...) {
            printer.AEndDoc(false);
            throw;
        }
        return printer.AEndDoc(!cancelled);
    });
}

bool clsPage::RenderToPrinterVirtual() {
    return Traced(QStringLiteral("clsPage.RenderToPrinterVirtual"), [&] {
        if (!ReadyToPrint(*this)) return true;
        const clsPrinterInfo& info = Printer::PrinterInfo();
        const bool portrait = IsPortrait();
        // Never finer than the printer in either direction.
        int32_t dpi = Settings::UniqueInfo ? Settings::UniqueInfo->VirtualPrintDPI() : 150;
        const int32_t printerX = RoundToLong(info.PixPerInchX(portrait));
        if (printerX < dpi) dpi = printerX;
        const int32_t printerY = RoundToLong(info.PixPerInchY(portrait));
        if (printerY < dpi) dpi = printerY;
        const double printWidth = info.PrintWidth(portrait);
        const double printHeight = info.PrintHeight(portrait);
        const int32_t w = RoundToLong(dpi * (printWidth / 1440));
        const int32_t h = RoundToLong(dpi * (printHeight / 1440));
        const double fx = w / printWidth;
        const double fy = h / printHeight;

        OffscreenPage offscreen(w, h);
        SetBgColor();
        FillBackground(offscreen.DC(), w, h, BgColor());
        // A page changed (or gone) while the messages ran is left like a cancelled one.
        const ElementListWatch watch(*this);
        {
            const jpeg_prefetch::Held ahead = ReadPicturesAheadFor(fx, fy);
            const int32_t n = m_ElementCount;
            for (int32_t i = 1; i <= n; ++i) {
                SetPrintStatus(ElementStatus(i, n));
                PageElementByZOrder(i)->RenderToFile(offscreen.DC(), fx, fy);
                LetEventsRun();
                if (watch.Changed() || Cancelled()) return true;
            }
        }
        DrawAnnotationBlock(*this, offscreen.DC(), fx, fy, fy * 1440);
        SetPrintStatus(QStringLiteral("Sending completed page to printer"));
        LetEventsRun();
        if (watch.Changed() || Cancelled()) return true;

        clsTYPrinter& printer = Printer::TYPrinter();
        if (!printer.AStartDoc(portrait, PrintJobTitle(Ordinal()))) return false;
        gdi::StretchBlt(printer.DC(), 0, 0, info.PrintWidthPix(portrait), info.PrintHeightPix(portrait),
                        offscreen.DC(), 0, 0, w, h, gdi::SRCCOPY);
        return printer.AEndDoc();
    });
}

// ---- A picture file ----

bool clsPage::RenderToFile(const QString& strFilePath, int32_t lngPixWide, int32_t ImgXSaveType,
                           int32_t lngJPGQuality, double dblTwipsWide, double dblTwipsHigh, bool replace) {
    return Traced(QStringLiteral("clsPage.RenderToFile"), [&] {
        document::ProgressReport& progress = document::Progress();
        const QString prefix = progress.GetMessage();
        const auto say = [&](const QString& text) {
            progress.SetMessage(prefix + QStringLiteral("\r\n") + text);
        };

        // The off-screen page is held whole in memory: one larger than the engine's largest
        // picture is refused with a message, and the command ends as after a failed write.
        const double high = double(lngPixWide) * dblTwipsHigh / dblTwipsWide;
        constexpr int64_t kLargest = isource::internal::kMaxPixels;
        const bool fits = lngPixWide >= 1 && high > 0.5 && high < 2147483647.0 &&
                          int64_t(lngPixWide) * RoundToLong(high) <= kLargest;
        if (!fits) {
            ui::MsgBox(QStringLiteral("The page image cannot be made %1 pixels wide: it would be %2 by %3 "
                                      "pixels, and a picture holds from 1 to %4 pixels.\r\n"
                                      "Choose a smaller width.")
                           .arg(lngPixWide)
                           .arg(lngPixWide)
                           .arg(std::isfinite(high) ? QString::number(high, 'f', 0) : QStringLiteral("?"))
                           .arg(kLargest),
                       ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Error"));
            return true;
        }
        const int32_t h = RoundToLong(high);
        const double fx = lngPixWide / dblTwipsWide;
        const double fy = h / dblTwipsHigh;
        say(QStringLiteral("Creating Page Background"));
        auto offscreen = std::make_unique<OffscreenPage>(lngPixWide, h);
        SetBgColor();
        FillBackground(offscreen->DC(), lngPixWide, h, BgColor());
        {
            const jpeg_prefetch::Held ahead = ReadPicturesAheadFor(fx, fy);
            const int32_t n = m_ElementCount;
            for (int32_t i = 1; i <= n; ++i) {
                say(ElementStatus(i, n));
                PageElementByZOrder(i)->RenderToFile(offscreen->DC(), fx, fy);
            }
        }
        DrawAnnotationBlock(*this, offscreen->DC(), fx, fy, fy * 1440);

        say(QStringLiteral("Writing Page to disk"));
        ImgX image;
        image.Import().FromDeviceContext(offscreen->DC(), 0, 0, lngPixWide, h, QString());
        offscreen.reset();
        if (ImgXSaveType == 1) {
            image.LetAttrib(ixaJPGDCT, 3);
            image.LetAttrib(ixaJPGQuality, lngJPGQuality);
        }
        // The engine writes beside the target and renames only a file proved whole, so a failed
        // write leaves an earlier file of that name as it was.
        try {
            image.Export().ToFile(strFilePath, ImgXSaveType, 0, replace);
        } catch (const ui::ProcessEnded&) {
            throw;
        } catch (...) {
            // A name taken while the page was made is the caller's to ask about.
            if (!replace && image.Export().WriteErrno() == EEXIST) return false;
            QString text = QStringLiteral(
                "There was an error in attempting to write the page image.\r\n"
                "It could be because of a full disk, a write-protected disk,\r\n"
                "or a damaged or malfunctioning disk. Try saving to a different disk.");
            // Where the system said why, the user is told, so that a full disk is not mistaken
            // for a damaged one.
            const QString reason = image.Export().WriteFailureReason();
            if (!reason.isEmpty())
                text += QStringLiteral("\r\nThe reason given was: ") + reason + QLatin1Char('.');
            ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Error"));
        }
        return true;
    });
}
