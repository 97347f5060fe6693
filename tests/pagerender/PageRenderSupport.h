#pragma once
// What the page-rendering tests and the page_render tool share:
//
// - MakeFixtureDatabase builds, from the master database, a small album database with its own
//   generated pictures: one album of three pages holding picture clips in several outline shapes
//   and effects, captions in several formats, a background picture and a landscape page, with
//   annotation options on.
// - PageRenderSession opens a private copy of an album database (the file given is never opened
//   or changed), readies the document layer around it as the program does (settings, unit, the
//   PDF printer, picture size limits, clip services, the album as the current album) and draws
//   one page on each target: the main canvas, the preview canvas, a picture file and the printer.
//   One session at a time: the document layer is program-wide. It lives until destroyed, which
//   closes the copy and puts every program-wide object back.

#include <QDate>
#include <QImage>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

class clsAlbum;
class clsPage;
namespace dao {
class Database;
}
namespace gdi {
struct DeviceContext;
}

namespace pagerender {

// The master database of the build (TY_TEST_BINARY_DIR, else the build folder this was built in).
QString DefaultMasterPath();

struct FixtureDatabase {
    QString DatabasePath;   // the album database
    QString PictureFolder;  // its pictures
    int32_t AlbumID = 0;
};

// Writes outFolder/PageRenderFixture.mdb (a copy of the master filled with the fixture album)
// and its pictures into outFolder/pictures. The folder is made when missing; an existing
// database of that name, and a picture folder longer than an album stores, are refused. Errors
// are thrown as std::runtime_error. An album of more than three pages has its further pages
// alike: a picture and a caption.
FixtureDatabase MakeFixtureDatabase(const QString& masterPath, const QString& outFolder, int32_t pages = 3);

// The fixture album of the build's master, made once for the whole test program in a temporary
// folder whose path is short however long TMPDIR is (an album keeps its pictures' folders in 128
// characters). A folder that cannot be made is thrown as std::runtime_error naming it and why.
const FixtureDatabase& TestProgramFixture();

// The fixed date the annotation block shows in the fixture's renders.
inline QDate FixtureToday() { return QDate(2024, 3, 9); }

struct SessionOptions {
    double CanvasScale = 0.03;    // main canvas pixels per printer twip
    double PreviewScale = 0.025;  // preview canvas pixels per printer twip
    QDate Today = FixtureToday();
};

class PageRenderSession {
public:
    // Copies the file (and its log, when a program holds it open) into a private folder and
    // opens the copy; throws std::runtime_error with a message for the user that says what is
    // wrong when the file cannot be copied or opened, is damaged or is no album database.
    explicit PageRenderSession(const QString& databaseFile, const SessionOptions& options = {});
    ~PageRenderSession();
    PageRenderSession(const PageRenderSession&) = delete;
    PageRenderSession& operator=(const PageRenderSession&) = delete;

    // Loads the album as the current album with its pages; false (and why) when the album is
    // not in the database.
    bool LoadAlbum(int32_t albumID, QString& error);
    clsAlbum& Album();
    // The page at that ordinal of the current album; null (and why) when there is none.
    clsPage* Page(int32_t ordinal, QString& error);

    // Chooses the printing method (written to the copy's settings).
    void SetVirtualPrint(bool virtualPrint);

    // The main window's repaint: clickers installed, the canvas filled with the page's
    // background colour, RenderToViewingWindow. The canvas covers the printable area. The
    // clickers are taken back afterwards unless kept (for a test to read them).
    QImage RenderCanvas(clsPage& page, bool keepClickers = false);
    // The preview: a canvas over the printable area (white, as the preview window's, unless
    // another colour is given), RenderToPreview.
    QImage RenderPreview(clsPage& page, QRgb canvasColor = 0xFFFFFFFF);
    // The save-as-picture command: RenderToFile of the page's printable area pixWide pixels
    // wide (type 1 JPEG, 2 PNG, ...). Twips wide and high default to the printable area.
    void RenderFile(clsPage& page, const QString& path, int32_t pixWide, int32_t type = 2,
                    double twipsWide = 0, double twipsHigh = 0);
    // RenderToPrinter on the PDF printer. Returns its result; newPdfs receives the PDF files the
    // call wrote (full paths, in the order written).
    bool RenderPrinter(clsPage& page, QStringList& newPdfs);

    // The printable area of the orientation, in twips, as the readied printer gives it.
    double PrintWidth(bool portrait) const;
    double PrintHeight(bool portrait) const;
    QString PdfFolder() const;
    // The copy the session works on.
    QString CopyPath() const { return copyPath_; }
    dao::Database& Database() { return *database_; }

private:
    struct Hosts;
    void Close();
    SessionOptions options_;
    QLocale previousLocale_;
    QTemporaryDir folder_;
    QString copyPath_;
    std::unique_ptr<dao::Database> database_;
    QImage canvas_;
    QImage preview_;
    std::unique_ptr<gdi::DeviceContext> canvasDC_;
    std::unique_ptr<gdi::DeviceContext> previewDC_;
    std::unique_ptr<Hosts> hosts_;
};

// Turns a one-page-or-more PDF into a PNG of its first page at dpi dots per inch (pdftoppm).
// Empty image when the conversion fails.
QImage PdfToImage(const QString& pdfPath, int dpi);
// The number of pages of a PDF and its title (pdfinfo); -1 when it cannot be read.
int PdfPageCount(const QString& pdfPath, QString* title = nullptr);

}  // namespace pagerender
