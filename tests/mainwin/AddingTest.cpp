// The main window's roads for new elements: pictures through the open-file dialog and by drop,
// with every limit and message, another picture behind a clip, and new captions.

#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "CharacterSamples.h"
#include "EditingFixture.h"
#include "FileDialogProbe.h"
#include "src/core/modCommon.h"
#include "src/core/modUtilities.h"
#include "src/db/tblSourceImage.h"
#include "src/document/clsCaption.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsSourceImage.h"

namespace {

using editing_fixture::StoredPages;

// Calls the main window's functions for adding pictures and captions and for replacing a clip's
// picture, then checks the page, the selection, the messages and in places the database. A test
// loads a blank album, queues the answer to the next open dialog or builds drop data, and makes
// the call. Dialog answers must be queued before the call that opens the dialog. Shown() hands
// over just the messages since it was last asked, so repeated checks in one test do not see
// earlier messages again. Positions are given in canvas pixels and compared in the twips that the
// page stores.
const QString kSmallMessagePart = QStringLiteral("' is smaller than 24 by 24 pixels.");

// Adds to the editing fixture a blank album, paths of an exact length, and the conversion from
// canvas points to stored positions.
class AddingTest : public EditingTest {
protected:
    // Makes an album with that many pages and loads it. Tests call this before touching the
    // window, and the album's number is kept for reading the stored pages later.
    mainwin::frmMain& LoadBlank(int32_t pages = 1) {
        albumID = MakeAlbum(QStringLiteral("Adding"), pages);
        return Load(albumID);
    }
    // Answers the next open dialog with the files.
    void Choose(const QStringList& files) { dialogs.QueueOpen(ui::OpenChoice{files, 1}); }

    // The length includes the extension, so Name(64) is 60 letters followed by ".png". It must not
    // be less than the extension's own length.
    static QString Name(int length, const QString& extension = QStringLiteral(".png")) {
        return QString(length - extension.size(), QLatin1Char('n')) + extension;
    }
    // A folder of exactly that many characters inside the test's picture folder.
    QString FolderOfLength(int length) {
        // The slash after the base folder counts towards the length and the result has no slash at
        // its end, so the length asked for is the one the refusal message reports. The base must
        // be shorter than that length.
        const QString base = pictures.path() + QLatin1Char('/');
        QString folder = base + QString(length - base.size(), QLatin1Char('f'));
        QDir().mkpath(folder);
        return folder;
    }
    // The picture clip at z-order z of the page shown.
    static clsImageClip* Clip(mainwin::frmMain& w, int32_t z) {
        // Z-order starts at 1, so the element on top has the page's element count as its number.
        return w.CurrentPage()->PageElementByZOrder(z)->ImageClip();
    }
    // Where a canvas point lies on the paper of the page shown, in twips, as the page stores it.
    static QPointF Twips(mainwin::frmMain& w, double x, double y) {
        // The margins depend on the page's orientation. Dividing by pixels per twip gives the
        // distance from the margin, and adding the margin gives the place on the paper. The casts
        // to float round to single precision as the stored value does; without them the exact
        // comparisons could fail in the last digits.
        const bool portrait = w.CurrentPage()->IsPortrait();
        return QPointF(
            float(x / w.CurrentSize()->ScrPixPerPrnTwipX() + Printer::PrinterInfo().LeftMargin(portrait)),
            float(y / w.CurrentSize()->ScrPixPerPrnTwipY() + Printer::PrinterInfo().TopMargin(portrait)));
    }
    static QString LimitMessage(int32_t page, int32_t notAdded) {
        return QStringLiteral("There is a limit of 32 Photos per page. Page ") + QString::number(page) +
               QStringLiteral(" has reached that limit. As a result, ") + QString::number(notAdded) +
               QStringLiteral(" selected Photos were not added to the page.");
    }
    // Fills the page shown with pictures up to the count.
    void FillWithPictures(mainwin::frmMain& w, int32_t count) {
        // One file serves for all the fillers, and they go straight onto the page, so no dialog is
        // asked for and the limit checks under test are not involved. A page that already has the
        // count gets nothing.
        const QString p = Picture(QStringLiteral("filler.png"));
        while (w.CurrentPage()->CountPictures() < count)
            w.CurrentPage()->AddPageElement(1, 500, 500, p, QString());
    }
    // Set by LoadBlank, and 0 until then.
    int32_t albumID = 0;
};

TEST_F(AddingTest, TheDialogAddsEachUsableFileTenPixelsOnAndSelectsTheLastAdded) {
    mainwin::frmMain& w = LoadBlank();
    const QString a = Picture(QStringLiteral("a.png"), 60, 40);
    // Below 24 by 24 pixels, and placed between two usable files to show that a refusal does not
    // end the run.
    const QString tiny = Picture(QStringLiteral("tiny.png"), 10, 10);
    const QString c = Picture(QStringLiteral("c.png"), 30, 50);
    Choose({a, tiny, c});
    int32_t passes = drawing.Passes();
    w.CommonDialogAddPictures(40, 50);

    ASSERT_EQ(dialogs.OpenRequests().size(), 1u);
    const ui::OpenRequest& r = dialogs.OpenRequests()[0];
    EXPECT_EQ(r.Title, QStringLiteral("Add one or more photos to this page"));
    EXPECT_EQ(r.Flags, 0x281A04);
    EXPECT_EQ(r.Filter, modCommon::PictureFileFilterText());
    EXPECT_EQ(r.FilterIndex, 1);

    const std::vector<QString> shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains(tiny + kSmallMessagePart)) << shown[0].toStdString();

