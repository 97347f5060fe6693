// The entry, name, format, summary and about dialogs in the gallery. The dialogs that read the
// album database get a small one made from the master in a temporary folder: one album of three
// pages (a caption with markup, a missing picture, a blank page, a landscape page with its own
// background) and two saved caption formats.

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "DialogGallery.h"
#include "platform/common/ProgramError.h"
#include "platform/dao/Dao.h"
#include "platform/typrint/TYPrint.h"
#include "platform/ui/ProgramFolder.h"
#include "src/controls/frmAbout.h"
#include "src/controls/frmAddAlbum.h"
#include "src/controls/frmAlbumName.h"
#include "src/controls/frmBigNumIn.h"
#include "src/controls/frmFormatLoad.h"
#include "src/controls/frmRecap.h"
#include "src/controls/frmSmallNumIn.h"
#include "src/core/Globals.h"
#include "src/db/tblAlbum.h"
#include "src/db/tblCaption.h"
#include "src/db/tblCaptionExtra.h"
#include "src/db/tblCaptionStyle.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblPage.h"
#include "src/db/tblPageElement.h"
#include "src/db/tblSourceImage.h"
#include "src/document/PageHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsUnit.h"
#include "src/printer/Printer.h"
#include "src/settings/AlbumTables.h"
#include "src/settings/clsUniqueInfo.h"

