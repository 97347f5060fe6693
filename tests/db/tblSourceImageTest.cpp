// The source image table against a real database made from the master.

#include <functional>
#include <iterator>
#include <vector>

#include "DbFixture.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblSourceImage.h"

using namespace tblSourceImage;

namespace {

// Exercises the source image table through its free functions, which share one cursor: creating or
// finding a row makes it current, and the next Get or Put acts on whichever row is current. The
// tests reach the same cursor directly to see raw fields, the index in use and whether a row is
// current. The order of calls therefore matters: a Get means something only after a Create, a
// GoToID or a Find that succeeded.
db::Cursor& Images() { return db::CursorOf(QStringLiteral("tblSourceImage")); }

class tblSourceImageTest : public AlbumDbTest {
protected:
    // The base SetUp has to run first, because it opens the database that the table is then bound
    // to.
    void SetUp() override {
        AlbumDbTest::SetUp();
        tblSourceImageInit(*database);
    }

    // Finds the picture file's row or records it, as the page and the main window do.
    static int32_t FindOrCreate(const QString& folder, const QString& fileName) {
        // A hit leaves the found row current, so its ID can be read straight away. The flag is
        // required by the Get and ignored here.
        bool n = false;
        if (tblSourceImageFindByPathName(folder, fileName)) return tblSourceImageGetID(n);
        // Create takes the file name first, the lookup takes the folder first. Both are strings,
        // so the compiler does not notice a swap.
        return tblSourceImageCreate(fileName, folder);
    }
};

TEST_F(tblSourceImageTest, CreateStoresTheFileWithBlankNameAndNotes) {
    // With an earlier row present, the reads below succeed only if Create moved the cursor to the
    // newest row.
    tblSourceImageCreate(QStringLiteral("first.jpg"), QStringLiteral("Pics"));
    const int32_t id = tblSourceImageCreate(QStringLiteral("a.jpg"), QStringLiteral("/home/ann/Pictures"));
    // Starts as true so that the check for false proves the Get really set it.
    bool n = true;
    EXPECT_EQ(tblSourceImageGetID(n), id);
    EXPECT_FALSE(n);
    EXPECT_EQ(tblSourceImageGetFileName(n), QStringLiteral("a.jpg"));
    EXPECT_EQ(tblSourceImageGetPath(n), QStringLiteral("/home/ann/Pictures"));
    // No member reads Name and Notes; they are one blank, not empty.
    EXPECT_EQ(Images().rs().Field(QStringLiteral("Name")), QVariant(QStringLiteral(" ")));
    EXPECT_EQ(Images().rs().Field(QStringLiteral("Notes")), QVariant(QStringLiteral(" ")));
}

TEST_F(tblSourceImageTest, StoredFoldersComeBackAsGiven) {
    // The program folder itself is one blank; a subfolder is relative; others are whole.
    const struct {
        const char* what;
        const char* folder;
    } cases[] = {{"program folder", " "},
                 {"subfolder", "samples"},
                 {"two levels", "samples/2004"},
                 {"outside", "/srv/photos"},
                 {"root", "/"},
                 {"non-ASCII", "/home/zoë/Fotos"}};
    std::vector<int32_t> ids;
    // Every row has the same file name, so the folder alone tells them apart.
    for (const auto& c : cases)
        ids.push_back(tblSourceImageCreate(QStringLiteral("p.jpg"), QString::fromUtf8(c.folder)));
    // The lookups run after all the rows exist, so each has to pick its own row out of six.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        // An assertion, since after a miss there is no current row for the Gets below to read.
        ASSERT_TRUE(
            tblSourceImageFindByPathName(QString::fromUtf8(cases[i].folder), QStringLiteral("p.jpg")));
        bool n = true;
        EXPECT_EQ(tblSourceImageGetID(n), ids[i]);
        EXPECT_EQ(tblSourceImageGetPath(n), QString::fromUtf8(cases[i].folder));
        EXPECT_FALSE(n);
    }
}

TEST_F(tblSourceImageTest, FindByPathNameHitsMissesAndIgnoresLetterCase) {
    const int32_t id = tblSourceImageCreate(QStringLiteral("Beach.JPG"), QStringLiteral("Pics"));
    // The lookup takes the folder first: the file name and folder swapped find nothing.
    EXPECT_FALSE(tblSourceImageFindByPathName(QStringLiteral("Beach.JPG"), QStringLiteral("Pics")));
    // A miss leaves no current row, so a Get or Put after it has nothing to act on.
    EXPECT_FALSE(Images().rs().HasCurrentRow());
    tblSourceImageCreate(QStringLiteral("Pics"),
                         QStringLiteral("Beach.JPG"));  // the swapped pair is another file
    // The same file name one folder deeper: a lookup in "Pics" must not return this row, nor the
    // reverse.
    const int32_t other = tblSourceImageCreate(QStringLiteral("Beach.JPG"), QStringLiteral("Pics/old"));
    const struct {
        const char* folder;
        const char* fileName;
        int32_t expected;  // 0: not found
    } cases[] = {{"Pics", "Beach.JPG", id}, {"pics", "beach.jpg", id}, {"Pics/old", "Beach.JPG", other},
                 {"Pics", "Beach.jpeg", 0}, {"Pic", "Beach.JPG", 0},   {"", "Beach.JPG", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + "|" + c.fileName);
        const bool found =
            tblSourceImageFindByPathName(QString::fromUtf8(c.folder), QString::fromUtf8(c.fileName));
        // The 0 in the table stands for a miss, so one comparison covers both outcomes.
        EXPECT_EQ(found, c.expected != 0);
        // The lookup chooses its index itself and leaves it selected, on a hit and on a miss
        // alike.
        EXPECT_EQ(Images().rs().Index(), QStringLiteral("ByPathName"));
        if (found) {
            EXPECT_EQ(db::CurrentID(Images()), c.expected);
        } else {
            EXPECT_FALSE(Images().rs().HasCurrentRow());
        }
    }
    // A miss is an ordinary result, not an error: nothing stays on the call stack and no log file
    // is written.
    EXPECT_EQ(modCallStack::Depth(), 0);
    EXPECT_FALSE(QFile::exists(LogPath()));
}

