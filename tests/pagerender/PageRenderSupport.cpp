/*
 * Draws four test pictures, fills a small album database that uses them, and runs the document
 * layer on a private copy of an album database so that tests can turn its pages into images, files
 * and PDFs. MakeFixtureDatabase makes the pictures and the rows; a PageRenderSession copies a
 * database, sets up settings, unit, printer and canvases, and takes them down again in Close.
 * LoadAlbum has to come before Page, and the render methods take the pages Page returns. Cursors,
 * settings, current album, printer and default locale are shared by the whole process, so sessions
 * and fixture builds must not overlap.
 */
#include "pagerender/PageRenderSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRadialGradient>
#include <cmath>
#include <stdexcept>

#include "platform/common/ProgramError.h"
#include "platform/dao/Dao.h"
#include "platform/gdi/Gdi.h"
#include "platform/typrint/TYPrint.h"
#include "src/core/Globals.h"
#include "src/core/modCallStack.h"
#include "src/db/CaptionFormat.h"
#include "src/db/TableModule.h"
#include "src/db/tblAlbum.h"
#include "src/db/tblCaption.h"
#include "src/db/tblCaptionExtra.h"
#include "src/db/tblCaptionStyle.h"
#include "src/db/tblCaptionStyleFixed.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"
#include "src/db/tblPage.h"
#include "src/db/tblPageElement.h"
#include "src/db/tblSourceImage.h"
#include "src/db/tblUnit.h"
#include "src/document/DocumentHost.h"
#include "src/document/PageHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsCaptionExtra.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsUnit.h"
#include "src/imaging/modShapes.h"
#include "src/printer/Printer.h"
#include "src/settings/AlbumTables.h"
#include "src/settings/clsUniqueInfo.h"
#include "src/settings/tblUniqueInfo.h"
#include "support/DocumentStandIns.h"
#include "support/ShortFolder.h"

namespace pagerender {
namespace {

// The attribute tells the compiler that control does not come back, so callers need no return or
// else after a failed check. The message reaches the exception as UTF-8.
[[noreturn]] void Fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// Opens the cursor of every table the document layer reads.
void OpenCursors(dao::Database& d) { AlbumTables::InitAll(d); }

// True when the file holds every table the document layer reads.
bool IsAlbumDatabase(const dao::Database& d) {
    // Names are compared with case. Extra tables do no harm, but one missing name is enough to
    // refuse the file.
    const QStringList tables = d.TableNames();
    for (const char* t : {"tblAlbum", "tblCaption", "tblCaptionExtra", "tblCaptionStyle",
                          "tblCaptionStyleFixed", "tblImageClip", "tblImageFrame", "tblPage",
                          "tblPageElement", "tblSourceImage", "tblUnit", "tblUniqueInfo"})
        if (!tables.contains(QString::fromLatin1(t))) return false;
    return true;
}

// Closes every cursor quietly and the database.
void CloseDatabase(std::unique_ptr<dao::Database>& d) {
    // Null after a failed open or an earlier close, so error paths may call this without checking
    // first.
    if (!d) return;
    // The flag is only borrowed for the loop below and gets its earlier value back, so a fatal
    // error that was already noted is not lost.
    const bool fatal = Globals::FatalError;
    Globals::FatalError = true;  // Finit without tracing or reporting
    // Cursors are looked up by table name, so the names must be read while the database is still
    // open. The cursors are finished before the database they belong to is closed.
    for (const QString& t : d->TableNames()) db::Finit(db::CursorOf(t), QString());
    Globals::FatalError = fatal;
    d->Close();
    d.reset();
}

// ---- The fixture's pictures: photo-like gradients with shapes and an orientation mark ----

// A magenta square in the top-left corner and a cyan bar along the right edge, so that turns
// and mirrors can be told apart in a render.
void OrientationMarks(QPainter& p, int w, int h) {
    // On a 320 by 240 picture the square is 32 pixels wide at (6, 6), and the bar is 13 wide, from
    // x 303 and y 60 down to y 180. The two marks differ in colour, form and place, so no turn or
    // mirroring maps the pair onto itself.
    p.fillRect(QRect(6, 6, w / 10, w / 10), QColor(230, 0, 200));
    p.fillRect(QRect(w - w / 24 - 4, h / 4, w / 24, h / 2), QColor(0, 200, 220));
}

// Sky, sea, sun and a boat. FillFixture repeats the 320 by 240 size by hand in its ClipSpecs, so a
// new size here has to be carried over there.
QImage Harbour() {
    const int w = 320, h = 240;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h * 0.6);
    sky.setColorAt(0, QColor(70, 130, 210));
    sky.setColorAt(1, QColor(235, 240, 250));
    p.fillRect(QRectF(0, 0, w, h * 0.6), sky);
    QLinearGradient sea(0, h * 0.6, 0, h);
    sea.setColorAt(0, QColor(40, 90, 150));
    sea.setColorAt(1, QColor(10, 30, 70));
    p.fillRect(QRectF(0, h * 0.6, w, h * 0.4), sea);
    QRadialGradient sun(250, 50, 30);
    sun.setColorAt(0, QColor(255, 250, 200));
    sun.setColorAt(1, QColor(255, 190, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(250, 50), 28, 28);
    p.setPen(QPen(QColor(200, 220, 240), 2));
    // Seven waves, from y 156 to y 228 in steps of 12, each falling 4 pixels towards the right.
    for (int y = int(h * 0.65); y < h; y += 12) p.drawLine(QPointF(0, y), QPointF(w, y + 4));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 30, 30));
    p.drawRect(QRectF(40, 160, 90, 22));
    p.setBrush(QColor(250, 250, 240));
    p.drawPolygon(QPolygonF({QPointF(80, 158), QPointF(80, 90), QPointF(125, 158)}));
    // Drawn last, here and in the other pictures, so that nothing covers the marks.
    OrientationMarks(p, w, h);
    return img;
}

