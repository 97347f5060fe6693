// The property reports of the page window: the elements of a page from the top of the stacking
// order down, and the position, size and format of the right-clicked caption or picture in the
// user's unit. Each is shown in a plain message box and changes nothing.

#include <array>
#include <charconv>

#include "platform/common/ProgramError.h"
#include "platform/common/WholeCharacters.h"
#include "platform/ui/MessageService.h"
#include "src/core/Traced.h"
#include "src/core/modMain.h"
#include "src/document/DocumentHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsCaption.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/document/clsSourceImage.h"
#include "src/document/clsUnit.h"
#include "src/mainwin/frmMain.h"

namespace mainwin {

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString TAB = QStringLiteral("\t");
// The most characters a report may have; ShowReport cuts off the rest.
constexpr int kReportLimit = 1024;
// Lines of the page report before it stops with " ..." when more elements remain.
constexpr int kPageReportLines = 31;

// The unit the user has chosen, raising an error when none is set, so no report can show lengths
// without a unit.
const clsUnit& Unit() {
    if (!document::CurrentUnit) RaiseObjectNotSet();
    return *document::CurrentUnit;
}

// A length in printer twips in the user's unit, with one or two decimals.
QString Length(double twips) { return modMain::FormatDecimal(twips / Unit().TwipsPerThis()); }

QString InUnit() { return QStringLiteral("in ") + Unit().Name(); }

// The shortest text that reads back as the same single-precision number (12, 10.5).
QString ShortestSingle(float value) {
    // The shortest form of a single, with sign and exponent, is far shorter than 32 characters, so
    // the conversion cannot run out of room. It writes no terminating null, so the length comes
    // from the end pointer. The decimal sign is a point in every locale.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), int(result.ptr - buffer.data()));
}

QString Placement(bool background) {
    return background ? QStringLiteral("In the Background") : QStringLiteral("In the Foreground");
}

void ShowReport(const QString& text, const QString& title) {
    // The cut is made at the end of the text, so in a long report the last lines are lost first.
    // In a caption report the alignment and placement come after the full text, and a very long
    // caption pushes them out.
    ui::MsgBox(common::LeftWhole(text, kReportLimit), ui::vbOKOnly, title);
}

QString ElementTitle(const clsPageElement& element, const QString& kind) {
    return QStringLiteral("Properties of Page Element ") + QString::number(element.ZOrder()) +
           QStringLiteral(" - ") + kind;
}

}  // namespace

void frmMain::PageProperties(int32_t lngPageOrdinal) {
    Traced(QStringLiteral("frmMain.PageProperties"), [&] {
        if (!document::CurrentAlbum) RaiseObjectNotSet();
        // The ordinal must be that of an existing page, since the result is used without a check.
        // The canvas menu passes the ordinal of the current page.
        const clsPage& page = *document::CurrentAlbum->PageByOrdinal(lngPageOrdinal);
        const QString title = QStringLiteral("Elements  of Page ") + QString::number(page.Ordinal());
        QString text;
        int lines = 0;
        // The stacking order runs from 1 at the bottom to the element count at the top, so
        // counting down lists the topmost element first.
        for (int32_t z = page.PageElementCount(); z >= 1; --z) {
            const clsPageElement& element = *page.PageElementByZOrder(z);
            QString line = element.BackgroundFlag() ? QStringLiteral("BK-") : QString();
            if (element.IsPicture()) {
                const clsImageClip* clip = element.ImageClip();
                // A picture without a clip or source image adds no name, but it still gets its
                // line and counts towards the limit.
                if (clip && clip->SourceImage()) line += clip->SourceImage()->FileName();
            } else if (const clsCaption* caption = element.Caption()) {
                // Only the start of the caption is shown, up to 16 characters, enough to recognise
                // it by.
                line += common::LeftWhole(caption->Text(), 16);
            }
            text += line + CRLF;
            // The list stops at its limit only when elements are left out.
            if (++lines >= kPageReportLines && z > 1) {
                text += QStringLiteral(" ...");
                break;
            }
        }
        // Each element adds at least a line break, so the text is empty only when the page has no
        // elements.
        if (text.isEmpty()) text = QStringLiteral("Blank Page");
        ShowReport(text, title);
    });
}

