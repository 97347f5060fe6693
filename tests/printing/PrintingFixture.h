#pragma once
// What the printing tests share: the fixture album of the page-rendering tests (three pages, one
// of them landscape) opened in a private copy with the program's settings, the print module's
// hooks installed, the progress box registered, and program pictures for the preview. A test
// that wants real queues starts a PrivateCups and skips, saying why, when it cannot run (under CI,
// where it always can, it fails).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/ControlsFixture.h"
#include "pagerender/PageRenderSupport.h"
#include "platform/typrint/TYPrint.h"
#include "platform/ui/ProgramFolder.h"
#include "platform/ui/ScreenMetrics.h"
#include "printing/PrivateCups.h"
#include "src/controls/SkinnedButtons.h"
#include "src/controls/frmImage.h"
#include "src/controls/frmProgress.h"
#include "src/document/DocumentHost.h"
#include "src/document/PageHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsPage.h"
#include "src/printer/Printer.h"
#include "src/printing/modPrinting.h"
#include "src/settings/clsUniqueInfo.h"
#include "support/ToolsNeeded.h"

namespace printtest {

// The fixture album, made once for the whole test program.
inline const pagerender::FixtureDatabase& Fixture() { return pagerender::TestProgramFixture(); }

// The PDF files of a folder, oldest first. Files written within one tick of the file system's
// clock share a time: those go by name, numbers by their value ("TYPage 2" before "TYPage 10"),
// which is the order a run writes them in (QDir's reversed time order would reverse them too).
inline QStringList PdfsIn(const QString& folder) {
    struct File {
        QString path;
        qint64 modified;  // nanoseconds
    };
    std::vector<File> found;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
        const QString path = folder + QLatin1Char('/') + name;
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) continue;
        found.push_back({path, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
    }
    QCollator byName;
    byName.setNumericMode(true);
    std::sort(found.begin(), found.end(), [&](const File& a, const File& b) {
        if (a.modified != b.modified) return a.modified < b.modified;
        return byName.compare(a.path, b.path) < 0;
    });
    QStringList files;
    for (const File& f : found) files << f.path;
    return files;
}

// The first part of the notice after a run on the PDF printer: the whole files saved in the
// folder, with the blank line that parts it from what follows; nothing when none was saved.
inline QString SavedFilesNotice(const QString& folder, const QStringList& saved) {
    if (saved.isEmpty()) return {};
    const QString head =
        saved.size() == 1
            ? QStringLiteral("The page was saved as a PDF file in the folder\r\n")
            : QStringLiteral("The %1 pages were saved as PDF files in the folder\r\n").arg(saved.size());
    return head + QLatin1Char('\'') + folder + QStringLiteral("'\r\n\r\n") +
           saved.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n");
}

inline const QColor kTileColor(30, 120, 60);
inline const QColor kTileCorner(20, 30, 110);

// The words of a PDF file, white space folded (pdftotext); empty when it cannot be read.
inline QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The name the PDF printer gives a page's file.
inline QString PdfFileName(int32_t page) { return QStringLiteral("TYPage %1.pdf").arg(page); }

// Every entry of a folder, hidden ones too, in name order.
inline QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// A page's PDF file is whole: one page, titled as the page, with the words of a whole print of it.
inline void ExpectWholePagePdf(const QString& file, int32_t page, const QString& wholeText) {
    QString title;
    EXPECT_EQ(pagerender::PdfPageCount(file, &title), 1) << page;
    EXPECT_EQ(title, QStringLiteral("TYPage %1").arg(page));
    EXPECT_EQ(PdfText(file).toStdString(), wholeText.toStdString()) << page;
}

}  // namespace printtest

class PrintingTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        const QString graphics = ui::ProgramFolder() + QStringLiteral("/ProgramGraphics");
        // A 16-pixel tile with a dark 8-pixel corner, so that the tiling shows.
        QImage tile(16, 16, QImage::Format_RGB32);
        tile.fill(printtest::kTileColor);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) tile.setPixelColor(x, y, printtest::kTileCorner);
        ASSERT_TRUE(tile.save(graphics + QStringLiteral("/PreviewBackground.jpg"), "JPG", 95));
        controls::RegisterSkinnedButtons();
        session = std::make_unique<pagerender::PageRenderSession>(printtest::Fixture().DatabasePath);
        QString error;
        ASSERT_TRUE(session->LoadAlbum(printtest::Fixture().AlbumID, error)) << error.toStdString();
        // The session installs its own document services: the box and the module go on top.
        controls::RegisterProgressWindow();
        modPrinting::ResetPrinting();
        modPrinting::InstallPrintingHooks();
    }
    void TearDown() override {
        // The printer object lets its queue go before the print system ends.
        Printer::ReleaseTYPrinter();
        cups.reset();
        controls::UnloadProgressWindow();
        controls::UnloadImageWindow();
        modPrinting::ResetPrinting();
        session.reset();
        RemoveSettingsFiles();
        ui::ResetScreenMetrics();
        ControlsTest::TearDown();
    }

    // Starts a private print system with these queues; false (the test marked skipped, saying
    // why, or failed under CI) when it cannot run here, a print system that does not start
    // included. Callers return when it gives false.
    bool StartCups(const QStringList& queues, const printtest::PrivateCups::Options& options = {}) {
        const QString missing = testsupport::MissingTool(
            {QStringLiteral("cupsd"), QStringLiteral("lpadmin"), QStringLiteral("lpstat")});
        if (!missing.isEmpty())
            return testsupport::CannotRun(
                missing.toStdString() + " is not installed (scripts/setup installs it)", __FILE__, __LINE__);
        cups = std::make_unique<printtest::PrivateCups>(options);
        if (!cups->Running())
            return testsupport::CannotRun("no private print system: " + cups->Problem().toStdString(),
                                          __FILE__, __LINE__);
        for (const QString& name : queues)
            if (!cups->AddPdfQueue(name)) {
                const std::string why = "cannot add the queue " + name.toStdString();
                GTEST_MESSAGE_AT_(__FILE__, __LINE__, why.c_str(), ::testing::TestPartResult::kFatalFailure);
                return false;
            }
        return true;
    }

    static void RemoveSettingsFiles() {
        QDir folder(ui::ProgramFolder());
        for (const QString& name : folder.entryList({QStringLiteral("TYP_*.dat")}, QDir::AllEntries)) {
            QDir(folder.filePath(name)).removeRecursively();
            QFile::remove(folder.filePath(name));
        }
    }
    // A folder where the printer's settings file belongs: the printer library cannot read it and
    // the printer object cannot delete it, so that printer can never be readied.
    static void MakeUnreadyable(const QString& deviceName) {
        clsTYPrinter namer;
        const QString file = namer.MakeDevModeFileName(deviceName);
        ASSERT_FALSE(file.isEmpty());
        const QString path = ui::ProgramFolder() + QLatin1Char('/') + file;
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/x")));
    }

    // The page at that ordinal; a page that is not there ends the test with why.
    clsPage& Page(int32_t ordinal) {
        QString error;
        clsPage* page = session ? session->Page(ordinal, error) : nullptr;
        if (!page)
            throw std::runtime_error("no page " + std::to_string(ordinal) + ": " + error.toStdString());
        return *page;
    }

    std::unique_ptr<pagerender::PageRenderSession> session;
    std::unique_ptr<printtest::PrivateCups> cups;
};