TEST_F(tblSourceImageTest, TheSameFileIsRecordedOnce) {
    const int32_t first = FindOrCreate(QStringLiteral("samples"), QStringLiteral("a.jpg"));
    const int32_t second = FindOrCreate(QStringLiteral("samples"), QStringLiteral("a.jpg"));
    const int32_t other = FindOrCreate(QStringLiteral("samples"), QStringLiteral("b.jpg"));
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    // Three calls give two rows, because the second call found the row the first one made.
    EXPECT_EQ(Images().rs().RecordCount(), 2);
}

TEST_F(tblSourceImageTest, DeletingEveryClipOfAFileKeepsItsRow) {
    // The fixture binds only the source image table, so the clip table needs its own Init.
    tblImageClip::tblImageClipInit(*database);
    const int32_t image = FindOrCreate(QStringLiteral("samples"), QStringLiteral("a.jpg"));
    std::vector<int32_t> clips;
    for (int32_t element : {7, 8}) {
        // The new clip becomes current and stays so while FindOrCreate moves the image cursor, so
        // the Put below reaches this clip.
        clips.push_back(tblImageClip::tblImageClipCreate(element));
        tblImageClip::tblImageClipPutSourceImageID(
            FindOrCreate(QStringLiteral("samples"), QStringLiteral("a.jpg")));
        bool n = true;
        EXPECT_EQ(tblImageClip::tblImageClipGetSourceImageID(n), image);
    }
    // Counted before the deletions, so that any image row removed along with a clip would show.
    const int32_t rows = Images().rs().RecordCount();
    for (int32_t clip : clips) tblImageClip::tblImageClipDeleteByID(clip);

    EXPECT_EQ(Images().rs().RecordCount(), rows);
    // The row must still be reachable through both lookups, by ID and by folder and file name.
    EXPECT_TRUE(tblSourceImageFindByID(image));
    EXPECT_TRUE(tblSourceImageFindByPathName(QStringLiteral("samples"), QStringLiteral("a.jpg")));
    bool n = true;
    EXPECT_EQ(tblSourceImageGetID(n), image);
}

TEST_F(tblSourceImageTest, FindByIDHitsAndMisses) {
    const int32_t a = tblSourceImageCreate(QStringLiteral("a.jpg"), QStringLiteral(" "));
    tblSourceImageCreate(QStringLiteral("b.jpg"), QStringLiteral(" "));
    bool n = false;

    // The second Create left b.jpg current, so reading a.jpg next shows that the find moved the
    // cursor.
    EXPECT_TRUE(tblSourceImageFindByID(a));
    EXPECT_EQ(tblSourceImageGetFileName(n), QStringLiteral("a.jpg"));
    EXPECT_EQ(Images().rs().Index(), QStringLiteral("ByID"));
    EXPECT_FALSE(tblSourceImageFindByID(17));
    EXPECT_FALSE(Images().rs().HasCurrentRow());
    EXPECT_EQ(modCallStack::Depth(), 0);
    EXPECT_FALSE(QFile::exists(LogPath()));
}

TEST_F(tblSourceImageTest, PutsWriteTheRowAndGetsTellNullFromEmpty) {
    // A row whose file name and folder are missing, as the source image object repairs them.
    dao::Recordset& rs = Images().rs();
    rs.AddNew();
    rs.SetField(QStringLiteral("Name"), QStringLiteral(" "));
    rs.Update();
    // Update alone does not make the added row current. The bookmark does, and the ID is then read
    // from that row.
    rs.SetBookmark(rs.LastModified());
    const int32_t id = db::CurrentID(Images());
    const int32_t other = tblSourceImageCreate(QStringLiteral("x.jpg"), QStringLiteral("x"));

    const struct {
        const char* field;
        std::function<QString(bool&)> get;
        std::function<void(const QString&)> put;
    } fields[] = {{"FileName", [](bool& n) { return tblSourceImageGetFileName(n); },
                   [](const QString& v) { tblSourceImagePutFileName(v); }},
                  {"Path", [](bool& n) { return tblSourceImageGetPath(n); },
                   [](const QString& v) { tblSourceImagePutPath(v); }}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        // Each round has to return to the incomplete row, since creating the other one moved the
        // cursor.
        tblSourceImageGoToID(id);
        bool n = false;
        EXPECT_EQ(f.get(n), QString());
        EXPECT_TRUE(n);
        // Null and stored empty text both read as an empty string, so the flag alone tells them
        // apart: true before this Put, false after.
        f.put(QString());
        EXPECT_EQ(f.get(n), QString());
        EXPECT_FALSE(n);
        f.put(QStringLiteral("Repaired"));
        // Going to the other row and back shows that the Put changed one row only and that the
        // text was stored in it.
        tblSourceImageGoToID(other);
        EXPECT_NE(f.get(n), QStringLiteral("Repaired"));
        tblSourceImageGoToID(id);
        EXPECT_EQ(f.get(n), QStringLiteral("Repaired"));
    }
}

}  // namespace