    clsPage& page = *w.CurrentPage();
    ASSERT_EQ(page.PageElementCount(), 2);
    // The refused file takes no step: a.png lands at (40, 50) and c.png at (50, 60), not at (60,
    // 70).
    const QPointF first = Twips(w, 40, 50), second = Twips(w, 50, 60);
    EXPECT_EQ(Clip(w, 1)->Name(), QStringLiteral("a.png"));
    EXPECT_DOUBLE_EQ(Clip(w, 1)->RenderLeft(), first.x());
    EXPECT_DOUBLE_EQ(Clip(w, 1)->RenderTop(), first.y());
    EXPECT_EQ(Clip(w, 2)->Name(), QStringLiteral("c.png"));
    EXPECT_DOUBLE_EQ(Clip(w, 2)->RenderLeft(), second.x());
    EXPECT_DOUBLE_EQ(Clip(w, 2)->RenderTop(), second.y());
    // Only the last picture added ends up selected, not the whole group.
    EXPECT_FALSE(page.PageElementByZOrder(1)->IsSelected());
    EXPECT_TRUE(page.PageElementByZOrder(2)->IsSelected());
    // The page must be drawn again after adding, whereas a cancelled dialog causes no drawing.
    EXPECT_GT(drawing.Passes(), passes);
    // Any hold that the progress window takes while files are added must be released by the time
    // the call returns.
    EXPECT_FALSE(controls::ProgressWindow().HoldingWindows());

    // As the database holds it.
    const auto stored = StoredPages(albumID);
    // No separate save is called: adding already writes the elements to the first page's record.
    EXPECT_EQ(stored[0].ZOrders, (std::vector<int32_t>{1, 2}));
    QString folder;
    // The source table is searched by folder and file name apart, so the path is split by the
    // program's own function to get the folder in the form the table holds.
    modUtilities::SplitUpFullPath(a, folder);
    EXPECT_TRUE(tblSourceImage::tblSourceImageFindByPathName(folder, QStringLiteral("a.png")));
}

TEST_F(AddingTest, ACancelledOrEmptyDialogChangesNothingAndSaysNothing) {
    mainwin::frmMain& w = LoadBlank();
    const int32_t passes = drawing.Passes();
    // No value stands for a cancelled dialog. The choice queued further down is an accepted dialog
    // with no files in it, and both must end the same way.
    dialogs.QueueOpen(std::nullopt);
    w.CommonDialogAddPictures(10, 10);
    dialogs.QueueOpen(ui::OpenChoice{{}, 1});
    w.CommonDialogAddPictures(10, 10);
    EXPECT_EQ(dialogs.OpenRequests().size(), 2u);
    EXPECT_EQ(w.CurrentPage()->PageElementCount(), 0);
    EXPECT_TRUE(Shown().empty());
    // An unchanged count shows that not even a redraw took place.
    EXPECT_EQ(drawing.Passes(), passes);
    EXPECT_FALSE(controls::ProgressWindow().HoldingWindows());
}