// Hills, a path and trees, again 320 by 240. The fixture saves this one as a JPEG, so its pixels
// depend on the encoder, unlike those of the PNG pictures.
QImage Meadow() {
    const int w = 320, h = 240;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h / 2);
    sky.setColorAt(0, QColor(150, 190, 240));
    sky.setColorAt(1, QColor(250, 230, 200));
    p.fillRect(QRect(0, 0, w, h / 2), sky);
    QLinearGradient grass(0, h / 3, 0, h);
    grass.setColorAt(0, QColor(120, 190, 70));
    grass.setColorAt(1, QColor(30, 90, 30));
    QPainterPath hills;
    hills.moveTo(0, h * 0.55);
    hills.cubicTo(w * 0.3, h * 0.35, w * 0.6, h * 0.7, w, h * 0.45);
    hills.lineTo(w, h);
    hills.lineTo(0, h);
    hills.closeSubpath();
    p.fillPath(hills, grass);
    p.setPen(QPen(QColor(230, 200, 90), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(60, h), QPointF(200, h * 0.6));
    p.setPen(Qt::NoPen);
    // Four trees at x 200, 228, 256 and 284, alternately at y 120 and 130, with greens from 80 to
    // 140. The trunk comes first so that the crown hides its upper part.
    for (int i = 0; i < 4; ++i) {
        const double x = 200 + i * 28, y = h * 0.5 + (i % 2) * 10;
        p.setBrush(QColor(90, 60, 30));
        p.drawRect(QRectF(x - 3, y, 6, 26));
        p.setBrush(QColor(20, 80 + i * 20, 30));
        p.drawEllipse(QPointF(x, y), 14, 16);
    }
    OrientationMarks(p, w, h);
    return img;
}

// The one upright picture, 240 by 320, which lets page 3 show a half turn on a portrait format.
QImage Tower() {
    const int w = 240, h = 320;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient dusk(0, 0, 0, h);
    dusk.setColorAt(0, QColor(40, 30, 110));
    dusk.setColorAt(0.6, QColor(240, 120, 60));
    dusk.setColorAt(1, QColor(250, 210, 120));
    p.fillRect(img.rect(), dusk);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 80));
    p.drawRect(QRectF(90, 60, 60, 260));
    p.drawPolygon(QPolygonF({QPointF(80, 62), QPointF(120, 10), QPointF(160, 62)}));
    p.setBrush(QColor(255, 230, 120));
    // Seven rows of two windows, from y 80 to y 296; the last row ends at 314, still inside the
    // tower wall that runs to 320.
    for (int y = 80; y < 300; y += 36) {
        p.drawRect(QRectF(102, y, 12, 18));
        p.drawRect(QRectF(126, y, 12, 18));
    }
    p.setBrush(QColor(250, 250, 255));
    p.drawEllipse(QPointF(190, 40), 12, 12);
    OrientationMarks(p, w, h);
    return img;
}

// A pale backdrop for page 2, at 400 by 300 the largest of the four, light enough for the clips
// and captions laid over it to stand out.
QImage Sky() {
    const int w = 400, h = 300;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(200, 225, 250));
    g.setColorAt(1, QColor(250, 235, 215));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 7; ++i) {
        // The remainder scatters the clouds without random numbers, so each run draws the same
        // picture: i = 4 gives y 60 + 148 = 208, while i = 5 wraps round to 60 + 15 = 75.
        QRadialGradient cloud(QPointF(40 + i * 55, 60 + (i * 37) % 170), 45);
        cloud.setColorAt(0, QColor(255, 255, 255, 230));
        // White with no opacity, so a cloud fades out at its sides; the ellipse is only 30 high
        // against a gradient radius of 45, which cuts it off above and below.
        cloud.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(cloud);
        p.drawEllipse(QPointF(40 + i * 55, 60 + (i * 37) % 170), 45, 30);
    }
    OrientationMarks(p, w, h);
    return img;
}

// ---- The fixture's rows ----

struct ClipSpec {
    // A file name inside the pictures folder, without a path. Clips that give the same name share
    // one source picture row.
    QString file;
    // A quarter turn swaps the sides, so the 320 by 240 harbour is given as 240 by 320. AddClip
    // stores these numbers as the crop size when no crop is set, so they have to match the real
    // picture.
    int32_t pixWide, pixHigh;  // the picture as turned by the rotation
    // There are 1440 twips to the inch, so a width of 4800 is 3 1/3 inches. No height is given or
    // stored.
    double left, top, width;   // twips
    // The fixture uses 0 for the rectangle, 1 for the oval, 13 for the house, 30 for the hexagon
    // and 36 for the heart.
    int32_t shape = 0;
    // 1 is a quarter turn, with the picture's sides swapped, and 2 a half turn, which keeps them.
    int32_t rotate = 0;
    bool flipH = false, gray = false;
    // 0 leaves the picture as it is, 1 blurs and 2 sharpens, by bsMagnitude.
    int32_t bsEffect = 0;
    double bsMagnitude = 0, brightness = 0, contrast = 0;
    // cropWidth alone decides: while it is 0, the other three are ignored even if they are set.
    int32_t cropLeft = 0, cropTop = 0, cropWidth = 0, cropHeight = 0;  // 0 width: whole picture
    int16_t frameRed = 0, frameGreen = 0, frameBlue = 0;
    double frameThickness = 0;
    bool background = false;
};