namespace {

// The gallery's album database for the pages; the picture measurements are not set, as before
// the start-up installs the program's.
struct GalleryStore : document::AlbumStore {
    explicit GalleryStore(std::unique_ptr<dao::Database>& db) : database(db) {}
    dao::Database* Database() override { return database.get(); }
    double FirstRenderWidth(int32_t, int32_t) override { RaiseObjectNotSet(); }
    void TestWMFDimensions(const QString&, int32_t&, int32_t&) override { RaiseObjectNotSet(); }
    std::unique_ptr<dao::Database>& database;
};

struct GalleryState {
    QTemporaryDir folder;
    std::unique_ptr<dao::Database> database;
    GalleryStore store{database};
    std::unique_ptr<core::ScopedInstall<document::AlbumStore>> storeInstalled;
};
GalleryState* state = nullptr;

// Everything the gallery opened goes before the application does: the album, the printer, the
// cursors and the database, then the temporary folder.
void CloseGalleryDatabase() {
    document::CurrentAlbum.reset();
    document::CurrentUnit.reset();
    Settings::UniqueInfo.reset();
    Printer::ReleaseTYPrinter();
    if (state && state->database) {
        Globals::FatalError = true;  // close the cursors silently
        for (const QString& t : state->database->TableNames()) db::Finit(db::CursorOf(t), QString());
        state->database->Close();
    }
    if (state) state->storeInstalled.reset();
    delete state;
    state = nullptr;
}

// The gallery's album database, made once and kept open until the gallery ends.
bool GalleryDatabase() {
    if (state) return bool(state->database);
    state = new GalleryState;
    qAddPostRoutine(CloseGalleryDatabase);
    QTemporaryDir& folder = state->folder;
    std::unique_ptr<dao::Database>& database = state->database;
    const QString master = ui::ProgramFolder() + QStringLiteral("/MasterDB/TYPhotoAlbumMaster.mdb");
    const QString path = folder.path() + QStringLiteral("/TYPhotoAlbum.mdb");
    if (!folder.isValid() || !QFile::copy(master, path)) {
        std::fprintf(stderr, "no master database at %s\n", qPrintable(master));
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    database = dao::Database::Open(path, true, false, dao::DatabaseKey());
    AlbumTables::InitAll(*database);
    state->storeInstalled =
        std::make_unique<core::ScopedInstall<document::AlbumStore>>(document::StoreSeat(), state->store);
    Settings::UniqueInfo = std::make_unique<clsUniqueInfo>();
    Settings::UniqueInfo->Load(1);
    document::CurrentUnit = std::make_unique<clsUnit>();
    document::CurrentUnit->Load(1);
    // The sample fonts measure on the printer: the always-present PDF printer serves.
    Printer::NewPrinterInfo().StorePrinterInfo(8.5, 11, 8, 10.5, 0.25, 0.25, 600, 600);
    Printer::SetTYPrinter(std::make_unique<clsTYPrinter>());
    Printer::TYPrinter().ReadyPrinter(nullptr, QString::fromLatin1(typrint::PdfPrinterName),
                                      QString::fromLatin1(typrint::PdfDriverName));
    Printer::NewImageSizer().SetImageDimensionsFrom(12240, 15840, 1440);

    const int32_t album = tblAlbum::tblAlbumCreate(QStringLiteral("Grandma's <b>Garden</b>"));
    tblAlbum::tblAlbumPutNotes(QStringLiteral("Summer 2003, the roses and the new fence."));
    const int32_t page1 = tblPage::tblPageCreate(album, 1, true);
    const int32_t element = tblPageElement::tblPageElementCreate(page1, 1, 1);
    const int32_t source = tblSourceImage::tblSourceImageCreate(QStringLiteral("roses.jpg"),
                                                                QStringLiteral("/home/me/Pictures"));
    tblImageClip::tblImageClipCreate(element);
    tblImageClip::tblImageClipPutSourceImageID(source);
    tblImageClip::tblImageClipPutRenderTop(1000);
    tblImageClip::tblImageClipPutRenderLeft(1000);
    tblImageClip::tblImageClipPutRenderWidth(2880);
    tblImageClip::tblImageClipPutCropTop(0);
    tblImageClip::tblImageClipPutCropLeft(0);
    tblImageClip::tblImageClipPutCropWidth(40);
    tblImageClip::tblImageClipPutCropHeight(30);
    const int32_t captionElement = tblPageElement::tblPageElementCreate(page1, 2, 2);
    const int32_t caption = tblCaption::tblCaptionCreate(captionElement);
    tblCaption::tblCaptionPutTop(4000);
    tblCaption::tblCaptionPutLeft(1000);
    tblCaption::tblCaptionPutText(QStringLiteral("The <i>roses</i> in June"));
    tblCaption::tblCaptionPutCaptionStyleID(1);
    tblCaptionExtra::tblCaptionExtraCreate(caption);
    tblCaptionExtra::tblCaptionExtraPutFontName(QStringLiteral("Arial"));
    tblCaptionExtra::tblCaptionExtraPutFontSize(12.0);
    tblPage::tblPageCreate(album, 2, true);
    tblPage::tblPageCreate(album, 3, false);
    tblPage::tblPagePutBgTransparent(false);
    tblPage::tblPagePutBgRed(240);
    tblPage::tblPagePutBgGreen(230);
    tblPage::tblPagePutBgBlue(200);

    tblCaptionStyle::tblCaptionStyleCreate(QStringLiteral("Title <b>red</b>"));
    tblCaptionStyle::tblCaptionStylePutBgTransparent(false);
    tblCaptionStyle::tblCaptionStylePutBgRed(170);
    tblCaptionStyle::tblCaptionStylePutBgGreen(30);
    tblCaptionStyle::tblCaptionStylePutBgBlue(40);
    tblCaptionStyle::tblCaptionStylePutFgRed(255);
    tblCaptionStyle::tblCaptionStylePutFgGreen(255);
    tblCaptionStyle::tblCaptionStylePutFgBlue(255);
    tblCaptionStyle::tblCaptionStylePutFontBold(true);
    tblCaptionStyle::tblCaptionStyleCreate(QStringLiteral("O'Neil's notes"));

    document::CurrentAlbum = std::make_unique<clsAlbum>();
    document::CurrentAlbum->Load(album);
    return true;
}

// Runs an entry member as the panels do; the dialog is closed again at once (as a Cancel) and
// keeps what the member put in it, for the gallery to show.
template <class Dialog, class Ask>
QWidget* Posed(Ask ask) {
    auto* dialog = new Dialog();
    QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    ask(*dialog);
    return dialog;
}

gallery::GalleryRegistrar about(QStringLiteral("about"), [] {
    Globals::ProgramVersion = QStringLiteral("Version 1.2c");
    return new controls::frmAbout();
});

gallery::GalleryRegistrar wholeNumber(QStringLiteral("small-number"), [] {
    return Posed<controls::frmSmallNumIn>([](controls::frmSmallNumIn& d) { d.EnterBrightness(-20); });
});

gallery::GalleryRegistrar decimalNumber(QStringLiteral("big-number"), [] {
    return GalleryDatabase()
               ? Posed<controls::frmBigNumIn>([](controls::frmBigNumIn& d) { d.EnterWidth(2.5); })
               : nullptr;
});

gallery::GalleryRegistrar albumName(QStringLiteral("album-name"), [] {
    return Posed<controls::frmAlbumName>(
        [](controls::frmAlbumName& d) { d.EnterInfo(QStringLiteral("Grandma's <b>Garden</b>")); });
});

gallery::GalleryRegistrar addAlbum(QStringLiteral("add-album"), [] {
    return Posed<controls::frmAddAlbum>([](controls::frmAddAlbum& d) { d.EnterInfo(); });
});

gallery::GalleryRegistrar formatLoad(QStringLiteral("format-load"), []() -> QWidget* {
    if (!GalleryDatabase()) return nullptr;
    return new controls::frmFormatLoad();
});

gallery::GalleryRegistrar summary(QStringLiteral("album-summary"), []() -> QWidget* {
    if (!GalleryDatabase()) return nullptr;
    auto* recap = new controls::frmRecap();
    recap->DoRecap();
    return recap;
});

}  // namespace