TEST_F(AddingTest, TheLimitOfThirtyTwoPicturesCountsPicturesOnly) {
    mainwin::frmMain& w = LoadBlank();
    // Captions do not count.
    for (int i = 0; i < 32; ++i) w.AddCaption(QStringLiteral("c"), 5, 5);
    // Together with the 32 captions the page now holds 63 elements, but only the 31 pictures count
    // towards the limit, so one place is left.
    FillWithPictures(w, 31);
    Choose({Picture(QStringLiteral("x.png")), Picture(QStringLiteral("y.png")),
            Picture(QStringLiteral("z.png"))});
    w.CommonDialogAddPictures(10, 10);
    // x.png takes the last place, which leaves y.png and z.png as the two not added.
    EXPECT_EQ(Shown(), std::vector<QString>{LimitMessage(1, 2)});
    EXPECT_EQ(w.CurrentPage()->CountPictures(), 32);
    EXPECT_EQ(Clip(w, w.CurrentPage()->PageElementCount())->Name(), QStringLiteral("x.png"));

    // Full: the dialog is not even shown.
    w.CommonDialogAddPictures(10, 10);
    // Still the one request from the first call: the full page is noticed before the dialog is
    // asked for.
    EXPECT_EQ(dialogs.OpenRequests().size(), 1u);
    EXPECT_EQ(Shown(),
              std::vector<QString>{QStringLiteral(
                  "There is a limit of 32 Photos per page. No more Photos may be added to this page. Add "
                  "these Photos to a different page, or move some of the Photos on this page to other "
                  "pages, then try again.")});
}

TEST_F(AddingTest, SixtyChosenFilesAreCutToFiftyButSixtyDroppedAreAllCounted) {
    // The same 60 paths are used twice, as a dialog's choice and as the addresses of a drop.
    QStringList files;
    QList<QUrl> urls;
    const QString one = Picture(QStringLiteral("p00.png"));
    files << one;
    for (int i = 1; i < 60; ++i) {
        // Numbers are padded to two digits, giving p01.png to p59.png beside the first file,
        // p00.png.
        const QString path = pictures.path() + QStringLiteral("/p%1.png").arg(i, 2, 10, QLatin1Char('0'));
        QFile::copy(one, path);
        files << path;
    }
    for (const QString& f : files) urls << QUrl::fromLocalFile(f);

    mainwin::frmMain& w = LoadBlank(2);
    Choose(files);
    w.CommonDialogAddPictures(10, 10);
    // The dialog's list is cut to 50 files first. 32 of them fill the page and 50 - 32 = 18 are
    // reported; the ten files cut off are not mentioned.
    EXPECT_EQ(Shown(), std::vector<QString>{LimitMessage(1, 18)});
    EXPECT_EQ(w.CurrentPage()->CountPictures(), 32);

    // The second page is still blank, so the drop starts with all 32 places free.
    w.SetPagePlus(2);
    QMimeData data;
    data.setUrls(urls);
    w.DragDropAddPictures(&data, 10, 10);
    // A drop is not cut, so the message counts 60 - 32 = 28 files.
    EXPECT_EQ(Shown(), std::vector<QString>{LimitMessage(2, 28)});
    EXPECT_EQ(w.CurrentPage()->CountPictures(), 32);
}

