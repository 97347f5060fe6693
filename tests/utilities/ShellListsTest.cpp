// The album, page and element lists on a small album database that is open as the main one.

#include <QComboBox>
#include <QListWidget>
#include <QSignalSpy>

#include "CharacterSamples.h"
#include "src/db/tblPageElement.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/modTYUtilitiesLists.h"
#include "tests/utilities/ShellFixture.h"

using namespace modTYUtilities;

namespace {

// Joins each row's text and the ID stored under Qt::UserRole as "text=ID", so that one comparison
// checks names, order and IDs together. An element without a type name still shows up, as "=ID".
QStringList Entries(const QListWidget& l) {
    QStringList t;
    for (int i = 0; i < l.count(); ++i)
        t << l.item(i)->text() + QLatin1Char('=') + l.item(i)->data(Qt::UserRole).toString();
    return t;
}
// Gives the texts alone; the tests check the data of the chosen entry separately, through
// currentData().
QStringList Entries(const QComboBox& c) {
    QStringList t;
    for (int i = 0; i < c.count(); ++i) t << c.itemText(i);
    return t;
}

}  // namespace

// Fills a copy of the master with albums, two pages and five page elements, then opens that copy
// as the main database, where the list functions look for it. The IDs the inserts return are kept
// in albums, page, emptyPage and els, so the tests compare with real row IDs and not with assumed
// ones.
class UtilListsTest : public UtilShellTest {
protected:
    void SetUp() override {
        UtilShellTest::SetUp();
        const QString path = CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
        {
            // The filling handle lives in this inner block, so it is let go before the same file
            // is opened as the main database.
            auto db = Open(path);
            Filler f(*db);
            // The names go in unsorted and in mixed case. A plain byte order would put "alps"
            // after "Dover"; the tests expect it first, so the sort has to ignore case.
            for (const char* name : {"Crete", "alps", "Bruges", "Dover"})
                albums[QString::fromLatin1(name)] = f.Add(
                    QStringLiteral("tblAlbum"), {{"Name", QString::fromLatin1(name)}, {"IsDeleted", false}});
            albums[QStringLiteral("Gone")] =
                f.Add(QStringLiteral("tblAlbum"), {{"Name", QStringLiteral("Gone")}, {"IsDeleted", true}});
            page = f.Add(QStringLiteral("tblPage"),
                         {{"AlbumID", albums[QStringLiteral("alps")]}, {"Ordinal", 1}});
            emptyPage = f.Add(QStringLiteral("tblPage"),
                              {{"AlbumID", albums[QStringLiteral("alps")]}, {"Ordinal", 2}});
            // A picture of 3584 bytes with its frame; a picture whose file is gone and has no frame;
            // a caption of 61 characters without its format row; an element of unknown type; a
            // picture whose source row is gone.
            QFile pic(Folder() + QStringLiteral("/pic.jpg"));
            pic.open(QIODevice::WriteOnly);
            // 3584 bytes are exactly 3.5 KB, which the detail list is expected to show as 4KB.
            pic.write(QByteArray(3584, 'j'));
            pic.close();
            const int32_t here = f.Add(QStringLiteral("tblSourceImage"),
                                       {{"Path", Folder()}, {"FileName", QStringLiteral("pic.jpg")}});
            const int32_t gone = f.Add(QStringLiteral("tblSourceImage"),
                                       {{"Path", Folder()}, {"FileName", QStringLiteral("gone.jpg")}});
            // The elements are added in rising ZOrder (1, 2, 5, 9, 12), so the index in els is
            // also the row in the list boxes. The gaps are there for the delete test, which
            // expects them closed. Each clip or caption needs the ID of its element, so the
            // element goes in first.
            els.push_back(
                f.Add(QStringLiteral("tblPageElement"), {{"PageID", page}, {"ZOrder", 1}, {"ElType", 101}}));
            const int32_t clip =
                f.Add(QStringLiteral("tblImageClip"), {{"PageElementID", els[0]}, {"SourceImageID", here}});
            f.Add(QStringLiteral("tblImageFrame"), {{"ImageClipID", clip}});
            els.push_back(
                f.Add(QStringLiteral("tblPageElement"), {{"PageID", page}, {"ZOrder", 2}, {"ElType", 1}}));
            f.Add(QStringLiteral("tblImageClip"), {{"PageElementID", els[1]}, {"SourceImageID", gone}});
            els.push_back(
                f.Add(QStringLiteral("tblPageElement"), {{"PageID", page}, {"ZOrder", 5}, {"ElType", 2}}));
            f.Add(QStringLiteral("tblCaption"),
                  {{"PageElementID", els[2]}, {"Text", QString(61, QLatin1Char('c'))}});
            els.push_back(
                f.Add(QStringLiteral("tblPageElement"), {{"PageID", page}, {"ZOrder", 9}, {"ElType", 3}}));
            els.push_back(
                f.Add(QStringLiteral("tblPageElement"), {{"PageID", page}, {"ZOrder", 12}, {"ElType", 1}}));
            f.Add(QStringLiteral("tblImageClip"), {{"PageElementID", els[4]}, {"SourceImageID", 9999}});
        }
        UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(path, false);
    }
    // Valid only after SetUp has opened the main database, as the handle is dereferenced without a
    // check.
    dao::Database& Main() { return *UtilDatabases::MainDatabase(); }
    std::map<QString, int32_t> albums;
    int32_t page = 0, emptyPage = 0;
    std::vector<int32_t> els;
};