// Reports on the right-clicked element and raises an error if it is not a caption. Positions and
// sizes are converted from twips to the user's unit by Length; the font size stays in points.
void frmMain::CaptionProperties() {
    Traced(QStringLiteral("frmMain.CaptionProperties"), [&] {
        const clsPageElement& element = RightClickedElement();
        const clsCaption* caption = element.Caption();
        if (!caption) RaiseObjectNotSet();
        QString font = QStringLiteral("Font:") + TAB + caption->FontName() + QStringLiteral(" ") +
                       ShortestSingle(caption->FontSize()) + QStringLiteral("pt ");
        if (caption->FontBold()) font += QStringLiteral("Bold ");
        if (caption->FontItalic()) font += QStringLiteral("Italic");
        QString alignment;
        // 2 means centred and 3 right justified; any other value is reported as left justified.
        switch (caption->Alignment()) {
            case 2:
                alignment = QStringLiteral("Centered, ");
                break;
            case 3:
                alignment = QStringLiteral("Right Justified, ");
                break;
            default:
                alignment = QStringLiteral("Left Justified, ");
                break;
        }
        // Tabs keep the figures under their headings, so the order of the values must follow the
        // heading row: top before left, height before width.
        const QStringList lines = {
            font,
            QString(),
            TAB + QStringLiteral("Top") + TAB + QStringLiteral("Left"),
            QStringLiteral("Render :") + TAB + Length(caption->FrameTop()) + TAB +
                Length(caption->FrameLeft()) + TAB + InUnit(),
            QString(),
            TAB + QStringLiteral("Height") + TAB + QStringLiteral("Width"),
            QStringLiteral("Render :") + TAB + Length(caption->FrameHeight()) + TAB +
                Length(caption->FrameWidth()) + TAB + InUnit(),
            QString(),
            QStringLiteral("Text: ") + caption->Text(),
            QString(),
            alignment + Placement(element.BackgroundFlag()),
        };
        // Joining puts breaks only between the lines, so the last one is added here.
        ShowReport(lines.join(CRLF) + CRLF, ElementTitle(element, QStringLiteral("Caption")));
    });
}

void frmMain::PictureProperties() {
    Traced(QStringLiteral("frmMain.PictureProperties"), [&] {
        const clsPageElement& element = RightClickedElement();
        const clsImageClip* clip = element.ImageClip();
        // Both the clip and its source image are needed, because the file name and path come from
        // the source and the sizes from the clip.
        if (!clip || !clip->SourceImage()) RaiseObjectNotSet();
        const clsSourceImage& source = *clip->SourceImage();
        QStringList lines = {
            QStringLiteral("File:") + TAB + source.FileName(),
            QStringLiteral("Path:") + TAB + source.FullPath(),
            QString(),
            TAB + QStringLiteral("Top") + TAB + QStringLiteral("Left"),
            QStringLiteral("Render :") + TAB + Length(clip->RenderTop()) + TAB + Length(clip->RenderLeft()) +
                TAB + InUnit(),
            QString(),
            TAB + QStringLiteral("Height") + TAB + QStringLiteral("Width"),
            QStringLiteral("Original:") + TAB + QString::number(clip->SourcePixelsHigh()) + TAB +
                QString::number(clip->SourcePixelsWide()) + TAB + QStringLiteral("in pixels"),
        };
        // The cropped size appears only for a cropped picture, between the original and the
        // rendered size. Like the original size it is in pixels and is not converted to the user's
        // unit.
        if (clip->IsCropped())
            lines << QStringLiteral("Cropped:") + TAB + QString::number(clip->CropHeight()) + TAB +
                         QString::number(clip->CropWidth()) + TAB + QStringLiteral("in pixels");
        // The size on the page goes through Length, so it is in the user's unit, unlike the pixel
        // rows above it. A frame thickness above zero is reported as matting.
        lines << QStringLiteral("Render :") + TAB + Length(clip->RenderHeight()) + TAB +
                     Length(clip->RenderWidth()) + TAB + InUnit()
              << QString() << Placement(element.BackgroundFlag())
              << (clip->FrameThickness() > 0 ? QStringLiteral("Has Matting") : QStringLiteral("No Matting"));
        ShowReport(lines.join(CRLF) + CRLF, ElementTitle(element, QStringLiteral("Picture")));
    });
}

}  // namespace mainwin
