// The album summary.

#include "src/controls/frmRecap.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <cmath>

#include "platform/gdi/Gdi.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/HelpService.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/Traced.h"
#include "src/core/modUtilities.h"
#include "src/db/tblSourceImage.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsCaption.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"

namespace modUtilities {

// The clip's own source image is used when it is attached; otherwise the source-image table is
// searched by the clip's ID. The two table getters take no ID, so they depend on the find having
// just succeeded and must stay inside that branch.
QString StringFullDetails(const clsImageClip& clip) {
    return Traced(QStringLiteral("modUtilities.StringFullDetails"), [&] {
        QString folder;
        QString fileName;
        if (const clsSourceImage* source = clip.SourceImage()) {
            folder = source->Path();
            fileName = source->FileName();
        } else if (tblSourceImage::tblSourceImageFindByID(clip.SourceImageID())) {
            bool isNull = false;
            folder = tblSourceImage::tblSourceImageGetPath(isNull);
            fileName = tblSourceImage::tblSourceImageGetFileName(isNull);
        } else {
            // With neither source there is no folder or name to hand to PictureDetails, so the
            // mark is returned alone and follows the "F- " label directly.
            return QStringLiteral("\t**MISSING");
        }
        return PictureDetails(folder, fileName);
    });
}

}  // namespace modUtilities

namespace controls {

frmRecap::frmRecap()
    : SkinnedDialog(QStringLiteral("frmRecap"), ProgramFace(QStringLiteral("SummaryBackground.jpg")),
                    QColor(0, 0, 128)) {
    Traced(QStringLiteral("frmRecap.Form_Load"), [&] {
        SetKeyPreview(false);
        setWindowTitle(QStringLiteral("Album Recap"));
        ui::CenterOnScreen(this);
        // The base constructor has already run here, so width() can be used to lay out both the
        // console and the button.
        const int innerWidth = width();
        txtConsole = new QPlainTextEdit(this);
        txtConsole->setObjectName(QStringLiteral("txtConsole"));
        txtConsole->setGeometry(7, 7, innerWidth - 14, 381);
        // Each recap line has to stay on one screen line, or the columns padded with spaces would
        // break up; long paths are reached with the horizontal scroll bar instead.
        txtConsole->setLineWrapMode(QPlainTextEdit::NoWrap);
        txtConsole->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        txtConsole->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QFont font(gdi::MapFaceName(QStringLiteral("Fixedsys")));
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSizeF(9);
        txtConsole->setFont(font);
        QPalette pal = txtConsole->palette();
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
        txtConsole->setPalette(pal);
        // The tab stop is measured from the font chosen above, so it must be worked out again if
        // that font changes. Eight spaces per stop is what the tab before "**MISSING" jumps by.
        txtConsole->setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) * 8);
        txtConsole->clear();
        // Centres an 88-pixel span, rounding halves to the even pixel: a width of 601 gives 256.5
        // and so 256, a width of 603 gives 257.5 and so 258.
        const int left = int(std::nearbyint(double(innerWidth - 88) / 2.0));
        MakeOKButton(399, left, QStringLiteral("Done"));
    });
}

// The padding is chosen by size and the digits follow: 7 gets four spaces, 42 three, 123 two. From
// 1000 up the padding stays at two, so the result grows to six characters. A negative number falls
// in the first case, so -5 also takes six.
QString frmRecap::PadNumber(int32_t n) {
    const QString spaces = n < 10    ? QStringLiteral("    ")
                           : n < 100 ? QStringLiteral("   ")
                                     : QStringLiteral("  ");
    return spaces + QString::number(n);
}

// The line break goes in front of the text, so the recap begins with an empty line and does not
// end with a break of its own.
void frmRecap::AddLine(const QString& line) { recap_ += QStringLiteral("\r\n") + line; }

// Clears the former text before asking for the album, so a second call replaces the summary rather
// than adding to it. If there is no current album the call raises with the recap already empty and
// the console not yet touched.
void frmRecap::DoRecap() {
    Traced(QStringLiteral("frmRecap.DoRecap"), [&] {
        recap_.clear();
        const clsAlbum& album = document::CurrentAlbumOrRaise();
        // A template that is never changed: arg() returns a new string, so the same text serves
        // for the album and for each page, giving for example "(0,0,128)".
        const QString rgb = QStringLiteral("(%1,%2,%3)");
        AddLine(QStringLiteral(" Album Summary for - ") + album.Name() + QLatin1Char('\t'));
        AddLine(QStringLiteral(" Notes: ") + album.Notes());
        AddLine(QStringLiteral("  Pages =") + PadNumber(album.PageCount()) +
                QStringLiteral("                            Album RGB BackColor ") +
                rgb.arg(album.DefBgRed()).arg(album.DefBgGreen()).arg(album.DefBgBlue()));
        AddLine(QString());
        AddLine(QString());
        AddLine(QStringLiteral("        P=Portrait             C-Caption"));
        AddLine(QStringLiteral("  Page  L=Landscape            F-Photo          RGB BackColor Page Value"));
        AddLine(QString());
        // Pages count from 1, and the page returned is used without a null test, so the loop must
        // stay within 1 to PageCount.
        for (int32_t ordinal = 1; ordinal <= album.PageCount(); ++ordinal) {
            const clsPage& page = *album.PageByOrdinal(ordinal);
            const int32_t count = page.PageElementCount();
            QString line = PadNumber(ordinal);
            line += page.IsPortrait() ? QStringLiteral("   P") : QStringLiteral("   L");
            // "   Blank Page" is 13 characters long, the same as the run of spaces used otherwise.
            // The colour therefore starts after 5 + 4 + 13 + 40 = 62 characters on both kinds of
            // page.
            line += count == 0 ? QStringLiteral("   Blank Page") : QString(13, QLatin1Char(' '));
            line += QString(40, QLatin1Char(' '));
            // A page that follows the album's background shows no colour; the album's value stands
            // once at the top of the summary.
            if (!page.UseAlbumBackground())
                line += rgb.arg(page.BgRed()).arg(page.BgGreen()).arg(page.BgBlue());
            AddLine(line);
            for (int32_t z = 1; z <= count; ++z) {
                const clsPageElement& element = *page.PageElementByZOrder(z);
                // Background elements are content too; they carry the mark the reports give them.
                const QString mark = element.BackgroundFlag() ? QStringLiteral("BK-") : QString();
                // An element that is neither a picture nor a caption adds no line, though it still
                // counts towards the page not being blank.
                if (element.IsPicture()) {
                    const clsImageClip* clip = element.ImageClip();
                    AddLine(QStringLiteral("            F- ") + mark +
                            (clip ? modUtilities::StringFullDetails(*clip) : QString()));
                } else if (element.IsCaption()) {
                    const clsCaption* caption = element.Caption();
                    AddLine(QStringLiteral("            C- ") + mark +
                            (caption ? caption->Text() : QString()));
                }
            }
            AddLine(QString());
        }
        AddLine(QString());
        // The console gets a converted copy, so recap_ keeps its carriage returns for RecapText.
        // The pairs must be replaced before the single carriage returns; in the other order each
        // pair would become two line feeds and double the spacing.
        QString shown = recap_;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        txtConsole->setPlainText(shown);
    });
}

// Each key that reaches the window is accepted without calling the base handler, so it goes no
// further and has no effect here apart from F1.
void frmRecap::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) ui::ShowHelpContext(kHelpContext);
    e->accept();
}

void ShowAlbumSummary() {
    frmRecap recap;
    // The text has to be in place before ShowModal, which does not return until the window is
    // closed.
    recap.DoRecap();
    recap.ShowModal();
}

}  // namespace controls