TEST_F(UtilListsTest, AlbumListsByNameWithTheirIDs) {
    QListWidget live, deleted;
    LoadListBoxWithAlbums(Main(), live, false);
    EXPECT_EQ(Entries(live),
              (QStringList{QStringLiteral("alps=%1").arg(albums["alps"]),
                           QStringLiteral("Bruges=%1").arg(albums["Bruges"]),
                           QStringLiteral("Crete=%1").arg(albums["Crete"]),
                           QStringLiteral("Dover=%1").arg(albums["Dover"]), QStringLiteral("My Album=1")}));
    // The rows are filled in without one being made current.
    EXPECT_EQ(live.currentRow(), -1);
    LoadListBoxWithAlbums(Main(), deleted, true);
    EXPECT_EQ(Entries(deleted), QStringList{QStringLiteral("Gone=%1").arg(albums["Gone"])});

    // The live albums sort as alps 0, Bruges 1, Crete 2, Dover 3, My Album 4. An ID that is not
    // among them, such as the deleted album's or 0, falls back to row 0.
    struct Case {
        int32_t id;
        int selected;
    };
    QComboBox combo;
    for (const Case c : {Case{albums["Crete"], 2}, Case{albums["Gone"], 0}, Case{0, 0},
                         Case{albums["alps"], 0}, Case{albums["Dover"], 3}}) {
        // A new spy for each case counts that case's signals alone, while the combo box is reused
        // and so has to be emptied and refilled by each call.
        QSignalSpy chosen(&combo, &QComboBox::currentIndexChanged);
        LoadCboBoxWithAlbums(Main(), combo, c.id);
        EXPECT_EQ(combo.currentIndex(), c.selected) << c.id;
        EXPECT_EQ(combo.currentData().toInt(), albums[combo.currentText()]);
        // Only the filler's own choice reaches the window's handler.
        ASSERT_FALSE(chosen.isEmpty());
        // Refilling may move the index more than once; what counts is that the last signal carries
        // the final row.
        EXPECT_EQ(chosen.last().at(0).toInt(), c.selected);
    }
}