TEST_F(AddingTest, NamesFoldersAndNetworkPathsAreCheckedForEveryFile) {
    const QString folder128 = FolderOfLength(128);
    const QString folder129 = FolderOfLength(129);
    // Each limit is tried at its last accepted length and one beyond it. The expected messages are
    // spelled out in full because the user sees the name and its length in them. The network path
    // is only text; no such file is made.
    const struct {
        const char* what;
        QString path;
        bool added;
        QString message;
    } cases[] = {
        {"name of 64", Picture(Name(64)), true, {}},
        {"name of 65", Picture(Name(65)), false,
         QStringLiteral(
             "The maximum length of file names in the database is 64 characters.\r\nYou tried to load a "
             "picture file named:\r\n") +
             Name(65) +
             QStringLiteral(
                 "\r\nwhich is 65 characters long.\r\nRe-name it to something shorter, and try again.")},
        {"folder of 128", Picture(QStringLiteral("ok.png"), 40, 30, folder128), true, {}},
        {"folder of 129", Picture(QStringLiteral("ok.png"), 40, 30, folder129), false,
         QStringLiteral(
             "The maximum length of folders in the database is 128 characters.\r\nYou tried to load pictures "
             "from a folder named:\r\n") +
             folder129 +
             QStringLiteral(
                 "\r\nwhich is 129 characters long.\r\nMove the image files to a folder with a shorter "
                 "name, and try again.")},
        {"network path", QStringLiteral("//server/share/photo.png"), false,
         QStringLiteral(
             "Network paths with \\\\ are not supported by this software. The file you selected is "
             "'//server/share/photo.png'.You must map this path to a drive letter.")},
    };
    // The cases share one page, so each is measured against the count just before it. Together
    // they add 4 + 2 + 4 + 2 + 2 = 14 pictures, well below the limit of 32, which therefore cannot
    // disturb the results.
    mainwin::frmMain& w = LoadBlank();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Chosen alone in the dialog.
        int32_t count = w.CurrentPage()->PageElementCount();
        // On its own, a refused file leaves the page as it was and an accepted one adds a single
        // element.
        Choose({c.path});
        w.CommonDialogAddPictures(10, 10);
        EXPECT_EQ(Shown(), c.added ? std::vector<QString>{} : std::vector<QString>{c.message});
        EXPECT_EQ(w.CurrentPage()->PageElementCount(), count + (c.added ? 1 : 0));

        // Dropped between two files of another folder: the files before and after it are added
        // all the same, and the last one is selected.
        count = w.CurrentPage()->PageElementCount();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Picture(QStringLiteral("before.png"))), QUrl::fromLocalFile(c.path),
                      QUrl::fromLocalFile(Picture(QStringLiteral("after.png")))});
        w.DragDropAddPictures(&data, 10, 10);
        EXPECT_EQ(Shown(), c.added ? std::vector<QString>{} : std::vector<QString>{c.message});
        // The two neighbours are added in any case, so the page grows by 3 when the middle file is
        // accepted and by 2 when it is refused.
        EXPECT_EQ(w.CurrentPage()->PageElementCount(), count + (c.added ? 3 : 2));
        EXPECT_EQ(Clip(w, w.CurrentPage()->PageElementCount())->Name(), QStringLiteral("after.png"));
        // Pictures from the earlier cases are still on the page, so a count of one also shows that
        // adding clears the previous selection.
        EXPECT_EQ(w.CurrentPage()->CountSelected(), 1);
    }
}