// The members without a default value come first, so a caption can be started with braces holding
// text, place, font and size, and the rest set by name.
struct CaptionSpec {
    QString text;
    double left, top;
    QString font;
    double size;
    bool bold = false, italic = false;
    int16_t alignment = 1;  // 1 left, 2 centre, 3 right
    int16_t fgRed = 0, fgGreen = 0, fgBlue = 0;
    bool transparent = true;
    // Written to the row even when the caption is transparent.
    int16_t bgRed = 255, bgGreen = 255, bgBlue = 255;
    double margin = 100;
};

// Adds one picture to a page as a chain of rows: page element, source picture, clip and frame,
// each created with the id it hangs on. The Put calls take no id and write to the row their table
// stands on, so they must directly follow that table's create call.
void AddClip(int32_t page, int32_t zOrder, const QString& folder, const ClipSpec& c) {
    // The last number is the kind of element: 1 for a clip, 101 for a background picture, and 2
    // for a caption in AddCaption.
    const int32_t element = tblPageElement::tblPageElementCreate(page, zOrder, c.background ? 101 : 1);
    int32_t source = 0;
    // A successful find also moves the table to the row found, whose id is then read. The harbour
    // picture is used four times in the fixture but gets a single source row.
    if (tblSourceImage::tblSourceImageFindByPathName(folder, c.file)) {
        bool n = false;
        source = tblSourceImage::tblSourceImageGetID(n);
    } else {
        source = tblSourceImage::tblSourceImageCreate(c.file, folder);
    }
    using namespace tblImageClip;
    const int32_t clip = tblImageClipCreate(element);
    tblImageClipPutSourceImageID(source);
    // All four crop values hang on cropWidth. Without a crop the row holds 0, 0 and the full size,
    // for instance 320 by 240, so a clip is stored with a real crop size and not with zeros.
    tblImageClipPutCropLeft(c.cropWidth ? c.cropLeft : 0);
    tblImageClipPutCropTop(c.cropWidth ? c.cropTop : 0);
    tblImageClipPutCropWidth(c.cropWidth ? c.cropWidth : c.pixWide);
    tblImageClipPutCropHeight(c.cropWidth ? c.cropHeight : c.pixHigh);
    tblImageClipPutRenderLeft(c.left);
    tblImageClipPutRenderTop(c.top);
    tblImageClipPutRenderWidth(c.width);
    tblImageClipPutRotate(c.rotate);
    tblImageClipPutFlipH(c.flipH);
    tblImageClipPutFlipV(false);
    tblImageClipPutMakeGray(c.gray);
    tblImageClipPutBSEffect(c.bsEffect);
    tblImageClipPutBSMagnitude(c.bsMagnitude);
    tblImageClipPutBrightness(c.brightness);
    tblImageClipPutContrast(c.contrast);
    tblImageClipPutShapeNumber(c.shape);
    // The frame row is created for unframed clips too, with thickness 0, so each clip of the
    // fixture has one.
    tblImageFrame::tblImageFrameCreate(clip);
    tblImageFrame::tblImageFramePutRed(c.frameRed);
    tblImageFrame::tblImageFramePutGreen(c.frameGreen);
    tblImageFrame::tblImageFramePutBlue(c.frameBlue);
    tblImageFrame::tblImageFramePutThickness(c.frameThickness);
}

// Adds one caption as a page element, a caption row with text and place, and an extra row with the
// look. As in AddClip, the Put calls depend on the row just created being the current one.
void AddCaption(int32_t page, int32_t zOrder, const CaptionSpec& c) {
    const int32_t element = tblPageElement::tblPageElementCreate(page, zOrder, 2);
    const int32_t caption = tblCaption::tblCaptionCreate(element);
    tblCaption::tblCaptionPutTop(c.top);
    tblCaption::tblCaptionPutLeft(c.left);
    tblCaption::tblCaptionPutText(c.text);
    // The caption refers to style 1, although its own font, colours and alignment go into the
    // extra row, where UseStyle is set to false.
    tblCaption::tblCaptionPutCaptionStyleID(1);
    using namespace tblCaptionExtra;
    tblCaptionExtraCreate(caption);
    tblCaptionExtraPutBgTransparent(c.transparent);
    tblCaptionExtraPutBgRed(c.bgRed);
    tblCaptionExtraPutBgGreen(c.bgGreen);
    tblCaptionExtraPutBgBlue(c.bgBlue);
    tblCaptionExtraPutFgRed(c.fgRed);
    tblCaptionExtraPutFgGreen(c.fgGreen);
    tblCaptionExtraPutFgBlue(c.fgBlue);
    tblCaptionExtraPutFontName(c.font);
    tblCaptionExtraPutFontSize(c.size);
    tblCaptionExtraPutFontBold(c.bold);
    tblCaptionExtraPutFontItalic(c.italic);
    tblCaptionExtraPutMargin(c.margin);
    tblCaptionExtraPutAlignment(c.alignment);
    tblCaptionExtraPutUseStyle(false);
}