TEST_F(UtilListsTest, AnAlbumDatabaseWithoutDeletedAlbumsGivesAnEmptyList) {
    const QString path = CopyOfMaster(QStringLiteral("Empty.mdb"));
    auto db = Open(path);
    QListWidget list;
    LoadListBoxWithAlbums(*db, list, true);
    EXPECT_EQ(list.count(), 0);
    // Its one live album, the master's own, is listed and chosen.
    QComboBox combo;
    LoadCboBoxWithAlbums(*db, combo, 1);
    EXPECT_EQ(Entries(combo), QStringList{QStringLiteral("My Album")});
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST_F(UtilListsTest, PageListsMarkAndSelectTheStartPage) {
    struct Case {
        int32_t count, start;
        QStringList entries;
        int selected;
    };
    const QStringList plain{"1", "2", "3", "4", "5"};
    // A negative start marks its page with a star and selects it: -3 gives "*3" at row 2. A
    // positive start selects without a mark, and 0 selects nothing. Page 9 of 5 does not exist, so
    // -9 marks nothing and falls back to row 0; a list without pages has no selection.
    for (const Case& c : {Case{5, -3, {"1", "2", "*3", "4", "5"}, 2}, Case{5, 3, plain, 2},
                          Case{5, 0, plain, -1}, Case{5, -9, plain, 0}, Case{0, 2, {}, -1}}) {
        QComboBox combo;
        LoadCBOBoxWithPages(combo, c.count, c.start);
        EXPECT_EQ(Entries(combo), c.entries) << c.start;
        EXPECT_EQ(combo.currentIndex(), c.selected) << c.start;
        if (c.selected >= 0) {
            // Rows count from 0 and pages from 1, so row 2 must carry page 3.
            EXPECT_EQ(combo.currentData().toInt(), c.selected + 1);
        }
    }
    // This list has an extra entry "0" in front, so row and page number agree: start 4 is row 4.
    // Start 0 still selects nothing although "0" is listed, and 7, past the end, falls back to row
    // 0.
    for (const Case& c : {Case{4, 4, {"0", "1", "2", "3", "4"}, 4}, Case{4, 0, {"0", "1", "2", "3", "4"}, -1},
                          Case{4, 7, {"0", "1", "2", "3", "4"}, 0}}) {
        QComboBox combo;
        LoadCboBoxWithPagesZero(combo, c.count, c.start);
        EXPECT_EQ(Entries(combo), c.entries);
        EXPECT_EQ(combo.currentIndex(), c.selected) << c.start;
    }
}

TEST_F(UtilListsTest, ElementListsDescribeEveryElementAndItsMissingRows) {
    QListWidget plain, details;
    LoadListBoxWithPEs(plain, page, false);
    const QString n = QString::number(els[0]);
    // Types 1 and 101 both read as Photo. The element of unknown type keeps its row, with an empty
    // text and its ID, so it can still be chosen.
    EXPECT_EQ(Entries(plain),
              (QStringList{QStringLiteral("Photo=") + n, QStringLiteral("Photo=%1").arg(els[1]),
                           QStringLiteral("Caption=%1").arg(els[2]), QStringLiteral("=%1").arg(els[3]),
                           QStringLiteral("Photo=%1").arg(els[4])}));
    EXPECT_EQ(plain.currentRow(), 0);
    LoadListBoxWithPEs(details, page, true);
    QStringList texts;
    for (int i = 0; i < details.count(); ++i) texts << details.item(i)->text();
    // The markers add up: the second picture lacks both its file and its frame row, and the last
    // one both its source and its frame. The first has everything and shows its size alone. The
    // caption of 61 characters is cut to 60 before the " .." is added.
    EXPECT_EQ(texts, (QStringList{Folder() + QStringLiteral("/pic.jpg  Size=4KB "),
                                  Folder() + QStringLiteral("/gone.jpg ** Missing File**Missing Frame"),
                                  QString(60, QLatin1Char('c')) + QStringLiteral(" ..** Missing Extra"),
                                  QString(), QStringLiteral("**Missing Source**Missing Frame")}));
    QListWidget none;
    LoadListBoxWithPEs(none, emptyPage, true);
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.currentRow(), -1);
}