TEST_F(AddingTest, ALongNameIsToldInTheUnitsItsLimitCounts) {
    // The limits count UTF-16 units. A name whose characters are one unit each is told in
    // characters; any other is told in units, with its count of whole characters beside it.
    const QString emoji = samples::Ucs4(U"\U0001F389");           // two units
    const QString flag = samples::Ucs4(U"\U0001F1EB\U0001F1F7");  // four units
    // The letter and its combining mark are separate code points of one unit each, unlike the
    // single-unit letter below, which looks the same.
    const QString eAcute = samples::Ucs4(U"e\u0301");             // two units
    const QString accented = QStringLiteral("\u00E9");            // one unit
    const auto repeat = [](const QString& piece, int times) { return piece.repeated(times); };
    const QString fileUnits = QStringLiteral(
        "The maximum length of file names in the database is 64 text units. Most characters take one "
        "unit each; an emoji, a flag or an accent written as a separate mark takes two or more.\r\n");
    const QString fileTried = QStringLiteral("You tried to load a picture file named:\r\n");
    const QString fileAdvice = QStringLiteral("\r\nRe-name it to something shorter, and try again.");
    const auto fileRefusal = [&](const QString& name, const char* length) {
        // The ending of the length text picks the wording. "65 characters long." selects the plain
        // message, while "65 text units long (35 characters)." ends differently and selects the
        // one that explains units.
        const bool plain = QString::fromLatin1(length).endsWith(QLatin1String(" characters long."));
        return (plain
                    ? QStringLiteral("The maximum length of file names in the database is 64 characters.\r\n")
                    : fileUnits) +
               fileTried + name + QStringLiteral("\r\nwhich is ") + QLatin1String(length) + fileAdvice;
    };
    const QString base = pictures.path() + QLatin1Char('/');
    // Fills with plain letters so that the base folder, the filling and the last piece together
    // come to the wanted number of units.
    const auto folderOf = [&](int units, const QString& last) {
        return base + QString(units - base.size() - last.size(), QLatin1Char('f')) + last;
    };
    const QString folder128 = folderOf(128, emoji);
    // One emoji at the end makes the whole path one character shorter than its units, so 129 units
    // are told as 128 characters.
    const QString folder129 = folderOf(129, emoji);
    // A plain folder's refusal is in the table of names, folders and network paths above.
    const auto folderRefusal = [](const QString& folder, const char* length) {
        return QStringLiteral(
                   "The maximum length of folders in the database is 128 text units. Most "
                   "characters take one unit each; an emoji, a flag or an accent written as "
                   "a separate mark takes two or more.\r\n") +
               QStringLiteral("You tried to load pictures from a folder named:\r\n") + folder +
               QStringLiteral("\r\nwhich is ") + QLatin1String(length) +
               QStringLiteral("\r\nMove the image files to a folder with a shorter name, and try again.");
    };
    const QString png = QStringLiteral(".png");
    // The extension adds 4 to both counts. Thirty separate accents give 30 * 2 + 4 = 64 units in
    // 34 characters and fit; sixteen flags give 16 * 4 + 4 = 68 units in 20 characters and do not.
    // For the mixed name, 31 + 18 * 2 + 4 = 71 units and 31 + 18 + 4 = 53 characters. The limit
    // goes by units throughout, even where the characters are far fewer.
    const struct {
        const char* what;
        QString folder;
        QString name;
        QString message;  // empty when the file is added
    } cases[] = {
        {"plain, 64", {}, Name(64), {}},
        {"plain, 65", {}, Name(65), fileRefusal(Name(65), "65 characters long.")},
        {"accented letters of one unit, 64", {}, repeat(accented, 60) + png, {}},
        {"accented letters of one unit, 65",
         {},
         repeat(accented, 61) + png,
         fileRefusal(repeat(accented, 61) + png, "65 characters long.")},
        {"separate accents, 64 units in 34 characters", {}, repeat(eAcute, 30) + png, {}},
        {"separate accents, 65 units in 35 characters",
         {},
         repeat(eAcute, 30) + QStringLiteral("n") + png,
         fileRefusal(repeat(eAcute, 30) + QStringLiteral("n") + png, "65 text units long (35 characters).")},
        {"emoji, 64 units in 34 characters", {}, repeat(emoji, 30) + png, {}},
        {"emoji, 71 units in 53 characters",
         {},
         QString(31, QLatin1Char('n')) + repeat(emoji, 18) + png,
         fileRefusal(QString(31, QLatin1Char('n')) + repeat(emoji, 18) + png,
                     "71 text units long (53 characters).")},
        {"flags, 64 units in 19 characters", {}, repeat(flag, 15) + png, {}},
        {"flags, 68 units in 20 characters",
         {},
         repeat(flag, 16) + png,
         fileRefusal(repeat(flag, 16) + png, "68 text units long (20 characters).")},
        {"folder with an emoji, 128 units", folder128, QStringLiteral("ok.png"), {}},
        {"folder with an emoji, 129 units in 128 characters", folder129, QStringLiteral("ok.png"),
         folderRefusal(folder129, "129 text units long (128 characters).")},
    };
    mainwin::frmMain& w = LoadBlank();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t count = w.CurrentPage()->PageElementCount();
        const QString path = Picture(c.name, 40, 30, c.folder);
        Choose({path});
        w.CommonDialogAddPictures(10, 10);
        const bool added = c.message.isEmpty();
        EXPECT_EQ(Shown(), added ? std::vector<QString>{} : std::vector<QString>{c.message});
        // This stops the test on a wrong count, because the lookup of the new clip below relies on
        // an element at position count + 1.
        ASSERT_EQ(w.CurrentPage()->PageElementCount(), count + (added ? 1 : 0));
        // What fits is stored as it is.
        if (added) {
            // Neither the name nor its accents may be shortened or recomposed on the way into the
            // clip and the database.
            EXPECT_EQ(Clip(w, count + 1)->Name(), c.name);
            QString folder;
            modUtilities::SplitUpFullPath(path, folder);
            EXPECT_TRUE(tblSourceImage::tblSourceImageFindByPathName(folder, c.name));
        }
    }
}