// With useAlbum the page is marked transparent, which lets the album's default background stand in
// for its own. The three colour values are stored either way, so callers then simply pass zeros.
void SetPageBackground(int32_t page, bool useAlbum, int16_t r, int16_t g, int16_t b) {
    // The Put calls below change the table's current row, so the table has to be moved to this
    // page first.
    tblPage::tblPageGoToID(page);
    tblPage::tblPagePutBgTransparent(useAlbum);
    tblPage::tblPagePutBgRed(r);
    tblPage::tblPagePutBgGreen(g);
    tblPage::tblPagePutBgBlue(b);
    tblPage::tblPagePutLocked(false);
}

// Writes one album and its pages through the table cursors, which must be open already. The first
// three pages are made whatever the value of pages: 2 still gives three pages, and 5 adds ordinals
// 4 and 5.
void FillFixture(const QString& pictures, int32_t pages, FixtureDatabase& out) {
    const int32_t album = tblAlbum::tblAlbumCreate(QStringLiteral("Coast and Garden"));
    out.AlbumID = album;
    using namespace tblAlbum;
    // Puts the table on the new album, the row that the following calls fill in.
    tblAlbumGoToID(album);
    tblAlbumPutDefBgTransparent(false);
    tblAlbumPutDefBgRed(250);
    tblAlbumPutDefBgGreen(240);
    tblAlbumPutDefBgBlue(215);
    tblAlbumPutPageOfPage(true);
    tblAlbumPutWithAlbumTitle(true);
    tblAlbumPutWithDate(true);
    tblAlbumPutPrinterDetails(true);
    tblAlbumPutNotes(QStringLiteral("Pages for the renderer's reference pictures."));

    // Page 1, portrait, on the album's cream background: a framed rectangle, a grey oval, a
    // turned and brightened heart; an opaque centred bold caption and a transparent italic one.
    const int32_t p1 = tblPage::tblPageCreate(album, 1, true);
    SetPageBackground(p1, true, 0, 0, 0);
    {
        // The braces hold the file, its width and height in pixels, then left, top and width in
        // twips.
        ClipSpec a{QStringLiteral("harbour.png"), 320, 240, 700, 700, 4800};
        a.frameRed = 140, a.frameGreen = 30, a.frameBlue = 30, a.frameThickness = 150;
        AddClip(p1, 1, pictures, a);
        ClipSpec b{QStringLiteral("meadow.jpg"), 320, 240, 6300, 900, 4600};
        b.shape = 1, b.gray = true;
        AddClip(p1, 2, pictures, b);
        // Given as 240 by 320 because the quarter turn set below swaps the sides of the 320 by 240
        // picture.
        ClipSpec c{QStringLiteral("harbour.png"), 240, 320, 1200, 5000, 3600};
        c.shape = 36, c.rotate = 1, c.brightness = 35, c.contrast = 25;
        AddClip(p1, 3, pictures, c);
        CaptionSpec t{QStringLiteral("Summer at the Coast\r\nJuly 2023"), 5800, 6600, QStringLiteral("Arial"),
                      26};
        t.bold = true, t.alignment = 2, t.fgRed = 20, t.fgGreen = 40, t.fgBlue = 120;
        t.transparent = false, t.bgRed = 255, t.bgGreen = 230, t.bgBlue = 120;
        AddCaption(p1, 4, t);
        CaptionSpec u{QStringLiteral("Grandmother's garden, in the afternoon light"), 1000, 10900,
                      QStringLiteral("Times New Roman"), 14};
        u.italic = true, u.fgRed = 170, u.fgGreen = 20, u.fgBlue = 20;
        AddCaption(p1, 5, u);
    }

    // Page 2, portrait, its own light blue: a background picture under a mirrored, sharpened,
    // cropped hexagon and a blurred, darkened, green-framed house shape; a right-aligned caption
    // in white on black.
    const int32_t p2 = tblPage::tblPageCreate(album, 2, true);
    SetPageBackground(p2, false, 205, 225, 245);
    {
        ClipSpec bg{QStringLiteral("sky.png"), 400, 300, 600, 600, 10800};
        bg.background = true;
        AddClip(p2, 1, pictures, bg);
        ClipSpec a{QStringLiteral("harbour.png"), 320, 240, 1200, 9300, 4200};
        a.shape = 30, a.flipH = true, a.bsEffect = 2, a.bsMagnitude = 60;
        // The crop runs from (20, 40) to (260, 220), inside the 320 by 240 picture, and keeps its
        // 4 to 3 proportions.
        a.cropLeft = 20, a.cropTop = 40, a.cropWidth = 240, a.cropHeight = 180;
        AddClip(p2, 2, pictures, a);
        ClipSpec b{QStringLiteral("meadow.jpg"), 320, 240, 6600, 9100, 4200};
        b.shape = 13, b.bsEffect = 1, b.bsMagnitude = 40, b.brightness = -30;
        b.frameRed = 40, b.frameGreen = 120, b.frameBlue = 60, b.frameThickness = 100;
        AddClip(p2, 3, pictures, b);
        CaptionSpec t{QStringLiteral("Page two: a background picture\r\nand two shaped clips"), 3800, 13000,
                      QStringLiteral("Courier New"), 16};
        t.bold = true, t.italic = true, t.alignment = 3, t.fgRed = 255, t.fgGreen = 255, t.fgBlue = 255;
        t.transparent = false, t.bgRed = 30, t.bgGreen = 30, t.bgBlue = 30, t.margin = 150;
        AddCaption(p2, 4, t);
    }

    // Page 3, landscape, white: a half-turned tower, a grey heart in a blue frame, a large
    // transparent centred caption and a small boxed one.
    const int32_t p3 = tblPage::tblPageCreate(album, 3, false);
    SetPageBackground(p3, false, 255, 255, 255);
    {
        ClipSpec a{QStringLiteral("tower.png"), 240, 320, 700, 700, 3800};
        // A half turn leaves width and height as they are, so the size above is that of the file
        // itself.
        a.rotate = 2;
        AddClip(p3, 1, pictures, a);
        ClipSpec b{QStringLiteral("harbour.png"), 320, 240, 5400, 1300, 5200};
        b.shape = 36, b.gray = true;
        b.frameRed = 30, b.frameGreen = 60, b.frameBlue = 160, b.frameThickness = 120;
        AddClip(p3, 2, pictures, b);
        CaptionSpec t{QStringLiteral("Landscape page"), 10900, 1500, QStringLiteral("Arial"), 36};
        t.alignment = 2, t.fgRed = 0, t.fgGreen = 100, t.fgBlue = 0;
        AddCaption(p3, 3, t);
        CaptionSpec u{QStringLiteral("Captions in opaque boxes\r\nkeep their margin"), 10900, 5200,
                      QStringLiteral("Arial"), 12};
        u.transparent = false, u.bgRed = 220, u.bgGreen = 220, u.bgBlue = 255, u.fgBlue = 90;
        AddCaption(p3, 4, u);
    }

    // Pages 4 on, portrait, on the album's background: a picture and a caption naming the page.
    for (int32_t ordinal = 4; ordinal <= pages; ++ordinal) {
        const int32_t p = tblPage::tblPageCreate(album, ordinal, true);
        SetPageBackground(p, true, 0, 0, 0);
        AddClip(p, 1, pictures, ClipSpec{QStringLiteral("meadow.jpg"), 320, 240, 1500, 1500, 5000});
        AddCaption(p, 2,
                   CaptionSpec{QStringLiteral("More of the garden, page %1").arg(ordinal), 1500, 6000,
                               QStringLiteral("Arial"), 18});
    }
}

}  // namespace

