#pragma once
// The fixture of the unit, page, album and caption tests: a fresh album database from the
// generated master with the cursors of the document's tables open, the settings object and the
// program-wide unit (inches) loaded, the document host's stand-ins, and the always-present PDF
// printer readied as the current printer. A recorder sees each single-field write.

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "platform/typrint/TYPrint.h"
#include "settings/SettingsFixture.h"
#include "src/db/tblAlbum.h"
#include "src/db/tblPage.h"
#include "src/db/tblPageElement.h"
#include "src/db/tblUnit.h"
#include "src/document/DocumentHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsCaption.h"
#include "src/document/clsCaptionExtra.h"
#include "src/document/clsPage.h"
#include "src/document/clsUnit.h"
#include "src/printer/Printer.h"
#include "src/settings/clsUniqueInfo.h"
#include "support/DocumentStandIns.h"

class DocumentDbTest : public SettingsDbTest {
protected:
    document::HostStandIns host;

    void SetUp() override {
        SettingsDbTest::SetUp();
        tblUnit::tblUnitInit(*database);
        tblPage::tblPageInit(*database);
        tblAlbum::tblAlbumInit(*database);
        tblPageElement::tblPageElementInit(*database);
        Settings::UniqueInfo = std::make_unique<clsUniqueInfo>();
        Settings::UniqueInfo->Load(1);
        document::CurrentUnit = std::make_unique<clsUnit>();
        document::CurrentUnit->Load(1);
        ASSERT_TRUE(pdfFolder_.isValid());
        typrint::SetPdfOutputFolder(pdfFolder_.path());
        Printer::NewPrinterInfo();
        Printer::SetTYPrinter(std::make_unique<clsTYPrinter>());
        ASSERT_TRUE(Printer::TYPrinter().ReadyPrinter(nullptr, QString::fromLatin1(typrint::PdfPrinterName),
                                                      QString::fromLatin1(typrint::PdfDriverName)));
        recorder.Clear();
    }

    void TearDown() override {
        document::CurrentAlbum.reset();
        document::CurrentUnit.reset();
        Settings::UniqueInfo.reset();
        Printer::ReleaseTYPrinter();
        typrint::SetPdfOutputFolder(QString());
        SettingsDbTest::TearDown();
    }

    // The readied printer's geometry replaced by a Letter sheet with the left and top margins
    // and the printable width and height given in twips (the right and bottom margins take what
    // is left), at the printer's own resolution, so that every measurement agrees with it.
    static void UseGeometry(double leftMargin, double topMargin, double printWidth, double printHeight) {
        const clsTYPrinter& p = Printer::TYPrinter();
        Printer::PrinterInfo().StorePrinterInfo(8.5, 11.0, printWidth / 1440.0, printHeight / 1440.0,
                                                leftMargin / 1440.0, topMargin / 1440.0, p.ResolutionX(),
                                                p.ResolutionY());
    }

    // A new album (the current one when asked) and a page on it.
    int32_t NewAlbum(const QString& name = QStringLiteral("Holiday")) {
        return tblAlbum::tblAlbumCreate(name);
    }
    void MakeCurrentAlbum(int32_t albumID) {
        document::CurrentAlbum = std::make_unique<clsAlbum>();
        document::CurrentAlbum->Load(albumID);
    }
    std::unique_ptr<clsPage> NewPage(int32_t albumID, bool portrait = true) {
        const int32_t id = tblPage::tblPageCreate(albumID, 1, portrait);
        auto page = std::make_unique<clsPage>();
        page->Load(id);
        return page;
    }

    // A new caption row of a page element with the text and frame position; no format row yet.
    static int32_t NewCaptionRow(const QString& text, double left, double top, int32_t pageElementID = 1) {
        const int32_t id = tblCaption::tblCaptionCreate(pageElementID);
        tblCaption::tblCaptionPutText(text);
        tblCaption::tblCaptionPutLeft(left);
        tblCaption::tblCaptionPutTop(top);
        return id;
    }

    // The album, its page and a caption loaded on it with the album's default format.
    struct Scene {
        std::unique_ptr<clsPage> page;
        std::unique_ptr<clsCaption> caption;
    };
    Scene LoadCaption(const QString& text, double left, double top) {
        if (!document::CurrentAlbum) MakeCurrentAlbum(NewAlbum());
        Scene s;
        s.page = NewPage(document::CurrentAlbum->ID());
        const int32_t id = NewCaptionRow(text, left, top);
        s.caption = std::make_unique<clsCaption>();
        s.caption->Load(id, s.page.get());
        recorder.Clear();
        return s;
    }

    QTemporaryDir pdfFolder_;
};