TEST_F(AddingTest, RefusedTypesSayWhyAndMissingFilesAreSkippedQuietly) {
    mainwin::frmMain& w = LoadBlank();
    const QString gif = pictures.path() + QStringLiteral("/anim.gif");
    // The file holds PNG data under a gif name, so the refusal expected below is decided by the
    // name and not by the content.
    QFile::copy(Picture(QStringLiteral("for-gif.png")), gif);
    const QString text = pictures.path() + QStringLiteral("/notes.jpg");
    {
        // The inner block closes the file, so the words are on disk before the program reads it.
        // Here the extension is acceptable and the content is what gets refused.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all, only words");
    }
    // Four files give three messages, because the missing one is passed over without a word. For
    // the last file one short side is enough: 23 is under 24 although 40 is not.
    Choose({gif, text, pictures.path() + QStringLiteral("/missing.png"),
            Picture(QStringLiteral("small.png"), 23, 40)});
    w.CommonDialogAddPictures(10, 10);
    const std::vector<QString> shown = Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(
        shown[0].startsWith(QStringLiteral("The file requested '") + gif + QStringLiteral("' is a gif.")));
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("The file requested '") + text +
                                    QStringLiteral("' is an unkown image type.")));
    EXPECT_TRUE(shown[2].contains(kSmallMessagePart));
    EXPECT_EQ(w.CurrentPage()->PageElementCount(), 0);
}

TEST_F(AddingTest, AHugeSelectionIsRefusedWithoutEndingTheProgram) {
    mainwin::frmMain& w = LoadBlank();
    QStringList names;
    // The first three letters are replaced by 100 to 229, which keeps the names different and
    // their length at 250. The names alone come to 130 * 250 = 32,500 characters, before the
    // folder in front of each is counted.
    for (int i = 0; i < 130; ++i)
        names << pictures.path() + QLatin1Char('/') + Name(250).replace(0, 3, QString::number(100 + i));
    Choose(names);
    w.CommonDialogAddPictures(10, 10);
    // One message answers for the whole selection; the single names, which are also over the limit
    // of 64, are not reported one by one.
    EXPECT_EQ(Shown(), std::vector<QString>{QStringLiteral(
                           "Too many photos were selected at once. Select fewer photos, and try again.")});
    EXPECT_EQ(w.CurrentPage()->PageElementCount(), 0);
    EXPECT_FALSE(controls::ProgressWindow().HoldingWindows());
}