// The environment variable, read at run time, wins over the folder built into the program; an
// empty value counts as unset. Whether the file exists is checked later, in MakeFixtureDatabase.
QString DefaultMasterPath() {
    QString build = QString::fromLocal8Bit(qgetenv("TY_TEST_BINARY_DIR"));
    if (build.isEmpty()) build = QStringLiteral(TY_BUILD_DIR);
    return build + QStringLiteral("/TYPhotoAlbum/MasterDB/TYPhotoAlbumMaster.mdb");
}

// Builds the fixture at the first call and hands the same one to later callers. Sessions work on
// copies, so sharing it does not let one test change what another sees.
const FixtureDatabase& TestProgramFixture() {
    // Static as well, and made before the fixture, so the folder outlives the data that names it
    // and stays until the program ends.
    static const testsupport::TemporaryFolder folder{
        testsupport::PictureFolderTemplate(QStringLiteral("ty-fixture"))};
    // If the lambda throws, the static remains unset and the next call runs it again.
    static const FixtureDatabase f = [] {
        if (!folder.isValid()) throw std::runtime_error(folder.Problem());
        return MakeFixtureDatabase(DefaultMasterPath(), folder.path());
    }();
    return f;
}

// Checks the paths, writes the four pictures, copies the master and fills the copy. The folder
// must not hold a fixture database yet. Failures are thrown, and files written before one are left
// in outFolder.
FixtureDatabase MakeFixtureDatabase(const QString& masterPath, const QString& outFolder, int32_t pages) {
    if (!QFileInfo::exists(masterPath)) Fail(QStringLiteral("master database not found: ") + masterPath);
    FixtureDatabase out;
    const QString pictures = QDir(outFolder).absoluteFilePath(QStringLiteral("pictures"));
    if (!QDir().mkpath(pictures)) Fail(QStringLiteral("cannot make the folder ") + pictures);
    // The album stores a picture's folder in 128 characters: a longer one would fail the fixture
    // far from here, in the data layer (testsupport::PictureFolderTemplate gives a short one).
    if (pictures.size() > 128)
        Fail(QStringLiteral("the folder ") + pictures +
             QStringLiteral(" is longer than the 128 characters an album keeps of a picture's folder"));
    out.PictureFolder = pictures;
    out.DatabasePath = QDir(outFolder).absoluteFilePath(QStringLiteral("PageRenderFixture.mdb"));
    // Checked before the pictures are written, so pictures that belong to an existing fixture are
    // not overwritten.
    if (QFileInfo::exists(out.DatabasePath)) Fail(QStringLiteral("already exists: ") + out.DatabasePath);
    // JPEG is written at quality 92; -1 leaves the choice to Qt, as for the PNG files. Any failed
    // write ends the build.
    const auto save = [&](const QImage& img, const QString& name, const char* format) {
        if (!img.save(pictures + QLatin1Char('/') + name, format, qstrcmp(format, "JPG") == 0 ? 92 : -1))
            Fail(QStringLiteral("cannot write the picture ") + name);
    };
    save(Harbour(), QStringLiteral("harbour.png"), "PNG");
    save(Meadow(), QStringLiteral("meadow.jpg"), "JPG");
    save(Tower(), QStringLiteral("tower.png"), "PNG");
    save(Sky(), QStringLiteral("sky.png"), "PNG");

    if (!QFile::copy(masterPath, out.DatabasePath))
        Fail(QStringLiteral("cannot copy the master to ") + out.DatabasePath);
    // QFile::copy also copies the permissions, so a read-only master would give a copy that cannot
    // be filled.
    QFile::setPermissions(out.DatabasePath, QFile::ReadOwner | QFile::WriteOwner);
    // Clears what earlier work in this process may have left in the global state before the tables
    // are used.
    Globals::Reset();
    modCallStack::ResetCallStack();
    std::unique_ptr<dao::Database> d = dao::Database::Open(out.DatabasePath, true, false, dao::DatabaseKey());
    if (!d) Fail(QStringLiteral("cannot open ") + out.DatabasePath);
    OpenCursors(*d);
    try {
        FillFixture(pictures, pages, out);
    } catch (...) {
        // The cursors are global and would otherwise go on referring to a database that is
        // destroyed as the exception leaves this function.
        CloseDatabase(d);
        throw;
    }
    CloseDatabase(d);
    return out;
}

