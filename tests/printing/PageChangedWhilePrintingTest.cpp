// A page whose elements change while it prints (the printer renderers let messages run between
// and inside the elements): whatever a message handled there does to the page, the renderer
// touches no element it does not hold any more and ends the page like a cancelled one, with no
// error. Both printing methods; the element being printed deleted, every element deleted, the
// elements restacked, and the page itself deleted.

#include <QTimer>
#include <functional>

#include "printing/PrintingFixture.h"
#include "src/core/Globals.h"
#include "src/document/clsPageElement.h"
#include "support/DocumentStandIns.h"

namespace {

class PageChangedWhilePrintingTest : public PrintingTest {};

TEST_F(PageChangedWhilePrintingTest, TheRendererEndsThePageWithoutTouchingWhatWentAway) {
    struct Change {
        const char* what;
        std::function<void(clsAlbum&, clsPage&)> make;
    };
    const Change changes[] = {
        {"the element being printed deleted",
         [](clsAlbum&, clsPage& page) { page.DeletePageElementByID(page.PageElementByZOrder(1)->ID()); }},
        {"every element deleted",
         [](clsAlbum&, clsPage& page) {
             while (page.PageElementCount() > 0)
                 page.DeletePageElementByID(page.PageElementByZOrder(1)->ID());
         }},
        {"the captions brought to the top", [](clsAlbum&, clsPage& page) { page.CaptionsToTop(); }},
        {"the page deleted",
         [](clsAlbum& album, clsPage& page) { album.DeletePageAtOrdinal(page.Ordinal()); }},
    };
    for (const bool virtualPrint : {false, true}) {
        for (const Change& c : changes) {
            SCOPED_TRACE(testing::Message() << c.what << (virtualPrint ? ", printed off screen" : ""));
            // A fresh copy of the album for each change.
            session.reset();
            session = std::make_unique<pagerender::PageRenderSession>(printtest::Fixture().DatabasePath);
            QString error;
            ASSERT_TRUE(session->LoadAlbum(printtest::Fixture().AlbumID, error)) << error.toStdString();
            controls::RegisterProgressWindow();
            modPrinting::InstallPrintingHooks();
            session->SetVirtualPrint(virtualPrint);
            clsAlbum& album = *document::CurrentAlbum;
            clsPage& page = Page(1);
            ASSERT_GE(page.PageElementCount(), 2);

            // The change comes with the messages that run once the first element is under way.
            bool changed = false;
            document::WatchedPrintRun watched([&](const QString& status) {
                modPrinting::SetPrintStatus(status);
                const bool element = status.startsWith(QLatin1String("Rendering Photo")) ||
                                     status.startsWith(QLatin1String("Rendering Caption")) ||
                                     status.startsWith(QLatin1String("Rendering Page Element 1 "));
                if (!element || changed) return;
                changed = true;
                QTimer::singleShot(0, [&] { c.make(album, page); });
            });
            QStringList made;
            bool printed = false;
            EXPECT_FALSE(Ends([&] { printed = session->RenderPrinter(page, made); }))
                << ReadLog().toStdString();
            EXPECT_TRUE(changed);
            EXPECT_TRUE(printed) << "a page changed while it prints ends like a cancelled one";
            EXPECT_FALSE(Globals::FatalError);
        }
    }
}

}  // namespace