TEST_F(AddingTest, ADropTakesLocalFilesOnly) {
    mainwin::frmMain& w = LoadBlank();
    QMimeData data;
    // The web address comes first on purpose: it is skipped without using up a step, so d.png
    // lands exactly at the drop point.
    data.setUrls({QUrl(QStringLiteral("https://example.org/photo.png")),
                  QUrl::fromLocalFile(Picture(QStringLiteral("d.png")))});
    w.DragDropAddPictures(&data, 30, 20);
    ASSERT_EQ(w.CurrentPage()->PageElementCount(), 1);
    EXPECT_EQ(Clip(w, 1)->Name(), QStringLiteral("d.png"));
    EXPECT_DOUBLE_EQ(Clip(w, 1)->RenderLeft(), Twips(w, 30, 20).x());
    EXPECT_TRUE(Shown().empty());

    QMimeData text;
    // Text that merely looks like a path is not taken as a file, and neither is a drop with
    // nothing but a remote address. Both are ignored without a message.
    text.setText(QStringLiteral("/tmp/x.png"));
    w.DragDropAddPictures(&text, 30, 20);
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("ftp://example.org/a.png"))});
    w.DragDropAddPictures(&remote, 30, 20);
    EXPECT_EQ(w.CurrentPage()->PageElementCount(), 1);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(AddingTest, ChangingThePictureRunsTheAddingChecksAndKeepsTheClipsLayout) {
    mainwin::frmMain& w = LoadBlank();
    // Placed directly at a known position in the page's own units, so that the layout can be
    // compared after the change.
    w.CurrentPage()->AddPageElement(1, 1500, 1600, Picture(QStringLiteral("old.png"), 80, 60), QString());
    clsPageElement* element = w.CurrentPage()->PageElementByZOrder(1);
    // The change works on the element whose index is in this field, so it has to be set before the
    // dialog is called.
    w.lngHitClickerIndex = element->ClickerIndex();
    clsImageClip* clip = element->ImageClip();
    // The number of the source picture tells whether the clip was given another one, whatever the
    // names are.
    const int32_t oldSource = clip->SourceImageID();

    const QString gif = pictures.path() + QStringLiteral("/new.gif");
    QFile::copy(Picture(QStringLiteral("gif-source.png")), gif);
    // The refusals come before the usable picture, since once the clip has a new source its number
    // would differ from the old one in any later case too.
    const struct {
        const char* what;
        QString path;
        bool changed;
    } cases[] = {
        {"a gif", gif, false},
        {"a long name", Picture(Name(65)), false},
        {"a network path", QStringLiteral("//server/photo.png"), false},
        {"a usable picture", Picture(QStringLiteral("new.png"), 90, 70), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Choose({c.path});
        w.CommonDialogChangeImage();
        const std::vector<QString> shown = Shown();
        // A refused file gives a message and leaves the source alone; a usable one changes the
        // source and says nothing.
        EXPECT_EQ(shown.empty(), c.changed);
        EXPECT_EQ(clip->SourceImageID() != oldSource, c.changed);
    }
    const ui::OpenRequest& r = dialogs.OpenRequests().back();
    EXPECT_EQ(r.Title, QStringLiteral("Change the selected photo"));
    EXPECT_EQ(r.Flags, 0x281804);
    EXPECT_EQ(clip->Name(), QStringLiteral("new.png"));
    EXPECT_EQ(clip->SourcePixelsWide(), 90);
    // The position stays at 1500, 1600 although the new picture measures 90 by 70 pixels and the
    // old one 80 by 60.
    EXPECT_DOUBLE_EQ(clip->RenderLeft(), 1500);
    EXPECT_DOUBLE_EQ(clip->RenderTop(), 1600);
    // Cancelled: nothing changes.
    dialogs.QueueOpen(std::nullopt);
    w.CommonDialogChangeImage();
    EXPECT_EQ(clip->Name(), QStringLiteral("new.png"));
    EXPECT_FALSE(controls::ProgressWindow().HoldingWindows());
}

TEST_F(AddingTest, TheRealDialogListsEveryPictureUnderItsTypeInAnyCaseAndAddsTheNamesTyped) {
    // Both picture questions open the real file dialog on a folder of pictures named in mixed
    // case; each file type lists its own pictures, "All Pictures" all of them.
    ui::SetOpenDialogFunction({});
    mainwin::frmMain& w = LoadBlank();
    const QString folder = pictures.path() + QStringLiteral("/Mixed Case");
    file_dialog_probe::WriteMixedCaseFolder(folder);
    const std::vector<QStringList> expected = file_dialog_probe::ExpectedPictureListing();
    // A failed ASSERT leaves only this lambda, not the test. The size check comes first because
    // the loop indexes both lists by the expected count.
    const auto checkListing = [&](const file_dialog_probe::Listing& seen) {
        ASSERT_TRUE(seen.seen);
        ASSERT_EQ(seen.names.size(), expected.size())
            << seen.filters.join(QStringLiteral(";;")).toStdString();
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(seen.names[i], expected[i]) << seen.filters[qsizetype(i)].toStdString();
    };

    // The probe is prepared before the call that opens the dialog and fills this listing while the
    // dialog is up, so it is read only after the call has returned.
    file_dialog_probe::Listing added;
    file_dialog_probe::OnNextFileDialog(folder, expected, QStringLiteral("\"a.jpg\" \"B.JPG\" \"d.jpeg\""),
                                        added);
    w.CommonDialogAddPictures(10, 10);
    checkListing(added);
    clsPage& page = *w.CurrentPage();
    ASSERT_EQ(page.PageElementCount(), 3);
    QStringList names;
    for (int32_t z = 1; z <= 3; ++z) names << Clip(w, z)->Name();
    // The order in which the dialog hands over the names is not part of the test. Sorting compares
    // character codes, so the capital B comes before the small a.
    names.sort();
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("B.JPG"), QStringLiteral("a.jpg"), QStringLiteral("d.jpeg")}));
    // The stored folder is found by splitting a path inside it, so that the lookup uses the same
    // form as the program.
    QString storedFolder;
    modUtilities::SplitUpFullPath(folder + QStringLiteral("/d.jpeg"), storedFolder);
    EXPECT_TRUE(tblSourceImage::tblSourceImageFindByPathName(storedFolder, QStringLiteral("d.jpeg")));

    file_dialog_probe::Listing changed;
    file_dialog_probe::OnNextFileDialog(folder, expected, QStringLiteral("E.JPEG"), changed);
    clsPageElement* element = page.PageElementByZOrder(1);
    // Selects which clip to change, as the second question acts on this index rather than on the
    // selection.
    w.lngHitClickerIndex = element->ClickerIndex();
    w.CommonDialogChangeImage();
    checkListing(changed);
    EXPECT_EQ(element->ImageClip()->Name(), QStringLiteral("E.JPEG"));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(AddingTest, ACaptionLandsWithItsCornerAtTheCanvasPoint) {
    mainwin::frmMain& w = LoadBlank();
    w.AddCaption(QStringLiteral("Hello"), 33, 47);
    ASSERT_EQ(w.CurrentPage()->PageElementCount(), 1);
    clsCaption* caption = w.CurrentPage()->PageElementByZOrder(1)->Caption();
    EXPECT_EQ(caption->Text(), QStringLiteral("Hello"));
    // The frame's corner is compared, with the same conversion from canvas pixels as for pictures.
    EXPECT_DOUBLE_EQ(caption->FrameLeft(), Twips(w, 33, 47).x());
    EXPECT_DOUBLE_EQ(caption->FrameTop(), Twips(w, 33, 47).y());
    // A page full of pictures still takes captions.
    FillWithPictures(w, 32);
    w.AddCaption(QStringLiteral("More"), 1, 1);
    // One caption, 32 pictures and one more caption make 34 elements.
    EXPECT_EQ(w.CurrentPage()->PageElementCount(), 34);
}