TEST_F(UtilListsTest, DeletingChosenElementsRemovesTheirRowsAndClosesTheGaps) {
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    LoadListBoxWithPEs(list, page, true);
    // Rows 1 and 4 are the elements with ZOrder 2 and 12. Those left have 1, 5 and 9, which the
    // delete has to rewrite as 1, 2 and 3.
    list.item(1)->setSelected(true);
    list.item(4)->setSelected(true);
    EXPECT_EQ(DeletePEsUsingListBox(list), 2);
    EXPECT_EQ(
        Rows(Main(), QStringLiteral("SELECT ID, ZOrder FROM tblPageElement WHERE PageID = %1 ORDER BY ZOrder")
                         .arg(page))
            .size(),
        3);
    dao::Statement z(Main(), "SELECT ZOrder FROM tblPageElement ORDER BY ZOrder");
    QList<int64_t> orders;
    while (z.Next()) orders << z.Int(0);
    EXPECT_EQ(orders, (QList<int64_t>{1, 2, 3}));
    // Three elements had a clip, and two of those are the deleted ones, so one clip row remains.
    EXPECT_EQ(Count(Main(), QStringLiteral("tblImageClip")), 1);
    // The shared source rows stay.
    EXPECT_EQ(Count(Main(), QStringLiteral("tblSourceImage")), 2);

    // Nothing chosen: nothing deleted, the order still rewritten.
    QListWidget again;
    LoadListBoxWithPEs(again, page, false);
    // Loading makes row 0 current, and with it selected in a single-selection list, so the
    // selection is cleared to have nothing chosen.
    again.clearSelection();
    EXPECT_EQ(DeletePEsUsingListBox(again), 0);
    EXPECT_EQ(Count(Main(), QStringLiteral("tblPageElement")), 3);

    // An empty list says so and does nothing.
    QListWidget empty;
    EXPECT_EQ(DeletePEsUsingListBox(empty), 0);
    // The recorder holds this one message for the whole test, so the two deletes before it showed
    // none.
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("There are no page elements to delete.")});
}

TEST_F(UtilListsTest, TextAndSizeHelpers) {
    EXPECT_EQ(ShortText60(QString(60, QLatin1Char('a'))), QString(60, QLatin1Char('a')));
    EXPECT_EQ(ShortText60(QString(61, QLatin1Char('a'))),
              QString(60, QLatin1Char('a')) + QStringLiteral(" .."));
    // A character that the sixtieth unit falls inside is left out whole.
    for (const samples::Character& wide : samples::WideCharacters())
        for (qsizetype inside = 1; inside < wide.text.size(); ++inside) {
            // The head is made just short enough for the cut to fall inside the wide character.
            // With a character of two units and inside = 1, the head has 59 letters, the character
            // takes units 60 and 61, and the result is the 59 letters and " ..".
            const QString head(60 - inside, QLatin1Char('a'));
            EXPECT_EQ(ShortText60(head + wide.text + QStringLiteral("tail")), head + QStringLiteral(" .."))
                << wide.what << ", cut after unit " << inside;
        }
    for (const auto& [type, name] : std::vector<std::pair<int, QString>>{
             {1, "Photo"}, {101, "Photo"}, {2, "Caption"}, {102, "Caption"}, {3, ""}, {0, ""}})
        EXPECT_EQ(ElTypeName(type), name) << type;
    struct Case {
        int bytes;
        int kb;
    };
    // Halves round to the even number: 1536 bytes are 1.5 KB and give 2, 2560 are 2.5 and also
    // give 2, 3584 are 3.5 and give 4. 1535 lies just under the half and gives 1.
    for (const Case c : {Case{1535, 1}, Case{1536, 2}, Case{2560, 2}, Case{3584, 4}}) {
        QFile f(Folder() + QStringLiteral("/size.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(c.bytes, 'x'));
        f.close();
        EXPECT_EQ(FileSizeKB(f.fileName()), c.kb) << c.bytes;
    }
    // A missing file counts as 0 KB and raises no error.
    EXPECT_EQ(FileSizeKB(Folder() + QStringLiteral("/none.bin")), 0);
}