// ---- The session ----

PageRenderSession::PageRenderSession(const QString& databaseFile, const SessionOptions& options)
    : options_(options) {
    // Nothing global has been changed up to the locale switch below, so these first failures can
    // throw without undoing anything.
    if (!folder_.isValid()) Fail(QStringLiteral("cannot make a temporary folder"));
    if (!QFileInfo(databaseFile).isFile()) Fail(QStringLiteral("database file not found: ") + databaseFile);
    // All work is done on this copy, so the caller's database file keeps its contents whatever a
    // test does.
    copyPath_ = folder_.path() + QStringLiteral("/TYPhotoAlbum.mdb");
    if (!QFile::copy(databaseFile, copyPath_)) Fail(QStringLiteral("cannot copy ") + databaseFile);
    QFile::setPermissions(copyPath_, QFile::ReadOwner | QFile::WriteOwner);
    // A database that another process has open keeps its latest changes in its log until it is
    // closed: the copy takes the log along, so that it shows the state that process sees.
    const QString log = databaseFile + QStringLiteral("-wal");
    // The log is paired with its database by name, so it takes the new name of the copy plus the
    // same ending. No log simply means that there is nothing more to copy.
    if (QFileInfo(log).isFile()) {
        if (!QFile::copy(log, copyPath_ + QStringLiteral("-wal"))) Fail(QStringLiteral("cannot copy ") + log);
        QFile::setPermissions(copyPath_ + QStringLiteral("-wal"), QFile::ReadOwner | QFile::WriteOwner);
    }
    // Made before the printer gets it as output folder further down, and listed by RenderPrinter.
    QDir().mkpath(PdfFolder());

    // The PDF printer takes its paper from the default locale: the C locale's A4 whatever the
    // user's settings, so that every run draws the same page.
    previousLocale_ = QLocale();
    QLocale::setDefault(QLocale::c());
    Globals::Reset();
    modCallStack::ResetCallStack();
    try {
        database_ = dao::Database::Open(copyPath_, true, false, dao::DatabaseKey());
        // Fail throws a runtime_error, so this message passes through the general handler below
        // unchanged.
        if (database_ && !database_->QuickCheck())
            Fail(QStringLiteral("the database %1 is damaged").arg(databaseFile));
    } catch (const ProgramError& e) {
        // The destructor does not run when a constructor throws, so the database and the locale
        // are put back by hand here.
        CloseDatabase(database_);
        QLocale::setDefault(previousLocale_);
        // The error text may name the temporary copy, which means nothing to the caller, so that
        // path is replaced by the one that was passed in.
        Fail(QStringLiteral("cannot open the database %1: %2")
                 .arg(databaseFile, QString(e.Description).replace(copyPath_, databaseFile)));
    } catch (...) {
        CloseDatabase(database_);
        QLocale::setDefault(previousLocale_);
        throw;
    }
    if (!database_) Fail(QStringLiteral("cannot open the database ") + databaseFile);
    try {
        // Tested before the cursors are opened, so that a database of another kind is refused with
        // a message that tells the cause.
        if (!IsAlbumDatabase(*database_))
            Fail(QStringLiteral("%1 is not an album database (its album tables are missing)")
                     .arg(databaseFile));
        OpenCursors(*database_);

        // The settings come first because they hold the id of the unit that is loaded next.
        Settings::UniqueInfo = std::make_unique<clsUniqueInfo>();
        Settings::UniqueInfo->Load(1);
        document::CurrentUnit = std::make_unique<clsUnit>();
        document::CurrentUnit->Load(Settings::UniqueInfo->UnitID());

        // The output folder is set before the printer is readied. The printer info made in the
        // next line is what PrintWidth and PrintHeight read, so page sizes are known only from
        // here on.
        typrint::SetPdfOutputFolder(PdfFolder());
        Printer::NewPrinterInfo();
        Printer::SetTYPrinter(std::make_unique<clsTYPrinter>());
        if (!Printer::TYPrinter().ReadyPrinter(nullptr, QString::fromLatin1(typrint::PdfPrinterName),
                                               QString::fromLatin1(typrint::PdfDriverName)))
            Fail(QStringLiteral("the PDF printer cannot be readied"));
        Printer::NewImageSizer().SetImageDimensions();

        // The canvases cover the printable area of a portrait page until a page is drawn.
        canvas_ = QImage(8, 8, QImage::Format_RGB32);
        // Eight by eight pixels merely give the device contexts an image to refer to; RenderCanvas
        // and RenderPreview replace image and context together at the size of the page.
        canvas_.fill(Qt::white);
        canvasDC_ = gdi::DeviceContext::ForImage(&canvas_);
        preview_ = QImage(8, 8, QImage::Format_RGB32);
        preview_.fill(Qt::white);
        previewDC_ = gdi::DeviceContext::ForImage(&preview_);
        // Comes last because the hosts take the open database and read the options and canvases of
        // this session.
        hosts_ = std::make_unique<Hosts>(*this);
    } catch (...) {
        // Does the destructor's work, which would not run after a throw from here. The members and
        // globals it resets may still be null at this point.
        Close();
        throw;
    }
}