TEST_F(AddingTest, FiveCaptionsStackDownAndStartNewColumnsTenPixelsRight) {
    mainwin::frmMain& w = LoadBlank();
    const clsWindowSize& size = *w.CurrentSize();
    // Both values come from the current window size, so the expected places follow the canvas
    // instead of fixed numbers.
    const int32_t step = size.DefCaptionVertSpace(), height = size.CanvasHeightPix();
    const struct {
        const char* what;
        int32_t x, y;
        std::vector<QPoint> points;
    } cases[] = {
        {"from the default place", size.DefCaptionLeft(), size.DefCaptionTop(), {}},
        {"near the bottom", 50, height - 2 * step, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected points, by the rule: down one step; past the canvas less a step, a new column.
        std::vector<QPoint> expected;
        int32_t x = c.x, y = c.y;
        for (int n = 1; n <= 5; ++n) {
            expected.emplace_back(x, y);
            y += step;
            // The comparison is strict, so a caption exactly one step above the bottom still fits.
            // Starting at height - 2 * step, the second caption sits at height - step and the
            // third would sit at height, so it goes to the top and 10 pixels to the right, from x
            // = 50 to 60.
            if (height - step < y) {
                y = size.DefCaptionTop();
                x += 10;
            }
        }
        // The captions of the first case stay on the page, so the new ones are found from this
        // count onwards.
        const int32_t before = w.CurrentPage()->PageElementCount();
        w.Add5Captions(c.x, c.y);
        ASSERT_EQ(w.CurrentPage()->PageElementCount(), before + 5);
        for (int n = 1; n <= 5; ++n) {
            clsCaption* caption = w.CurrentPage()->PageElementByZOrder(before + n)->Caption();
            // The numbering starts again at 1 with each call, whatever captions the page already
            // has.
            EXPECT_EQ(caption->Text(), QStringLiteral("New Caption ") + QString::number(n));
            const QPointF at = Twips(w, expected[size_t(n - 1)].x(), expected[size_t(n - 1)].y());
            EXPECT_DOUBLE_EQ(caption->FrameLeft(), at.x()) << n;
            EXPECT_DOUBLE_EQ(caption->FrameTop(), at.y()) << n;
        }
    }
    // Near the bottom the stack wrapped: the third caption starts the new column.
    const int32_t n = w.CurrentPage()->PageElementCount();
    // Of the last five captions the third is at n - 2. Only the vertical part of the converted
    // point is used here, and only the horizontal part below, so the other coordinate is given as
    // 0.
    EXPECT_DOUBLE_EQ(w.CurrentPage()->PageElementByZOrder(n - 2)->Caption()->FrameTop(),
                     Twips(w, 0, size.DefCaptionTop()).y());
    EXPECT_DOUBLE_EQ(w.CurrentPage()->PageElementByZOrder(n - 2)->Caption()->FrameLeft(),
                     Twips(w, 60, 0).x());
}

}  // namespace