// The session's canvases, clicker pool, album database and date, as the document layer sees them.
struct PageRenderSession::Hosts {
    // Looks up the session's device context at each call, so a canvas that RenderCanvas has
    // replaced is seen without installing this object again.
    struct Canvas : document::StandInMainCanvas {
        explicit Canvas(PageRenderSession& session) : s(session) {}
        gdi::HDC CanvasDC() override { return s.canvasDC_.get(); }
        // One scale serves both directions, in pixels per printer twip, so the pixels are square.
        double PixPerPrnTwipX() override { return s.options_.CanvasScale; }
        double PixPerPrnTwipY() override { return s.options_.CanvasScale; }
        PageRenderSession& s;
    };
    struct Preview : document::StandInPreview {
        // As with Canvas, size and context are read at each call and follow the image
        // RenderPreview has just made.
        explicit Preview(PageRenderSession& session) : s(session) {}
        gdi::HDC CanvasDC() override { return s.previewDC_.get(); }
        int32_t CanvasWidth() override { return s.preview_.width(); }
        int32_t CanvasHeight() override { return s.preview_.height(); }
        double PixPerPrnTwipX() override { return s.options_.PreviewScale; }
        double PixPerPrnTwipY() override { return s.options_.PreviewScale; }
        PageRenderSession& s;
    };
    // Returns the date from the session's options in place of the real one, so that a page showing
    // the date looks the same on each run.
    struct Run : document::StandInPrintRun {
        Run(document::StandInState& state, QDate date) : StandInPrintRun(state), today(date) {}
        QDate Today() override { return today; }
        QDate today;
    };

    // run is built from pages.State, so pages has to be declared before run: members are
    // initialised in the order of their declaration, not in the order of this list.
    explicit Hosts(PageRenderSession& s)
        : canvas(s), preview(s), run(pages.State, s.options_.Today), store(s.database_.get()) {}

    Canvas canvas;
    Preview preview;
    document::StandInProgress progress;
    document::PageStandIns pages;
    Run run;
    document::StandInStore store;
    // The installs stand after the objects they refer to, so they are made later and destroyed
    // earlier. Moved up, a seat could refer to an object that does not exist yet or is already
    // gone.
    core::ScopedInstall<document::MainCanvas> canvasInstalled{document::MainCanvasSeat(), canvas};
    core::ScopedInstall<document::PreviewCanvas> previewInstalled{document::PreviewSeat(), preview};
    core::ScopedInstall<document::ProgressReport> progressInstalled{document::ProgressSeat(), progress};
    core::ScopedInstall<document::PrintRun> runInstalled{document::PrintSeat(), run};
    core::ScopedInstall<document::AlbumStore> storeInstalled{document::StoreSeat(), store};
};

PageRenderSession::~PageRenderSession() { Close(); }

// Takes the session down from the top: first the album, unit and settings, while hosts and
// database are still there, then the printer, then the hosts, whose store was given a plain
// pointer to the database, and only then the database itself. Changing this order would leave
// objects that refer to something already destroyed.
void PageRenderSession::Close() {
    document::CurrentAlbum.reset();
    document::CurrentUnit.reset();
    Settings::UniqueInfo.reset();
    Printer::ReleaseTYPrinter();
    typrint::SetPdfOutputFolder(QString());
    hosts_.reset();
    CloseDatabase(database_);
    canvasDC_.reset();
    previewDC_.reset();
    QLocale::setDefault(previousLocale_);
}

bool PageRenderSession::LoadAlbum(int32_t albumID, QString& error) {
    // Looked up before anything is changed, so an unknown id leaves the album loaded before in
    // place.
    if (!tblAlbum::tblAlbumFindByID(albumID)) {
        error = QStringLiteral("album %1 is not in the database").arg(albumID);
        return false;
    }
    // Destroys the old album before the new one is built; assigning alone would build the new one
    // while the old one still exists.
    document::CurrentAlbum.reset();
    document::CurrentAlbum = std::make_unique<clsAlbum>();
    document::CurrentAlbum->Load(albumID);
    return true;
}

clsAlbum& PageRenderSession::Album() {
    if (!document::CurrentAlbum) Fail(QStringLiteral("no album loaded"));
    return *document::CurrentAlbum;
}

// Ordinals start at 1. One outside the album gives null and an error text, whereas a call with no
// album loaded throws in Album.
clsPage* PageRenderSession::Page(int32_t ordinal, QString& error) {
    clsAlbum& album = Album();
    if (ordinal < 1 || ordinal > album.PageCount()) {
        error = QStringLiteral("album %1 has no page %2 (it has %3)")
                    .arg(album.ID())
                    .arg(ordinal)
                    .arg(album.PageCount());
        return nullptr;
    }
    return album.PageByOrdinal(ordinal);
}

// Changes the loaded settings object, so it stays in force for later renders of this session until
// it is called again.
void PageRenderSession::SetVirtualPrint(bool virtualPrint) {
    Settings::UniqueInfo->LetVirtualPrintRender(virtualPrint);
}

double PageRenderSession::PrintWidth(bool portrait) const {
    return Printer::PrinterInfo().PrintWidth(portrait);
}
double PageRenderSession::PrintHeight(bool portrait) const {
    return Printer::PrinterInfo().PrintHeight(portrait);
}
QString PageRenderSession::PdfFolder() const { return folder_.path() + QStringLiteral("/pdf"); }

namespace {
// The scale is in pixels per twip and the result goes to the nearest whole pixel, halves away from
// zero: 11250 twips at 0.05 are 562.5 and become 563.
int32_t Pixels(double twips, double scale) { return int32_t(std::lround(twips * scale)); }
}  // namespace

// Draws a page the way the main window shows it and returns the picture. The canvas is made anew
// for each call, as size depends on the page's orientation.
QImage PageRenderSession::RenderCanvas(clsPage& page, bool keepClickers) {
    const bool portrait = page.IsPortrait();
    canvas_ = QImage(Pixels(PrintWidth(portrait), options_.CanvasScale),
                     Pixels(PrintHeight(portrait), options_.CanvasScale), QImage::Format_RGB32);
    canvas_.fill(Qt::white);
    // The context refers to the image it was made for, so it has to be renewed whenever the image
    // is replaced.
    canvasDC_ = gdi::DeviceContext::ForImage(&canvas_);
    // The page is made current before its clickers are installed and stays so while it is drawn.
    document::PageHostStandIns().CurrentPage = &page;
    page.InstallClickers();
    page.SetBgColor();
    // Paints the page colour over the whole canvas as a rectangle. It has to come before the
    // page's elements, which would otherwise be covered.
    modShapes::TYDrawShape(0, canvasDC_.get(), 0, 0, canvas_.width(), canvas_.height(), page.BgColor(), 1,
                           true);
    page.RenderToViewingWindow();
    // A deep copy, so later drawing through canvasDC_ cannot change the picture the caller holds.
    QImage out = canvas_.copy();
    // The page then remains current, with its clickers and loaded images, for tests that go on
    // working with it; undoing that is left to the caller.
    if (keepClickers) return out;
    page.RemoveClickers();
    page.UnLoadImages();
    document::PageHostStandIns().CurrentPage = nullptr;
    return out;
}

// Uses its own image and scale, and neither clickers nor a current page. canvasColor remains
// visible wherever RenderToPreview draws nothing.
QImage PageRenderSession::RenderPreview(clsPage& page, QRgb canvasColor) {
    const bool portrait = page.IsPortrait();
    preview_ = QImage(Pixels(PrintWidth(portrait), options_.PreviewScale),
                      Pixels(PrintHeight(portrait), options_.PreviewScale), QImage::Format_RGB32);
    preview_.fill(canvasColor);
    previewDC_ = gdi::DeviceContext::ForImage(&preview_);
    page.RenderToPreview();
    return preview_.copy();
}

void PageRenderSession::RenderFile(clsPage& page, const QString& path, int32_t pixWide, int32_t type,
                                   double twipsWide, double twipsHigh) {
    const bool portrait = page.IsPortrait();
    // Zero or less stands for the printable size in the page's orientation. Width and height are
    // filled in separately, so passing only one of them does not keep the page's proportions.
    if (twipsWide <= 0) twipsWide = PrintWidth(portrait);
    if (twipsHigh <= 0) twipsHigh = PrintHeight(portrait);
    page.RenderToFile(path, pixWide, type, 90, twipsWide, twipsHigh);
}

// Finds the PDFs a print has made by comparing the folder's listing before and after. A file
// written again under an existing name does not count as new. The list is filled even when the
// print reports false.
bool PageRenderSession::RenderPrinter(clsPage& page, QStringList& newPdfs) {
    const QDir pdfs(PdfFolder());
    const QStringList before = pdfs.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    const bool result = page.RenderToPrinter();
    newPdfs.clear();
    // Sorting by time puts the newest first, and reversing it gives the oldest first, so several
    // new files come in the order in which they were written.
    for (const QString& f :
         pdfs.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed))
        if (!before.contains(f)) newPdfs << pdfs.absoluteFilePath(f);
    return result;
}

// ---- PDF and image helpers ----

QImage PdfToImage(const QString& pdfPath, int dpi) {
    QTemporaryDir dir;
    if (!dir.isValid()) return {};
    const QString prefix = dir.path() + QStringLiteral("/page");
    QProcess p;
    // With -singlefile the output name carries no page number, so the picture is exactly the
    // prefix plus .png, the name read below.
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
             QStringLiteral("1"), pdfPath, prefix});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    // Loaded into memory before the temporary folder goes away at the end of the function.
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Reads pdfinfo's text output. The result is -1 if the tool fails or prints no Pages line. title
// may be null, and is left as it was when there is no Title line.
int PdfPageCount(const QString& pdfPath, QString* title) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdfPath});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
    int pages = -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // Both labels are six characters long, so mid(6) leaves the value: "Pages:    3" is
        // trimmed to "3".
        if (line.startsWith(QLatin1String("Pages:"))) pages = line.mid(6).trimmed().toInt();
        if (title && line.startsWith(QLatin1String("Title:"))) *title = line.mid(6).trimmed();
    }
    return pages;
}

}  // namespace pagerender
