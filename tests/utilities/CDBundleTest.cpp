// The CD bundle tools: the picture passes, making a bundle of an album with shared, missing and
// same-named pictures, importing it from a read-only place into another program folder, crafted
// bundles whose names lead elsewhere, a disk without room, a copy that fails half way, and runs
// killed at random moments (TY_KILL_RUNS sets their number; tests/utilities/kill-sweep the long
// form; CI kills five runs of each, the sweep 30 and more).

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <random>
#include <set>

#include "KilledWriter.h"
#include "TakenEntries.h"
#include "src/core/modUtilities.h"
#include "src/utilities/UtilBundlePaths.h"
#include "src/utilities/UtilCopyTools.h"
#include "src/utilities/frmCD.h"
#include "src/utilities/frmCDIn.h"
#include "src/utilities/frmImportExport.h"
#include "src/utilities/modTYUtilitiesBundle.h"
#include "support/ToolsNeeded.h"
#include "tests/support/NoRoom.h"
#include "tests/support/ShortFolder.h"
#include "tests/utilities/ChildRun.h"
#include "tests/utilities/ShellFixture.h"

using namespace modTYUtilities;

namespace {

const QString kBundleName = QStringLiteral("TYPA_CD_2004_03_Mar_15_0001");

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each picture's bytes tell which one it is.
QByteArray PictureBytes(const QString& folder, const QString& file, int size = 3000) {
    QByteArray b = ("\xff\xd8 picture " + folder + QLatin1Char('/') + file + QLatin1Char(' ')).toUtf8();
    while (b.size() < size) b += b;
    return b.left(size);
}

QStringList Entries(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

template <class W>
W* TopLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name)) return dynamic_cast<W*>(w);
    return nullptr;
}

// Chooses the album of that name in the window's source album list.
void ChooseSourceAlbum(QWidget& window, const QString& album) {
    auto& albums = Control<QComboBox>(window, "cboSourceAlbum");
    albums.setCurrentIndex(albums.findText(album));
}

void Click(QWidget& top, QWidget& button) {
    QTest::mouseClick(top.windowHandle(), Qt::LeftButton, {}, button.mapTo(&top, button.rect().center()));
}

int Runs(int fallback) {
    const int n = qEnvironmentVariableIntValue("TY_KILL_RUNS");
    return n > 0 ? n : fallback;
}

}  // namespace

class CDBundleTest : public UtilShellTest {
protected:
    // One picture of the test album: its stored folder and file name, and whether its file exists.
    struct Picture {
        QString Folder;
        QString File;
        bool Exists = true;
    };

    // Pictures and bundles outside the program folder. An album copied out of a bundle stores the
    // bundle's folder, and a stored folder takes at most 128 characters: this folder is short however
    // long TMPDIR is.
    QTemporaryDir outside{testsupport::PictureFolderTemplate(QStringLiteral("ty-outside"))};
    std::vector<Picture> pictures;

    void SetUp() override {
        UtilShellTest::SetUp();
        DeleteToolWindows();
    }
    void TearDown() override {
        DeleteToolWindows();
        restore.reset();
        UtilShellTest::TearDown();
    }
    // Every tool window a test opened goes with it: one left behind (Copy Albums holds the
    // databases it chose open) would keep the main database of this test open into the next.
    static void DeleteToolWindows() {
        // A window takes its own popups along: find all windows before deleting any.
        std::vector<QWidget*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<modTYUtilities::ToolWindow*>(w)) windows.push_back(w);
        for (QWidget* w : windows) delete w;
    }

    // Moves the program folder onto a file system in memory of the given size, in a mount
    // namespace of this process, until the test ends; false where that is not permitted.
    bool ProgramFolderInMemory(qint64 bytes) {
        auto memoryRestore = std::make_unique<Restore>(qgetenv("TYPHOTOALBUM_FOLDER"), memory.path(), bytes);
        if (!memoryRestore->Disk.Problem().isEmpty()) return false;
        restore = std::move(memoryRestore);
        qputenv("TYPHOTOALBUM_FOLDER", QFile::encodeName(memory.path()));
        ui::ResetProgramFolder();
        return true;
    }
    // The disk goes last, once nothing holds a file on it.
    struct Restore {
        QByteArray Folder;
        testsupport::SmallDisk Disk;
        Restore(QByteArray folder, const QString& disk, qint64 bytes)
            : Folder(std::move(folder)), Disk(disk, bytes) {}
        ~Restore() {
            DeleteToolWindows();
            ShellReset();
            Reset();
            qputenv("TYPHOTOALBUM_FOLDER", Folder);
            ui::ResetProgramFolder();
        }
    };
    QTemporaryDir memory{testsupport::PictureFolderTemplate(QStringLiteral("ty-memory"))};
    std::unique_ptr<Restore> restore;

    QString One() const { return outside.path() + QStringLiteral("/pics/one"); }
    QString Two() const { return outside.path() + QStringLiteral("/pics/two"); }

    // The program folder with the master and a main database holding "Other" and "Trip": A.jpg and
    // a.jpg of one folder, p.jpg of two folders, s.jpg on two pages, gone.jpg missing, and r.jpg in a
    // folder stored relative to the program folder. pictureSize sets the size of each file.
    int32_t MakeProgramFolder(int pictureSize = 3000, int extraPages = 0) {
        PutMaster();
        CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
        pictures = {{One(), QStringLiteral("A.jpg")},
                    {One(), QStringLiteral("a.jpg")},
                    {One(), QStringLiteral("s.jpg")},
                    {One(), QStringLiteral("p.jpg")},
                    {Two(), QStringLiteral("p.jpg")},
                    {One(), QStringLiteral("gone.jpg"), false},
                    {QStringLiteral("Local"), QStringLiteral("r.jpg")}};
        for (const Picture& p : pictures)
            if (p.Exists)
                WriteFile(modUtilities::PictureFullPath(p.Folder, p.File),
                          PictureBytes(p.Folder, p.File, pictureSize));
        auto db = Open(UtilDatabases::MainDatabasePath());
        Filler f(*db);
        f.Album(QStringLiteral("Other"), 1, 1);
        const int32_t trip =
            f.Add(QStringLiteral("tblAlbum"),
                  {{"Name", QStringLiteral("Trip")}, {"DefPageNumber", 2}, {"IsDeleted", false}});
        const auto page = [&](int ordinal, std::vector<int> which) {
            const int32_t id = f.Add(QStringLiteral("tblPage"), {{"AlbumID", trip}, {"Ordinal", ordinal}});
            int z = 0;
            for (int i : which) {
                const int32_t el =
                    f.Add(QStringLiteral("tblPageElement"), {{"PageID", id}, {"ZOrder", ++z}, {"ElType", 1}});
                const int32_t clip =
                    f.Add(QStringLiteral("tblImageClip"),
                          {{"PageElementID", el},
                           {"SourceImageID", f.Image(pictures[size_t(i)].Folder, pictures[size_t(i)].File)}});
                f.Add(QStringLiteral("tblImageFrame"), {{"ImageClipID", clip}, {"Red", 9}});
            }
            const int32_t el =
                f.Add(QStringLiteral("tblPageElement"), {{"PageID", id}, {"ZOrder", ++z}, {"ElType", 2}});
            const int32_t cap =
                f.Add(QStringLiteral("tblCaption"),
                      {{"PageElementID", el}, {"Text", QStringLiteral("page %1").arg(ordinal)}});
            f.Add(QStringLiteral("tblCaptionExtra"), {{"CaptionID", cap}, {"Alignment", 1}});
        };
        page(1, {0, 1, 2});
        page(2, {3, 4, 2, 5});
        page(3, {6});
        for (int i = 0; i < extraPages; ++i) page(4 + i, {0, 1, 3, 4, 6});
        f.Close();
        return trip;
    }

    // A forked child shows no window: it has none of the painting threads of its parent.
    static void OffScreen(QWidget& w) { w.hide(); }

    // Starts the utilities on the program folder and opens the bundle window on the album.
    frmCD& OpenBundleWindow(const QString& album, bool onScreen = true) {
        RegisterCDTools();
        EXPECT_FALSE(Ends([] { U_Main(); }));
        ButtonBar()->cmdCD_Click();
        frmCD* cd = TopLevel<frmCD>("frmCD");
        EXPECT_NE(cd, nullptr);
        if (!onScreen) OffScreen(*cd);
        ChooseSourceAlbum(*cd, album);
        return *cd;
    }

    // Starts the utilities on the program folder and finds the bundle database with the importer.
    frmCDIn& OpenImporter(const QString& bundleDatabase, bool onScreen = true) {
        RegisterCDTools();
        EXPECT_FALSE(Ends([] { U_Main(); }));
        ButtonBar()->cmdIn_Click();
        frmCDIn* in = TopLevel<frmCDIn>("frmCDIn");
        EXPECT_NE(in, nullptr);
        if (!onScreen) OffScreen(*in);
        AnswerOpenDialogs([bundleDatabase](const ui::OpenRequest&) { return bundleDatabase; });
        in->pbuFindSourceMDB_Click();
        return *in;
    }

    static QString BundleFolder() { return Folder() + QStringLiteral("/CDBundle/") + kBundleName; }
    static QString BundleDatabase(const QString& folder) {
        return folder + QLatin1Char('/') + QFileInfo(folder).fileName() + QStringLiteral(".mdb");
    }
    static QString Out(QWidget& w) { return Control<QPlainTextEdit>(w, "txtOut").toPlainText(); }

    // The picture rows of an album: "folder|file" as stored, trimmed.
    static QStringList AlbumPictures(dao::Database& db, int32_t albumID) {
        QStringList out;
        dao::Statement q(
            db,
            "SELECT DISTINCT s.Path, s.FileName FROM tblSourceImage s JOIN tblImageClip c ON c.SourceImageID "
            "= s.ID JOIN tblPageElement e ON c.PageElementID = e.ID JOIN tblPage p ON e.PageID = p.ID "
            "WHERE p.AlbumID = ?1 ORDER BY s.ID");
        q.Bind(1, int64_t(albumID));
        while (q.Next()) out << q.Text(0).trimmed() + QLatin1Char('|') + q.Text(1).trimmed();
        return out;
    }
    static int32_t AlbumID(dao::Database& db, const QString& name) {
        dao::Statement q(db, "SELECT ID FROM tblAlbum WHERE Name = ?1");
        q.Bind(1, name);
        return q.Next() ? int32_t(q.Int(0)) : 0;
    }
    // Each picture found has its copy in the bundle, holding its bytes; the copies' names are the
    // fixture's pictures' in order (the missing one has none).
    void ExpectEachCopyHoldsItsPicture(const QString& bundle) const {
        const QStringList copies = {QStringLiteral("A.jpg"),      QStringLiteral("0001-a.jpg"),
                                    QStringLiteral("s.jpg"),      QStringLiteral("p.jpg"),
                                    QStringLiteral("0001-p.jpg"), QString(),
                                    QStringLiteral("r.jpg")};
        for (size_t i = 0; i < pictures.size(); ++i) {
            if (pictures[i].Exists) {
                EXPECT_EQ(ReadFile(bundle + QLatin1Char('/') + copies[qsizetype(i)]),
                          PictureBytes(pictures[i].Folder, pictures[i].File))
                    << copies[qsizetype(i)].toStdString();
            }
        }
    }
    static QStringList WithoutImages(QStringList content) {
        content.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("  image ")); });
        return content;
    }
    // The pictures of an album in the order its page shows them: "folder|file" as stored, trimmed.
    static QStringList PicturesInOrder(dao::Database& db, int32_t albumID) {
        QStringList out;
        dao::Statement q(
            db,
            "SELECT s.Path, s.FileName FROM tblSourceImage s JOIN tblImageClip c ON c.SourceImageID "
            "= s.ID JOIN tblPageElement e ON c.PageElementID = e.ID JOIN tblPage p ON e.PageID = "
            "p.ID WHERE p.AlbumID = ?1 ORDER BY p.Ordinal, e.ZOrder");
        q.Bind(1, int64_t(albumID));
        while (q.Next()) out << q.Text(0).trimmed() + QLatin1Char('|') + q.Text(1).trimmed();
        return out;
    }
    // A bundle database made by hand in the folder, named after it: its start album holds one
    // picture per name on one page, in that order, each stored as a bundle stores its copies (the
    // folder one blank).
    static QString CraftedBundle(const QString& folder, const QString& album, const QStringList& names) {
        const QString database = BundleDatabase(folder);
        QDir().mkpath(folder);
        EXPECT_TRUE(QFile::copy(GeneratedMaster(), database));
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        auto db = Open(database);
        Filler f(*db);
        const int32_t id = f.Add(QStringLiteral("tblAlbum"), {{"Name", album}, {"IsDeleted", false}});
        const int32_t page = f.Add(QStringLiteral("tblPage"), {{"AlbumID", id}, {"Ordinal", 1}});
        int z = 0;
        for (const QString& name : names) {
            const int32_t el =
                f.Add(QStringLiteral("tblPageElement"), {{"PageID", page}, {"ZOrder", ++z}, {"ElType", 1}});
            f.Add(QStringLiteral("tblImageClip"),
                  {{"PageElementID", el}, {"SourceImageID", f.Image(QStringLiteral(" "), name)}});
        }
        f.Close();
        ChangeIsDeleted(*db, 1, true);
        ChangeLastAlbumID(*db, id);
        return database;
    }
    static bool IntegrityOk(dao::Database& db) {
        dao::Statement q(db, "PRAGMA integrity_check");
        return q.Next() && q.Text(0) == QLatin1String("ok");
    }
};

TEST_F(CDBundleTest, FileNamesAndBundleFoldersFollowTheSafeRules) {
    struct NameCase {
        const char* Name;
        bool Plain;
    } names[] = {{"a.jpg", true},        {"  a b.jpg ", true}, {"0001-a.jpg", true}, {"", false},
                 {"   ", false},         {".", false},         {"..", false},        {"../x.jpg", false},
                 {"sub/x.jpg", false},   {"/etc/x", false},    {"c:x.jpg", false},   {"a\\b.jpg", false},
                 {"bad\x01.jpg", false}, {"tab\t.jpg", false}, {"..a.jpg", true}};
    for (const NameCase& c : names)
        EXPECT_EQ(IsPlainFileName(QString::fromLatin1(c.Name)), c.Plain) << '"' << c.Name << '"';

    const QString program = Folder();
    struct FolderCase {
        QString Database;
        QString Folder;
    } folders[] = {
        {program + QStringLiteral("/CDBundle/") + kBundleName + QLatin1Char('/') + kBundleName +
             QStringLiteral(".mdb"),
         QStringLiteral("CDBundle/") + kBundleName},
        {QStringLiteral("/media/cdrom/") + kBundleName + QStringLiteral("/x.mdb"),
         QStringLiteral("/media/cdrom/") + kBundleName},
        {QStringLiteral("/x.mdb"), QStringLiteral("/")},
        {program + QStringLiteral("/x.mdb"), program},
        {program.toUpper() + QStringLiteral("/b/x.mdb"), program.toUpper() + QStringLiteral("/b")},
        {program + QStringLiteral("/../elsewhere/x.mdb"),
         QFileInfo(program).path() + QStringLiteral("/elsewhere")},
        {QString(), QString()},
    };
    for (const FolderCase& c : folders)
        EXPECT_EQ(BundlePictureFolder(c.Database), c.Folder) << c.Database.toStdString();
}

TEST_F(CDBundleTest, BundleKeepsSameNamedPicturesApartAndImportsFromAReadOnlyPlaceIntoAnotherProgramFolder) {
    MakeProgramFolder();
    std::map<QString, QStringList> expectedContent;
    int32_t trip = 0;
    {
        auto main = Open(UtilDatabases::MainDatabasePath());
        trip = AlbumID(*main, QStringLiteral("Trip"));
        expectedContent[QStringLiteral("Trip")] = AlbumContent(*main, trip);
    }
    frmCD& cd = OpenBundleWindow(QStringLiteral("Trip"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cd));
    Click(cd, Control<QPushButton>(cd, "cmdBundle"));

    // One picture is missing: the user is asked and goes on.
    ASSERT_EQ(Texts().size(), 1u) << Out(cd).toStdString();
    EXPECT_EQ(
        Texts()[0],
        QStringLiteral(
            "There are 1 missing image files.\r\n\r\nPress OK to Continue\r\n\r\nPress Cancel to Abort"));
    const QString out = Out(cd);
    EXPECT_TRUE(out.contains(QStringLiteral("Missing File: ") + One() + QStringLiteral("/gone.jpg")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Final Stats"))) << out.toStdString();
    EXPECT_TRUE(
        out.contains(QStringLiteral("Files=7       Good Files=6       Approximate Disk Space Used in KB ")));
    EXPECT_FALSE(cd.Busy());
    EXPECT_TRUE(Control<QPushButton>(cd, "pbuExit").isEnabled());
    EXPECT_TRUE(Control<QLabel>(cd, "lblPump").isHidden());

    // A.jpg and a.jpg, and the two p.jpg, each keep a file of their own even on a case-blind disk;
    // the shared picture is copied once; nothing is left of the validation pass.
    const QString bundle = BundleFolder();
    EXPECT_EQ(Control<QLineEdit>(cd, "txtDestinationMDB").text(), BundleDatabase(bundle));
    EXPECT_EQ(Control<QLineEdit>(cd, "txtDestinationAlbum").text(), QStringLiteral("Trip"));
    EXPECT_EQ(Entries(bundle),
              (QStringList{QStringLiteral("0001-a.jpg"), QStringLiteral("0001-p.jpg"),
                           QStringLiteral("A.jpg"), QStringLiteral("TYPA_CD_2004_03_Mar_15_0001.mdb"),
                           QStringLiteral("p.jpg"), QStringLiteral("r.jpg"), QStringLiteral("s.jpg")}));
    EXPECT_FALSE(QFileInfo::exists(Folder() + QStringLiteral("/SavedDB/CDValidationAndTest.mdb")));
    {
        auto b = Open(BundleDatabase(bundle));
        const int32_t copied = GetLastAlbumID(*b);
        EXPECT_EQ(Rows(*b, QStringLiteral("SELECT ID, IsDeleted FROM tblAlbum ORDER BY ID")),
                  (QStringList{QStringLiteral("ID=1|IsDeleted=-1"),
                               QStringLiteral("ID=%1|IsDeleted=0").arg(copied)}));
        // Every row of the album came along; only its pictures' folders and names differ.
        EXPECT_EQ(WithoutImages(AlbumContent(*b, copied)),
                  WithoutImages(expectedContent[QStringLiteral("Trip")]));
        const QStringList rows = AlbumPictures(*b, copied);
        EXPECT_EQ(rows, (QStringList{QStringLiteral("|A.jpg"), QStringLiteral("|0001-a.jpg"),
                                     QStringLiteral("|s.jpg"), QStringLiteral("|p.jpg"),
                                     QStringLiteral("|0001-p.jpg"), One() + QStringLiteral("|gone.jpg"),
                                     QStringLiteral("|r.jpg")}));
        ExpectEachCopyHoldsItsPicture(bundle);
    }

    // The bundle, copied to a read-only place, goes into the main database of another program folder.
    const QString place = outside.path() + QStringLiteral("/cd/") + kBundleName;
    QDir().mkpath(place);
    for (const QString& name : Entries(bundle))
        ASSERT_TRUE(QFile::copy(bundle + QLatin1Char('/') + name, place + QLatin1Char('/') + name));
    QTemporaryDir other{testsupport::PictureFolderTemplate(QStringLiteral("ty-other"))};
    ShellReset();
    Reset();
    DeleteToolWindows();
    const bool root = ::geteuid() == 0;
    // The modes the child gives the place outlive it: the place is made writable again, so that
    // the test's folder goes with the test.
    const auto writableAgain = qScopeGuard([&] {
        QFile::setPermissions(place, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const QString& name : Entries(place))
            QFile::setPermissions(place + QLatin1Char('/') + name, QFile::ReadOwner | QFile::WriteOwner);
    });
    const ChildRun run = RunChild(
        [&](auto started) -> int {
            started();
            std::optional<testsupport::ReadOnlyBind> readOnly;
            if (root) {
                // Root writes through any file mode: a read-only bind mount makes the place read-only.
                readOnly.emplace(place);
                if (!readOnly->Problem().isEmpty()) return 77;
            } else {
                for (const QString& name : Entries(place))
                    QFile::setPermissions(place + QLatin1Char('/') + name, QFile::ReadOwner);
                QFile::setPermissions(place, QFile::ReadOwner | QFile::ExeOwner);
            }
            const int probe = ::open(QFile::encodeName(place + QStringLiteral("/probe")).constData(),
                                     O_WRONLY | O_CREAT, 0600);
            if (probe >= 0) return 10;
            qputenv("TYPHOTOALBUM_FOLDER", other.path().toUtf8());
            ui::ResetProgramFolder();
            PutMaster();
            CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
            frmCDIn& in = OpenImporter(BundleDatabase(place), false);
            if (!DBIsOpen(in.BundleDatabase()) ||
                Control<QComboBox>(in, "cboSourceAlbum").currentText() != QStringLiteral("Trip"))
                return 11;
            in.cmdBundle_Click();
            if (!Out(in).endsWith(QStringLiteral("Changed current Album to Import Trip\nDone"))) return 12;
            if (DBIsOpen(in.BundleDatabase())) return 13;
            auto& main = *UtilDatabases::MainDatabase();
            const int32_t imported = AlbumID(main, QStringLiteral("Import Trip"));
            if (imported <= 0 || GetLastAlbumID(main) != imported) return 14;
            // Every picture points into the bundle, where every copied one is found with its bytes.
            const QStringList rows = AlbumPictures(main, imported);
            if (rows.size() != 7) return 15;
            for (size_t i = 0; i < pictures.size(); ++i) {
                const QString folder = rows[qsizetype(i)].section(QLatin1Char('|'), 0, 0);
                const QString file = rows[qsizetype(i)].section(QLatin1Char('|'), 1);
                if (folder != place) return 16;
                const QByteArray bytes = ReadFile(modUtilities::PictureFullPath(folder, file));
                if (pictures[i].Exists ? bytes != PictureBytes(pictures[i].Folder, pictures[i].File)
                                       : !bytes.isEmpty())
                    return 17;
            }
            return 0;
        },
        -1, "the import from the read-only place");
    if (run.ExitCode == 77) {
        testsupport::CannotRun("no read-only bind mount can be made here (needs mount rights)", __FILE__,
                               __LINE__);
        return;
    }
    EXPECT_EQ(run.ExitCode, 0);
}

TEST_F(CDBundleTest, AnAlbumCopiedOutOfABundleFindsItsPicturesBesideItAndOneOfAPlainFileKeepsItsFolders) {
    MakeProgramFolder();
    // A plain album database whose pictures lie in their own folders.
    const QString plain = CopyOfMaster(QStringLiteral("Plain.mdb"));
    {
        auto db = Open(plain);
        Filler f(*db);
        const int32_t album =
            f.Add(QStringLiteral("tblAlbum"), {{"Name", QStringLiteral("Beach")}, {"IsDeleted", false}});
        const int32_t page = f.Add(QStringLiteral("tblPage"), {{"AlbumID", album}, {"Ordinal", 1}});
        int z = 0;
        for (size_t i : {size_t(0), size_t(4)}) {
            const int32_t el =
                f.Add(QStringLiteral("tblPageElement"), {{"PageID", page}, {"ZOrder", ++z}, {"ElType", 1}});
            f.Add(QStringLiteral("tblImageClip"),
                  {{"PageElementID", el}, {"SourceImageID", f.Image(pictures[i].Folder, pictures[i].File)}});
        }
    }
    RegisterCopyTools();
    frmCD& cd = OpenBundleWindow(QStringLiteral("Trip"));
    cd.cmdBundle_Click();
    ASSERT_TRUE(Out(cd).contains(QStringLiteral("Final Stats"))) << Out(cd).toStdString();
    cd.close();
    ASSERT_TRUE(ButtonBar()->isVisible());
    // The same bundle where it was made (a folder relative to the program folder) and copied
    // to a place of its own elsewhere.
    const QString made = BundleDatabase(BundleFolder());
    const QString place = outside.path() + QStringLiteral("/cd/") + kBundleName;
    QDir().mkpath(place);
    for (const QString& name : Entries(BundleFolder()))
        ASSERT_TRUE(QFile::copy(BundleFolder() + QLatin1Char('/') + name, place + QLatin1Char('/') + name));

    Click(*ButtonBar(), Control<QPushButton>(ButtonBar(), "pbuImportExport"));
    auto* w = TopLevel<frmImportExport>("frmImportExport");
    ASSERT_NE(w, nullptr);
    // Which picture each bundle file holds.
    const std::map<QString, size_t> copies = {
        {QStringLiteral("A.jpg"), 0}, {QStringLiteral("0001-a.jpg"), 1}, {QStringLiteral("s.jpg"), 2},
        {QStringLiteral("p.jpg"), 3}, {QStringLiteral("0001-p.jpg"), 4}, {QStringLiteral("r.jpg"), 6}};
    const auto copyFrom = [&](const QString& source, const QString& album) -> int32_t {
        messages.Clear();
        QStringList answers{source, UtilDatabases::MainDatabasePath()};
        AnswerOpenDialogs([&answers](const ui::OpenRequest&) { return answers.takeFirst(); });
        Click(*w, Control<QPushButton>(w, "pbuFindSourceMDB"));
        EXPECT_EQ(Control<QLineEdit>(w, "txtSourceMDB").text(), source);
        ChooseSourceAlbum(*w, album);
        Click(*w, Control<QPushButton>(w, "pbuFindDestinationMDB"));
        Click(*w, Control<QPushButton>(w, "pbuDoIt"));
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QLatin1Char('\n')).toStdString();
        dao::Statement q(*UtilDatabases::MainDatabase(), "SELECT MAX(ID) FROM tblAlbum");
        return q.Next() && !Control<QLineEdit>(w, "txtDestinationAlbum").text().isEmpty() ? int32_t(q.Int(0))
                                                                                          : 0;
    };
    for (const QString& bundle : {made, BundleDatabase(place)}) {
        const int32_t copied = copyFrom(bundle, QStringLiteral("Trip"));
        ASSERT_GT(copied, 0) << Out(*w).toStdString();
        const QStringList rows = AlbumPictures(*UtilDatabases::MainDatabase(), copied);
        ASSERT_EQ(rows.size(), 7) << rows.join(QLatin1Char('\n')).toStdString();
        for (const QString& row : rows) {
            const QString folder = row.section(QLatin1Char('|'), 0, 0),
                          file = row.section(QLatin1Char('|'), 1);
            const QByteArray bytes = ReadFile(modUtilities::PictureFullPath(folder, file));
            // Every picture is looked for beside the bundle; the one never bundled is found nowhere.
            EXPECT_EQ(folder, BundlePictureFolder(bundle)) << row.toStdString();
            if (file == QStringLiteral("gone.jpg")) {
                EXPECT_TRUE(bytes.isEmpty());
                continue;
            }
            ASSERT_TRUE(copies.count(file)) << row.toStdString();
            const Picture& p = pictures[copies.at(file)];
            EXPECT_EQ(bytes, PictureBytes(p.Folder, p.File)) << row.toStdString();
        }
    }

    const int32_t beach = copyFrom(plain, QStringLiteral("Beach"));
    ASSERT_GT(beach, 0) << Out(*w).toStdString();
    EXPECT_EQ(AlbumPictures(*UtilDatabases::MainDatabase(), beach),
              (QStringList{One() + QStringLiteral("|A.jpg"), Two() + QStringLiteral("|p.jpg")}));
    for (size_t i : {size_t(0), size_t(4)})
        EXPECT_EQ(ReadFile(modUtilities::PictureFullPath(pictures[i].Folder, pictures[i].File)),
                  PictureBytes(pictures[i].Folder, pictures[i].File));
}

TEST_F(CDBundleTest, PicturesWhoseNamesLeadOutOfTheBundleAreNeverWrittenThere) {
    // A database whose picture names would lead out of the bundle folder, or into a link there.
    const QString source = outside.path() + QStringLiteral("/src/deep");
    const QString bundle = outside.path() + QStringLiteral("/out/bundle");
    QDir().mkpath(bundle);
    const QString target = outside.path() + QStringLiteral("/out/target.jpg");
    WriteFile(target, "keep me");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                        QFile::encodeName(bundle + QStringLiteral("/l.jpg")).constData()),
              0);
    WriteFile(source + QStringLiteral("/l.jpg"), PictureBytes(source, QStringLiteral("l.jpg")));
    WriteFile(source + QStringLiteral("/ok.jpg"), PictureBytes(source, QStringLiteral("ok.jpg")));
    WriteFile(outside.path() + QStringLiteral("/src/up.jpg"), "up");
    WriteFile(source + QStringLiteral("/sub/x.jpg"), "sub");
    auto db = Open(CopyOfMaster(QStringLiteral("work.mdb")));
    {
        Filler f(*db);
        for (const char* name : {"../up.jpg", "sub/x.jpg", "..", "c:ok.jpg", "ok.jpg", "l.jpg"})
            f.Image(source, QString::fromLatin1(name));
        f.Image(QString(), outside.path() + QStringLiteral("/src/up.jpg"));
    }
    const QStringList before = Entries(outside.path() + QStringLiteral("/out"));

    RecordingWindow window;
    int32_t KB = -1, found = -1, total = -1;
    EXPECT_FALSE(AdjustDBPaths(window, *db, bundle, KB, found, total));
    EXPECT_EQ(total, 7);
    EXPECT_EQ(found, 2);
    // Nothing was written beside the bundle folder or through its link.
    EXPECT_EQ(Entries(outside.path() + QStringLiteral("/out")), before);
    EXPECT_EQ(ReadFile(target), QByteArray("keep me"));
    EXPECT_EQ(Entries(bundle),
              (QStringList{QStringLiteral("0001-l.jpg"), QStringLiteral("l.jpg"), QStringLiteral("ok.jpg")}));
    EXPECT_EQ(ReadFile(bundle + QStringLiteral("/0001-l.jpg")),
              PictureBytes(source, QStringLiteral("l.jpg")));
    for (const char* name : {"../up.jpg", "sub/x.jpg", "..", "c:ok.jpg"})
        EXPECT_TRUE(window.Has(QStringLiteral("badA:") + QString::fromLatin1(name) +
                               QStringLiteral("  <<Missed File>> not a plain file name")))
            << name << '\n'
            << window.Notes.join(QLatin1Char('\n')).toStdString();
    // Only the copied pictures were pointed at the bundle.
    EXPECT_EQ(
        Rows(*db, QStringLiteral("SELECT FileName FROM tblSourceImage WHERE Path = ' ' ORDER BY FileName")),
        (QStringList{QStringLiteral("FileName=0001-l.jpg"), QStringLiteral("FileName=ok.jpg")}));
}

TEST_F(CDBundleTest, ManyPicturesAreEachCopiedWholeUnderTheNameTheirTurnGivesThem) {
    // More pictures than are copied at a time, the same names in three folders, sizes from empty
    // to large and a missing file in the middle: each row names a whole copy of its own picture,
    // under the name the rows' order gives it.
    const QString bundle = outside.path() + QStringLiteral("/bundle");
    QDir().mkpath(bundle);
    struct Picture {
        QString Folder, File;
        int Size;
    };
    std::vector<Picture> pictures;
    const QStringList folders{outside.path() + QStringLiteral("/a"), outside.path() + QStringLiteral("/b"),
                              outside.path() + QStringLiteral("/c")};
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 15 - 3 * f; ++i)
            pictures.push_back({folders[f], QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                                i == 3 ? 0 : (i % 4 == 1 ? 3 << 20 : 1000 + 7 * i)});
    auto db = Open(CopyOfMaster(QStringLiteral("work.mdb")));
    {
        Filler f(*db);
        for (const Picture& p : pictures) {
            f.Image(p.Folder, p.File);
            if (p.File != QLatin1String("p05.jpg") || p.Folder != folders[1])
                WriteFile(p.Folder + QLatin1Char('/') + p.File, PictureBytes(p.Folder, p.File, p.Size));
        }
    }

    RecordingWindow window;
    int32_t KB = -1, found = -1, total = -1;
    EXPECT_TRUE(AdjustDBPaths(window, *db, bundle, KB, found, total));
    EXPECT_EQ(total, int32_t(pictures.size()));
    EXPECT_EQ(found, int32_t(pictures.size()) - 1);
    // In the rows' order (folder, then name) the first folder keeps the names, the next ones
    // take the first free prefix; the missing picture keeps its row and leaves its name free.
    const auto missing = [&](const Picture& p) {
        return p.Folder == folders[1] && p.File == QLatin1String("p05.jpg");
    };
    const auto copyName = [&](const Picture& p) {
        const int f = int(folders.indexOf(p.Folder));
        const int prefix = (f == 2 && p.File == QLatin1String("p05.jpg")) ? 1 : f;
        return prefix == 0 ? p.File : QStringLiteral("%1-").arg(prefix, 4, 10, QLatin1Char('0')) + p.File;
    };
    QStringList expected;
    int64_t bytes = 0;
    for (const Picture& p : pictures) {
        if (missing(p)) {
            expected << QStringLiteral("Path=") + p.Folder + QStringLiteral("|FileName=") + p.File;
            continue;
        }
        expected << QStringLiteral("Path= |FileName=") + copyName(p);
        EXPECT_EQ(ReadFile(bundle + QLatin1Char('/') + copyName(p)), PictureBytes(p.Folder, p.File, p.Size))
            << copyName(p).toStdString();
        bytes += p.Size;
    }
    QStringList rows = Rows(*db, QStringLiteral("SELECT Path, FileName FROM tblSourceImage ORDER BY ID"));
    ASSERT_GE(rows.size(), expected.size());
    EXPECT_EQ(rows.mid(rows.size() - expected.size()), expected);
    EXPECT_EQ(Entries(bundle).size(), pictures.size() - 1);
    EXPECT_NEAR(KB, bytes / 1024, pictures.size());
}

TEST_F(CDBundleTest, ACraftedBundleIsReportedAndNoImportedPictureLeadsOutOfIt) {
    PutMaster();
    CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
    const QString bundle = outside.path() + QStringLiteral("/cd/a/") + kBundleName;
    QDir().mkpath(bundle);
    WriteFile(outside.path() + QStringLiteral("/cd/x.jpg"), "outside");
    WriteFile(bundle + QStringLiteral("/ok.jpg"), "inside");
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path() + QStringLiteral("/cd/x.jpg")).constData(),
                        QFile::encodeName(bundle + QStringLiteral("/link.jpg")).constData()),
              0);
    const QStringList crafted = {QStringLiteral("../../x.jpg"), outside.path() + QStringLiteral("/cd/x.jpg"),
                                 QStringLiteral("C:x.jpg")};
    const QString database =
        CraftedBundle(bundle, QStringLiteral("Crafted"),
                      crafted + QStringList{QStringLiteral("ok.jpg"), QStringLiteral("link.jpg")});
    {
        auto db = Open(database);
        int32_t found = 0, total = 0;
        QStringList refused;
        EXPECT_FALSE(CheckCDPaths(*db, bundle, found, total, &refused));
        EXPECT_EQ(total, 5);
        EXPECT_EQ(found, 1);  // ok.jpg; the link leads elsewhere
        EXPECT_EQ(refused, crafted);
    }

    frmCDIn& in = OpenImporter(database);
    ASSERT_TRUE(DBIsOpen(in.BundleDatabase()));
    in.cmdBundle_Click();
    EXPECT_EQ(
        Texts(),
        QStringList{QStringLiteral(
            "There are 4 missing image files.\r\n\r\nPress OK to Continue\r\n\r\nPress Cancel to Abort")});
    const QString out = Out(in);
    for (const QString& name : crafted)
        EXPECT_TRUE(out.contains(QStringLiteral("Not a plain file name, it will not be used: ") + name))
            << out.toStdString();
    auto& main = *UtilDatabases::MainDatabase();
    const int32_t imported = AlbumID(main, QStringLiteral("Import Crafted"));
    ASSERT_GT(imported, 0) << out.toStdString();
    // Every picture of the imported album is a plain name in the bundle folder, or a repaired row
    // that names no file at all (the link is one of those).
    const QStringList rows = AlbumPictures(main, imported);
    ASSERT_EQ(rows.size(), 2) << rows.join(QLatin1Char('\n')).toStdString();
    for (const QString& row : rows) {
        const QString folder = row.section(QLatin1Char('|'), 0, 0), file = row.section(QLatin1Char('|'), 1);
        EXPECT_TRUE(IsPlainFileName(file)) << row.toStdString();
        EXPECT_TRUE(folder == bundle || (folder.isEmpty() && file.startsWith(QStringLiteral("Record_"))))
            << row.toStdString();
    }
    EXPECT_EQ(ReadFile(outside.path() + QStringLiteral("/cd/x.jpg")), QByteArray("outside"));
}

TEST_F(CDBundleTest, ABundlesPicturesAreItsRegularFilesAndAnythingElseInItIsImportedAsMissing) {
    PutMaster();
    CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
    const QString cd = outside.path() + QStringLiteral("/cd");
    const QString bundle = cd + QLatin1Char('/') + kBundleName;
    QDir().mkpath(bundle);
    WriteFile(cd + QStringLiteral("/x.jpg"), "outside");
    WriteFile(bundle + QStringLiteral("/ok.jpg"), "inside");
    const auto link = [&](const QString& target, const QString& name) {
        return ::symlink(QFile::encodeName(target).constData(),
                         QFile::encodeName(bundle + QLatin1Char('/') + name).constData()) == 0;
    };
    // What stands under each picture's name in the bundle folder. A picture is the bundle's only
    // when it is a regular file there; anything else is missing, and the imported row must not
    // name it, so that the album never shows what a link leads to. A name with nothing under it
    // keeps its row, pointed into the bundle, as a missing picture does.
    enum Kept { Present, MissingByName, Repaired };
    const struct {
        const char* Name;
        std::function<bool(const QString&)> Make;
        Kept Import;
    } cases[] = {
        {"ok.jpg", [](const QString&) { return true; }, Present},
        {"out.jpg", [&](const QString& n) { return link(cd + QStringLiteral("/x.jpg"), n); }, Repaired},
        {"up.jpg", [&](const QString& n) { return link(QStringLiteral("../x.jpg"), n); }, Repaired},
        {"in.jpg", [&](const QString& n) { return link(QStringLiteral("ok.jpg"), n); }, Repaired},
        {"inabs.jpg", [&](const QString& n) { return link(bundle + QStringLiteral("/ok.jpg"), n); },
         Repaired},
        {"dangling.jpg", [&](const QString& n) { return link(QStringLiteral("nowhere.jpg"), n); }, Repaired},
        {"folder.jpg", [&](const QString& n) { return QDir(bundle).mkdir(n); }, Repaired},
        {"pipe.jpg",
         [&](const QString& n) {
             return ::mkfifo(QFile::encodeName(bundle + QLatin1Char('/') + n).constData(), 0600) == 0;
         },
         Repaired},
        {"gone.jpg", [](const QString&) { return true; }, MissingByName},
    };
    QStringList names;
    for (const auto& c : cases) {
        ASSERT_TRUE(c.Make(QString::fromLatin1(c.Name))) << c.Name;
        names << QString::fromLatin1(c.Name);
    }
    const QString database = CraftedBundle(bundle, QStringLiteral("Linked"), names);
    {
        auto db = Open(database);
        int32_t found = -1, total = -1;
        EXPECT_FALSE(CheckCDPaths(*db, bundle, found, total));
        EXPECT_EQ(total, int32_t(names.size()));
        EXPECT_EQ(found, 1);
    }

    // Both roads out of a bundle copy the album through the same engine: the importer, and
    // Copy Albums with the bundle as its source.
    frmCDIn& in = OpenImporter(database);
    in.cmdBundle_Click();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("There are %1 missing image files.\r\n\r\nPress OK to "
                                                  "Continue\r\n\r\nPress Cancel to Abort")
                                       .arg(names.size() - 1)});
    auto& main = *UtilDatabases::MainDatabase();
    int32_t copied = 0;
    {
        auto source = Open(database);
        RecordingWindow window;
        TYCopyAlbum(window, GetLastAlbumID(*source), *source, main, copied, BundlePictureFolder(database),
                    QString(), false);
    }
    for (const int32_t album : {AlbumID(main, QStringLiteral("Import Linked")), copied}) {
        ASSERT_GT(album, 0) << Out(in).toStdString();
        const QStringList rows = PicturesInOrder(main, album);
        ASSERT_EQ(rows.size(), names.size()) << rows.join(QLatin1Char('\n')).toStdString();
        for (size_t i = 0; i < std::size(cases); ++i) {
            const QString folder = rows[qsizetype(i)].section(QLatin1Char('|'), 0, 0);
            const QString file = rows[qsizetype(i)].section(QLatin1Char('|'), 1);
            const std::string what = std::string(cases[i].Name) + " as " + rows[qsizetype(i)].toStdString();
            if (cases[i].Import == Repaired) {
                EXPECT_TRUE(file.startsWith(QStringLiteral("Record_"))) << what;
                EXPECT_FALSE(QFileInfo::exists(modUtilities::PictureFullPath(folder, file))) << what;
            } else {
                EXPECT_EQ(folder, bundle) << what;
                EXPECT_EQ(file, names[qsizetype(i)]) << what;
            }
            if (cases[i].Import == Present) {
                EXPECT_EQ(ReadFile(modUtilities::PictureFullPath(folder, file)), QByteArray("inside"))
                    << what;
            }
        }
    }
    EXPECT_EQ(ReadFile(cd + QStringLiteral("/x.jpg")), QByteArray("outside"));
}

TEST_F(CDBundleTest, NamesThatDifferOnlyInCaseGetFilesOfTheirOwnOnACaseBlindDisk) {
    const testsupport::FatDisk fat(outside.path() + QStringLiteral("/fat"), 8 << 20);
    if (!fat.Problem().isEmpty()) {
        testsupport::CannotRun(fat.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    // The disk folds letter case: a second name in another case is the same file.
    WriteFile(fat.Path() + QStringLiteral("/Probe.JPG"), "probe");
    ASSERT_EQ(ReadFile(fat.Path() + QStringLiteral("/pROBE.jpg")), QByteArray("probe"));
    QFile::remove(fat.Path() + QStringLiteral("/Probe.JPG"));

    // Each picture in a folder of its own; the names clash only without regard to case, also
    // with the names the bundle gives the first ones.
    const QString bundle = fat.Path() + QStringLiteral("/bundle");
    ASSERT_TRUE(QDir().mkpath(bundle));
    WriteFile(bundle + QStringLiteral("/TYPA_CD.MDB"), "the bundle database");
    struct Picture {
        QString Folder, File;
    };
    std::vector<Picture> pictures;
    int n = 0;
    for (const char* name : {"B.jpg", "b.JPG", "0001-B.jpg", "typa_cd.mdb"})
        pictures.push_back({outside.path() + QStringLiteral("/src/%1").arg(++n), QString::fromLatin1(name)});
    auto db = Open(CopyOfMaster(QStringLiteral("work.mdb")));
    {
        Filler f(*db);
        for (const Picture& p : pictures) {
            f.Image(p.Folder, p.File);
            WriteFile(p.Folder + QLatin1Char('/') + p.File, PictureBytes(p.Folder, p.File));
        }
    }
    RecordingWindow window;
    int32_t KB = -1, found = -1, total = -1;
    EXPECT_TRUE(AdjustDBPaths(window, *db, bundle, KB, found, total)) << window.Text.toStdString();
    EXPECT_EQ(found, int32_t(pictures.size()));
    // Every picture's row names a file of its own on that disk, holding that picture.
    const QStringList rows = Rows(*db, QStringLiteral("SELECT FileName FROM tblSourceImage ORDER BY ID"));
    ASSERT_EQ(rows.size(), qsizetype(pictures.size()));
    std::set<QString> folded;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const QString name = rows[qsizetype(i)].section(QLatin1Char('='), 1);
        EXPECT_TRUE(folded.insert(name.toCaseFolded()).second) << name.toStdString();
        EXPECT_EQ(ReadFile(bundle + QLatin1Char('/') + name),
                  PictureBytes(pictures[i].Folder, pictures[i].File))
            << name.toStdString();
    }
    EXPECT_EQ(ReadFile(bundle + QStringLiteral("/TYPA_CD.MDB")), QByteArray("the bundle database"));
    EXPECT_EQ(Entries(bundle).size(), qsizetype(pictures.size() + 1));
}

// A full FAT disk through FUSE answers a picture copy's write with EPERM: the copy fails as a full
// disk, not as a refused permission, and nothing of it is left in the bundle's folder.
TEST_F(CDBundleTest, ACopyOntoAFullFuseFatDiskFailsAsAFullDisk) {
    const testsupport::FatDisk fat(outside.path() + QStringLiteral("/fat"), qint64(4) << 20);
    if (!fat.Problem().isEmpty()) {
        testsupport::CannotRun(fat.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    const QString bundle = fat.Path() + QStringLiteral("/bundle");
    ASSERT_TRUE(QDir().mkpath(bundle));
    ASSERT_EQ(testsupport::FillDisk(fat.Path() + QStringLiteral("/users-own.bin")), EPERM);
    const QString source = outside.path() + QStringLiteral("/src");
    auto db = Open(CopyOfMaster(QStringLiteral("work.mdb")));
    Filler(*db).Image(source, QStringLiteral("p.jpg"));
    WriteFile(source + QStringLiteral("/p.jpg"), PictureBytes(source, QStringLiteral("p.jpg"), 64 * 1024));
    RecordingWindow window;
    int32_t KB = -1, found = -1, total = -1;
    EXPECT_TRUE(Ends([&] { AdjustDBPaths(window, *db, bundle, KB, found, total); }))
        << "the copy onto the full disk did not fail: " << window.Text.toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("Err.Number = 61\r\nErr.Description = Disk full\r\n")))
        << Log().toStdString();
    EXPECT_EQ(Entries(bundle), QStringList());
}

// The bundles' folder on a FAT disk mounted through FUSE, as a USB stick is: the disk renames
// only plainly (no rename that refuses to replace, no hard link), yet the bundle is made whole,
// with nothing of the run left beside it, and imports back with every picture.
TEST_F(CDBundleTest, ABundleMadeOnAFuseFatDiskIsWholeAndImportsBack) {
    MakeProgramFolder();
    const testsupport::FatDisk fat(Folder() + QStringLiteral("/CDBundle"));
    if (!fat.Problem().isEmpty()) {
        testsupport::CannotRun(fat.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    frmCD& cd = OpenBundleWindow(QStringLiteral("Trip"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cd));
    // A copy that fails ends the program, with the error in its log.
    ASSERT_FALSE(Ends([&] { Click(cd, Control<QPushButton>(cd, "cmdBundle")); })) << "the program ended";
    const QString out = Out(cd);
    EXPECT_TRUE(out.contains(QStringLiteral("Final Stats"))) << out.toStdString();
    EXPECT_FALSE(cd.Busy());

    // The bundle's folder holds its database and one copy of each picture found, nothing else.
    const QString bundle = BundleFolder();
    EXPECT_EQ(Entries(fat.Path()), QStringList{kBundleName});
    EXPECT_EQ(Entries(bundle),
              (QStringList{QStringLiteral("0001-a.jpg"), QStringLiteral("0001-p.jpg"),
                           QStringLiteral("A.jpg"), kBundleName + QStringLiteral(".mdb"),
                           QStringLiteral("p.jpg"), QStringLiteral("r.jpg"), QStringLiteral("s.jpg")}))
        << out.toStdString();
    ExpectEachCopyHoldsItsPicture(bundle);
    {
        auto b = Open(BundleDatabase(bundle));
        EXPECT_TRUE(IntegrityOk(*b));
        EXPECT_EQ(AlbumPictures(*b, GetLastAlbumID(*b)).size(), 7);
    }

    // The importer takes it back into the main database: every picture found in the bundle.
    DeleteToolWindows();
    ShellReset();
    Reset();
    frmCDIn& in = OpenImporter(BundleDatabase(bundle));
    ASSERT_EQ(Control<QComboBox>(in, "cboSourceAlbum").currentText(), QStringLiteral("Trip"));
    EXPECT_FALSE(Ends([&] { in.cmdBundle_Click(); })) << Log().toStdString();
    EXPECT_TRUE(Out(in).endsWith(QStringLiteral("Changed current Album to Import Trip\nDone")))
        << Out(in).toStdString();
    EXPECT_FALSE(DBIsOpen(in.BundleDatabase()));
    {
        auto& main = *UtilDatabases::MainDatabase();
        const int32_t imported = AlbumID(main, QStringLiteral("Import Trip"));
        ASSERT_GT(imported, 0);
        const QStringList rows = AlbumPictures(main, imported);
        ASSERT_EQ(rows.size(), qsizetype(pictures.size())) << rows.join(QLatin1Char('\n')).toStdString();
        for (size_t i = 0; i < pictures.size(); ++i) {
            if (!pictures[i].Exists) continue;
            const QString folder = rows[qsizetype(i)].section(QLatin1Char('|'), 0, 0);
            const QString file = rows[qsizetype(i)].section(QLatin1Char('|'), 1);
            // A bundle inside the program folder is stored relative to it.
            EXPECT_EQ(QFileInfo(modUtilities::PictureFullPath(folder, file)).absolutePath(), bundle)
                << rows[qsizetype(i)].toStdString();
            EXPECT_EQ(ReadFile(modUtilities::PictureFullPath(folder, file)),
                      PictureBytes(pictures[i].Folder, pictures[i].File))
                << rows[qsizetype(i)].toStdString();
        }
    }
    // Nothing holds a file on the disk as it goes.
    DeleteToolWindows();
    ShellReset();
    Reset();
}

TEST_F(CDBundleTest, NamesThatAnyCaseBlindDiskTakesForOneGetFilesOfTheirOwn) {
    // The first picture of each row lies in one folder, the second in another: the second keeps
    // its name only when no case-blind disk would take the two names for one file (letter case
    // folded in full, one character or a letter and its accent, a ligature or its letters).
    const struct {
        const char* First;
        const char* Second;
        const char* SecondCopy;
    } cases[] = {
        {"a.jpg", "a.jpg", "0001-a.jpg"},
        {"B.jpg", "b.JPG", "0001-b.JPG"},
        {"\xc3\x89t\xc3\xa9.jpg", "\xc3\xa9T\xc3\x89.JPG", "0001-\xc3\xa9T\xc3\x89.JPG"},
        {"caf\xc3\xa9.jpg", "cafe\xcc\x81.jpg", "0001-cafe\xcc\x81.jpg"},
        {"Stra\xc3\x9f"
         "e.jpg",
         "STRASSE.JPG", "0001-STRASSE.JPG"},
        {"\xef\xac\x81le.jpg", "FILE.jpg", "0001-FILE.jpg"},
        {"x.jpg", "y.jpg", "y.jpg"},
    };
    const QString one = outside.path() + QStringLiteral("/one"),
                  two = outside.path() + QStringLiteral("/two");
    const QString bundle = outside.path() + QStringLiteral("/bundle");
    QDir().mkpath(bundle);
    auto db = Open(CopyOfMaster(QStringLiteral("work.mdb")));
    {
        Filler f(*db);
        for (const QString& folder : {one, two})
            for (const auto& c : cases) {
                const QString name = QString::fromUtf8(folder == one ? c.First : c.Second);
                f.Image(folder, name);
                WriteFile(folder + QLatin1Char('/') + name, PictureBytes(folder, name));
            }
    }
    RecordingWindow window;
    int32_t KB = -1, found = -1, total = -1;
    EXPECT_TRUE(AdjustDBPaths(window, *db, bundle, KB, found, total)) << window.Text.toStdString();
    const QStringList rows = Rows(*db, QStringLiteral("SELECT FileName FROM tblSourceImage ORDER BY ID"));
    const qsizetype n = qsizetype(std::size(cases));
    ASSERT_EQ(rows.size(), 2 * n);
    for (qsizetype i = 0; i < n; ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(rows[i], QStringLiteral("FileName=") + QString::fromUtf8(c.First)) << c.First;
        EXPECT_EQ(rows[n + i], QStringLiteral("FileName=") + QString::fromUtf8(c.SecondCopy)) << c.Second;
        EXPECT_EQ(ReadFile(bundle + QLatin1Char('/') + QString::fromUtf8(c.SecondCopy)),
                  PictureBytes(two, QString::fromUtf8(c.Second)))
            << c.Second;
    }
}

TEST_F(CDBundleTest, ADiskWithoutRoomForThePicturesIsRefusedBeforeAnythingIsCopied) {
    MakeProgramFolder();
    frmCD& cd = OpenBundleWindow(QStringLiteral("Trip"));
    // Room for the validation's databases, not for the pictures.
    FixedFreeSpace tenKB(10);
    const core::ScopedInstall<FreeSpaceGauge> room(FreeSpaceSeat(), tenKB);
    cd.cmdBundle_Click();
    const QString out = Out(cd);
    EXPECT_TRUE(out.endsWith(QStringLiteral(" does not have enough free space to make the CD Bundle.")))
        << out.toStdString();
    EXPECT_EQ(Entries(Folder() + QStringLiteral("/CDBundle")), QStringList());
    EXPECT_FALSE(cd.Busy());
    EXPECT_TRUE(Control<QComboBox>(cd, "cboSourceAlbum").isEnabled());
}

// The bundles' folder lies on a disk of its own, too small for the pictures: the room shown right
// before the refusal is that disk's, named by its folder, not the program folder's disk.
TEST_F(CDBundleTest, TheRoomShownBeforeARefusalIsThatOfTheDiskTheBundleGoesOnto) {
    MakeProgramFolder(400 * 1024);
    QDir(Folder() + QStringLiteral("/Local")).removeRecursively();
    const QString cdFolder = Folder() + QStringLiteral("/CDBundle");
    // Room for the bundle's database, not for its pictures.
    const qint64 room = 3 * QFileInfo(GeneratedMaster()).size() + 256 * 1024;
    testsupport::SmallDisk disk(cdFolder, room);
    if (!disk.Problem().isEmpty()) {
        testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    frmCD& cd = OpenBundleWindow(QStringLiteral("Trip"));
    cd.cmdBundle_Click();
    const QStringList lines = Out(cd).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2) << Out(cd).toStdString();
    const QString roomLine = lines[lines.size() - 2];
    const QString head = cdFolder + QStringLiteral(": has this much space available in KB ");
    EXPECT_TRUE(roomLine.startsWith(head)) << roomLine.toStdString();
    bool number = false;
    const qint64 shownKB = roomLine.mid(head.size()).toLongLong(&number);
    EXPECT_TRUE(number) << roomLine.toStdString();
    EXPECT_GT(shownKB, 0);
    EXPECT_LE(shownKB, room / 1024);
    EXPECT_EQ(lines.last(),
              cdFolder + QStringLiteral(" does not have enough free space to make the CD Bundle."));
    EXPECT_EQ(Entries(cdFolder), QStringList());
    // Nothing holds a file on the disk when it goes.
    DeleteToolWindows();
}

// A folder the bundle needs that cannot be made (a file has its name): the run ends with error 75,
// whose description says why, and the report names the folder.
TEST_F(CDBundleTest, AFolderThatCannotBeMadeIsReportedWithWhy) {
    MakeProgramFolder();
    const QString saved = Folder() + QStringLiteral("/SavedDB");
    WriteFile(saved, "a file of the user's");
    frmCD& cd = OpenBundleWindow(QStringLiteral("Trip"));
    EXPECT_TRUE(Ends([&] { cd.cmdBundle_Click(); }));
    const QString log = Log();
    EXPECT_TRUE(
        log.contains(QStringLiteral("\r\nErr.Number = 75\r\nErr.Description = Path/File access error: a "
                                    "file of that name is already there\r\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("MkDir ") + saved)) << log.toStdString();
    EXPECT_EQ(ReadFile(saved), QByteArray("a file of the user's"));
}

TEST_F(CDBundleTest, CancelAtTheQuestionMakesNoBundleAndANewRunTakesTheNextName) {
    MakeProgramFolder();
    frmCD& cd = OpenBundleWindow(QStringLiteral("Trip"));
    messages.QueueAnswer(ui::vbCancel);
    cd.cmdBundle_Click();
    EXPECT_TRUE(Out(cd).endsWith(QStringLiteral("Abort Selected")));
    EXPECT_FALSE(QFileInfo::exists(Folder() + QStringLiteral("/CDBundle")));
    cd.cmdBundle_Click();
    cd.cmdBundle_Click();
    EXPECT_TRUE(QFileInfo::exists(
        BundleDatabase(Folder() + QStringLiteral("/CDBundle/TYPA_CD_2004_03_Mar_15_0002"))));
    // Choosing an album again clears what the last run showed.
    ChooseSourceAlbum(cd, QStringLiteral("Other"));
    EXPECT_TRUE(Control<QLineEdit>(cd, "txtDestinationMDB").text().isEmpty());
    EXPECT_TRUE(Control<QPlainTextEdit>(cd, "txtOut").isHidden());
}

// A bundle's folder is made new under the next serial past whatever has the first one: a file, a
// folder, a link to a file or to nothing. What had the name stays as it was.
TEST_F(CDBundleTest, ABundleTakesTheNextFolderNamePastAnyEntry) {
    MakeProgramFolder();
    const QString first = BundleFolder();
    const QString second = Folder() + QStringLiteral("/CDBundle/TYPA_CD_2004_03_Mar_15_0002");
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/CDBundle")));
    frmCD& cd = OpenBundleWindow(QStringLiteral("Trip"));
    for (const auto& entry : testsupport::kTakenEntries) {
        SCOPED_TRACE(entry.what);
        ASSERT_EQ(testsupport::PlantEntry(entry.kind, first), "");
        EXPECT_FALSE(Ends([&] { cd.cmdBundle_Click(); })) << Log().toStdString();
        EXPECT_TRUE(QFileInfo::exists(BundleDatabase(second))) << Out(cd).toStdString();
        EXPECT_EQ(testsupport::EntryChange(entry.kind, first), "");
        testsupport::RemoveEntry(first);
        QDir(second).removeRecursively();
        EXPECT_EQ(Entries(Folder() + QStringLiteral("/CDBundle")), QStringList());
    }
}

// What a run killed at each step leaves in its bundle folder, and what the next run does with it:
// an unfinished bundle goes, whatever step it stopped at; a whole bundle, a folder holding anything
// else, or the temporary file a live writer holds, stays as it is.
TEST_F(CDBundleTest, TheNextRunRemovesWhatAKilledRunLeftOfItsBundleAndNothingElse) {
    const QString db = kBundleName + QStringLiteral(".mdb");
    const QString working = db + QStringLiteral(".making");
    struct Case {
        const char* What;
        QStringList Files;  // in the first bundle's folder
        bool Removed;
        bool Held = false;  // the first file locked through a file description of its own
    };
    const Case cases[] = {
        {"nothing copied yet", {}, true},
        {"killed while the master was copied in",
         {QLatin1Char('.') + working + QStringLiteral(".~TYwrite-a1B2c3")},
         true},
        {"killed while it was filled", {working, QStringLiteral("photo.jpg")}, true},
        {"a whole bundle", {db, QStringLiteral("photo.jpg")}, false},
        {"someone else's hidden file", {QStringLiteral(".notes.txt.a1B2c3")}, false},
        {"another program's file of a temporary file's shape, without the mark",
         {QLatin1Char('.') + working + QStringLiteral(".a1B2c3")},
         false},
        {"the temporary file beside something else",
         {QLatin1Char('.') + working + QStringLiteral(".~TYwrite-a1B2c3"), QStringLiteral("photo.jpg")},
         false},
        {"the temporary file of a live writer",
         {QLatin1Char('.') + working + QStringLiteral(".~TYwrite-a1B2c3")},
         false,
         true},
    };
    MakeProgramFolder();
    frmCD& cd = OpenBundleWindow(QStringLiteral("Trip"));
    const QString folder = BundleFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& f : c.Files) {
            QFile file(folder + QLatin1Char('/') + f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        QFile held(folder + QLatin1Char('/') + c.Files.value(0));
        if (c.Held) {
            ASSERT_TRUE(held.open(QIODevice::ReadOnly));
            ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
        }
        cd.cmdBundle_Click();
        ASSERT_TRUE(Out(cd).contains(QStringLiteral("Final Stats"))) << Out(cd).toStdString();
        // A folder that went is taken again by the new bundle, under the same name.
        QStringList left = Entries(folder);
        if (c.Removed) {
            for (const QString& f : c.Files) EXPECT_FALSE(left.contains(f)) << f.toStdString();
            EXPECT_TRUE(QFileInfo::exists(BundleDatabase(folder)));
        } else {
            QStringList expected = c.Files;
            expected.sort();
            EXPECT_EQ(left, expected);
        }
        QDir(Folder() + QStringLiteral("/CDBundle")).removeRecursively();
    }
}

TEST_F(CDBundleTest, ACopyThatFailsHalfWayLeavesNoBundleTheImporterTakes) {
    // The program folder lies on a small file system of its own: room for the databases, not for
    // the pictures, so the copy meets a full disk after the free space test was passed.
    if (!ProgramFolderInMemory(QFileInfo(GeneratedMaster()).size() * 6 + 600 * 1024)) {
        testsupport::CannotRun("no small file system can be mounted here (needs mount rights)", __FILE__,
                               __LINE__);
        return;
    }
    MakeProgramFolder(400 * 1024);
    QDir(Folder() + QStringLiteral("/Local")).removeRecursively();
    frmCD& cd = OpenBundleWindow(QStringLiteral("Trip"));
    FixedFreeSpace plenty(int64_t(1) << 40);
    const core::ScopedInstall<FreeSpaceGauge> room(FreeSpaceSeat(), plenty);
    ASSERT_TRUE(cd.isVisible());
    EXPECT_TRUE(Ends([&] { cd.cmdBundle_Click(); }));
    EXPECT_TRUE(Log().contains(QStringLiteral("Disk full"))) << Log().toStdString();
    // The run removed what it had made; the importer finds no bundle.
    EXPECT_EQ(Entries(Folder() + QStringLiteral("/CDBundle")), QStringList());
    DatabaseRef none;
    EXPECT_EQ(TYDBOpenReopen(none, BundleDatabase(BundleFolder()), true), 0);
}

// A bundle whose database or pictures find no room, under a file-size limit and on a full disk:
// the run ends with the reason reported, and nothing of the bundle stays.
TEST_F(CDBundleTest, ABundleThatFindsNoRoomIsReportedWithTheReasonAndLeavesNothing) {
    struct Case {
        const char* what;
        testsupport::NoRoom how;
        int pictureSize, extraPages;
        qint64 room;
        QString reported;  // "number|description"
    };
    using testsupport::NoRoom;
    const Case cases[] = {
        // A file-size limit leaves room on the disk: the limit alone is named, under the number.
        {"database", NoRoom::SizeLimit, 3000, 200, 128 * 1024,
         QStringLiteral("3026|The file is larger than this system lets a file be.")},
        {"database", NoRoom::FullDisk, 3000, 200, 128 * 1024,
         QStringLiteral("3026|Not enough space on disk.")},
        // No room even for the empty database a bundle starts from: its file copy finds the disk full.
        {"database file", NoRoom::FullDisk, 3000, 0, 24 * 1024,
         QStringLiteral("3026|Not enough space on disk.")},
        {"pictures", NoRoom::SizeLimit, 400 * 1024, 0, 256 * 1024,
         QStringLiteral("61|The file is larger than this system lets a file be.")},
        {"pictures", NoRoom::FullDisk, 400 * 1024, 0, 640 * 1024, QStringLiteral("61|Disk full")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + testsupport::NoRoomName(c.how));
        // The window stays in this process, on screen as the user has it: the program's end
        // closes it, and its close removes what the run had made.
        restore.reset();
        DeleteToolWindows();
        ShellReset();
        Reset();
        ClearFolder();
        if (c.how == NoRoom::FullDisk && !ProgramFolderInMemory(qint64(64) << 20)) {
            testsupport::CannotRun("no small file system can be mounted here (needs mount rights)", __FILE__,
                                   __LINE__);
            continue;
        }
        MakeProgramFolder(c.pictureSize, c.extraPages);
        // The one picture kept in the program folder would not fit on the small disk itself.
        QDir(Folder() + QStringLiteral("/Local")).removeRecursively();
        frmCD& cd = OpenBundleWindow(QStringLiteral("Trip"));
        FixedFreeSpace plenty(int64_t(1) << 40);
        const core::ScopedInstall<FreeSpaceGauge> room(FreeSpaceSeat(), plenty);
        bool ended = false;
        if (c.how == NoRoom::FullDisk) {
            // The disk shrinks to what it holds now and the room.
            testsupport::SmallDisk& disk = restore->Disk;
            const qint64 used = disk.Used();
            ASSERT_GE(used, 0);
            ASSERT_TRUE(disk.Resize(used + c.room));
            ended = Ends([&] { cd.cmdBundle_Click(); });
        } else {
            // No file of this process may grow past the room while the bundle is made.
            testsupport::LimitedFileSize limit(rlim_t(c.room));
            ASSERT_TRUE(limit.Held());
            ended = Ends([&] { cd.cmdBundle_Click(); });
        }
        EXPECT_TRUE(ended) << "the bundle was called made";
        const QString log = Log();
        const qsizetype at = log.lastIndexOf(QStringLiteral("Err.Number = "));
        const QStringList lines = log.mid(at).split(QStringLiteral("\r\n"));
        const QString reported = at < 0 || lines.size() < 2 ? QStringLiteral("no report")
                                                            : lines[0].mid(13) + QLatin1Char('|') +
                                                                  lines[1].section(QStringLiteral(" = "), 1);
        // The copy engine names the two files after the reason.
        EXPECT_TRUE(reported == c.reported || reported.startsWith(c.reported + QLatin1Char(' ')))
            << reported.toStdString();
        EXPECT_EQ(Entries(Folder() + QStringLiteral("/CDBundle")), QStringList());
    }
    restore.reset();
}

// A bundle on a read-only disk that carries its own unfinished change (a hot rollback journal left
// by a writer that was killed) cannot be read without finishing that change: both tools that take
// a bundle as their source refuse it with the reason and what helps, and the file and its journal
// stay byte for byte as they were.
TEST_F(CDBundleTest, ABundleOnAReadOnlyDiskWithItsOwnUnfinishedChangeIsRefusedWithTheReasonAndKept) {
    MakeProgramFolder();
    const QString place = outside.path() + QStringLiteral("/cd/") + kBundleName;
    ASSERT_TRUE(QDir().mkpath(place));
    const QString bundle = BundleDatabase(place);
    ASSERT_TRUE(QFile::copy(GeneratedMaster(), bundle));
    testsupport::KilledWritersJournal(bundle, dao::DatabaseKey());
    const QByteArray file = ReadFile(bundle), journal = ReadFile(bundle + QStringLiteral("-journal"));
    ASSERT_FALSE(journal.isEmpty());
    const QString CRLF = QStringLiteral("\r\n");
    const QString name = kBundleName + QStringLiteral(".mdb-journal");
    const QString refusal =
        bundle + CRLF + CRLF +
        QStringLiteral(
            "This database holds a change that was never finished: a program that was changing it "
            "stopped part-way, and ") +
        name +
        QStringLiteral(
            " beside it holds what is needed to finish or undo that change. That cannot be done here, "
            "where the file cannot be written, and until it is done the database cannot be copied.") +
        CRLF +
        QStringLiteral(
            "Open it once where it can be written, in the Ravar Ovido or after copying it together "
            "with ") +
        name +
        QStringLiteral(
            " to a disk that can be written: that opening finishes or undoes the change, and the "
            "database can then be copied. Nothing in it has been changed.");

    // Root writes through any file mode: a read-only bind mount, in a mount namespace of this
    // process, makes the place read-only until the test ends.
    testsupport::ReadOnlyBind readOnly(place);
    if (!readOnly.Problem().isEmpty()) {
        // Bound but not read-only: mount rights were there, the remount failed.
        ASSERT_FALSE(readOnly.Bound()) << readOnly.Problem().toStdString();
        testsupport::CannotRun("no read-only bind mount can be made here (needs mount rights): " +
                                   readOnly.Problem().toStdString(),
                               __FILE__, __LINE__);
        return;
    }
    const auto refused = [&] {
        EXPECT_EQ(Texts().join(QStringLiteral("\n---\n")).toStdString(), refusal.toStdString());
        if (!messages.Shown().empty()) {
            EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Failed to open the database file"));
        }
        EXPECT_EQ(ReadFile(bundle), file);
        EXPECT_EQ(ReadFile(bundle + QStringLiteral("-journal")), journal);
    };
    {
        // The data layer's own words for it, as the error log would keep them.
        DatabaseRef none;
        const OpenResult r = OpenTYDatabase(none, bundle, true);
        EXPECT_EQ(r.ErrNumber, 3027);
        EXPECT_TRUE(r.ErrDescription.contains(QStringLiteral("holds a change that was never finished")))
            << r.ErrDescription.toStdString();
        EXPECT_TRUE(messages.Shown().empty());
    }
    {
        SCOPED_TRACE("the CD importer");
        frmCDIn& in = OpenImporter(bundle);
        refused();
        EXPECT_FALSE(DBIsOpen(in.BundleDatabase()));
        EXPECT_TRUE(Control<QLineEdit>(in, "txtSourceMDB").text().isEmpty());
        Click(in, Control<QPushButton>(in, "pbuExit"));
    }
    {
        SCOPED_TRACE("Copy Albums");
        RegisterCopyTools();
        messages.Clear();
        Click(*ButtonBar(), Control<QPushButton>(ButtonBar(), "pbuImportExport"));
        auto* w = TopLevel<frmImportExport>("frmImportExport");
        ASSERT_NE(w, nullptr);
        Click(*w, Control<QPushButton>(w, "pbuFindSourceMDB"));
        refused();
        EXPECT_TRUE(Control<QLineEdit>(w, "txtSourceMDB").text().isEmpty());
        EXPECT_EQ(Control<QComboBox>(w, "cboSourceAlbum").count(), 0);
    }
    DeleteToolWindows();
    ShellReset();
    Reset();
    readOnly.Release();

    // And where it can be written, the same file opens: its change undone, as it was before.
    EXPECT_EQ(ReadFile(bundle), file);
    DatabaseRef opened;
    messages.Clear();
    EXPECT_EQ(TYDBOpenReopen(opened, bundle, true), -1) << Texts().join(QLatin1Char('\n')).toStdString();
    opened.reset();
    EXPECT_FALSE(QFileInfo::exists(bundle + QStringLiteral("-journal")));
}

// The kill runs keep their program folder in memory where they may: the runs then take the
// time of the work, not of the disk's flushes.
class CDBundleKillTest : public CDBundleTest {
protected:
    void SetUp() override {
        CDBundleTest::SetUp();
        ProgramFolderInMemory(qint64(256) << 20);
    }
};

TEST_F(CDBundleKillTest, BundleKilledAtRandomMomentsLeavesNoBundleOrAWholeOne) {
    MakeProgramFolder(3000, 2);
    std::map<int32_t, QStringList> expected;
    {
        auto main = Open(UtilDatabases::MainDatabasePath());
        for (const QString& row : Rows(*main, QStringLiteral("SELECT ID FROM tblAlbum")))
            expected[row.section(QLatin1Char('='), 1).toInt()] =
                AlbumContent(*main, row.section(QLatin1Char('='), 1).toInt());
    }
    const auto bundle = [&](auto started) -> int {
        frmCD& cd = OpenBundleWindow(QStringLiteral("Trip"), false);
        started();
        cd.cmdBundle_Click();
        return Out(cd).contains(QStringLiteral("Final Stats")) ? 0 : 3;
    };
    const ChildRun whole = RunChild(bundle, -1, "a whole bundle run");
    ASSERT_EQ(whole.ExitCode, 0);
    KillMoments moments(whole.Micros, 90, 1215);
    int killed = 0;
    const int runs = Runs(5);
    std::set<QString> checked;
    for (int i = 0; killed < runs && i < KillMoments::MostRuns(runs); ++i) {
        killed += moments.Killed(RunChild(bundle, moments.Next(), "a bundle run killed part-way")) ? 1 : 0;
        auto main = Open(UtilDatabases::MainDatabasePath());
        ASSERT_TRUE(IntegrityOk(*main)) << "run " << i;
        for (const auto& [id, content] : expected) ASSERT_EQ(AlbumContent(*main, id), content) << "run " << i;
        // Every bundle under its name is whole: all six pictures beside it, its album complete.
        const QDir cd(Folder() + QStringLiteral("/CDBundle"));
        for (const QString& name : cd.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString folder = cd.filePath(name);
            if (!QFileInfo::exists(BundleDatabase(folder)) || !checked.insert(name).second) continue;
            auto b = Open(BundleDatabase(folder));
            ASSERT_TRUE(IntegrityOk(*b)) << "run " << i;
            int32_t found = 0, total = 0;
            CheckCDPaths(*b, folder, found, total);
            ASSERT_EQ(found, 6) << "run " << i << ' ' << name.toStdString();
            ASSERT_EQ(WithoutImages(AlbumContent(*b, GetLastAlbumID(*b))),
                      WithoutImages(expected[AlbumID(*main, QStringLiteral("Trip"))]))
                << "run " << i;
        }
    }
    EXPECT_GE(killed, runs);
    // The next run clears what killed runs left unfinished, and its bundle imports.
    const QDir cd(Folder() + QStringLiteral("/CDBundle"));
    ASSERT_EQ(RunChild(bundle, -1, "the bundle run after the killed ones").ExitCode, 0);
    QStringList whole2;
    for (const QString& name : cd.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        EXPECT_TRUE(QFileInfo::exists(BundleDatabase(cd.filePath(name)))) << name.toStdString();
        whole2 << name;
    }
    ASSERT_FALSE(whole2.isEmpty());
    frmCDIn& in = OpenImporter(BundleDatabase(cd.filePath(whole2.last())));
    in.cmdBundle_Click();
    EXPECT_TRUE(Out(in).endsWith(QStringLiteral("Done"))) << Out(in).toStdString();
}

TEST_F(CDBundleKillTest, ImportKilledAtRandomMomentsLeavesEveryAlbumWhole) {
    MakeProgramFolder(3000, 2);
    // One whole bundle to import, made by a child of its own.
    const ChildRun made = RunChild(
        [&](auto started) -> int {
            frmCD& cd = OpenBundleWindow(QStringLiteral("Trip"), false);
            started();
            cd.cmdBundle_Click();
            return Out(cd).contains(QStringLiteral("Final Stats")) ? 0 : 3;
        },
        -1, "the bundle run that makes the bundle to import");
    ASSERT_EQ(made.ExitCode, 0);
    const auto import = [&](auto started) -> int {
        frmCDIn& in = OpenImporter(BundleDatabase(BundleFolder()), false);
        started();
        in.cmdBundle_Click();
        return Out(in).endsWith(QStringLiteral("Done")) ? 0 : 3;
    };
    const ChildRun whole = RunChild(import, -1, "a whole import");
    ASSERT_EQ(whole.ExitCode, 0);
    QStringList expected;
    {
        auto main = Open(UtilDatabases::MainDatabasePath());
        expected = AlbumContent(*main, AlbumID(*main, QStringLiteral("Import Trip")));
    }
    KillMoments moments(whole.Micros, 90, 1216);
    int killed = 0;
    const int runs = Runs(5);
    for (int i = 0; killed < runs && i < KillMoments::MostRuns(runs); ++i) {
        killed += moments.Killed(RunChild(import, moments.Next(), "an import killed part-way")) ? 1 : 0;
        auto main = Open(UtilDatabases::MainDatabasePath());
        ASSERT_TRUE(IntegrityOk(*main)) << "run " << i;
        const QStringList imports =
            Rows(*main, QStringLiteral("SELECT ID FROM tblAlbum WHERE Name LIKE '%Import Trip' ORDER BY ID"));
        for (const QString& row : imports)
            ASSERT_EQ(AlbumContent(*main, row.section(QLatin1Char('='), 1).toInt()), expected) << "run " << i;
        // No rows of a broken-off import: every page belongs to a whole album.
        ASSERT_EQ(Count(*main, QStringLiteral("tblPage")), 1 + 5 * (1 + imports.size())) << "run " << i;
    }
    EXPECT_GE(killed, runs);
}

// Pictures of the two windows after a run, for people to look at: each window is drawn after its
// run, and the pictures are written when TY_SCREENSHOT_DIR names a folder
// (docs/screenshots/utilities-cd-bundle.png and utilities-cd-importer.png were made so).
TEST_F(CDBundleTest, ScreenshotsOfBothWindows) {
    const QString shots = qEnvironmentVariable("TY_SCREENSHOT_DIR");
    const auto shoot = [&](QWidget& window, const QString& name) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << name.toStdString();
        const QImage shot = window.grab().toImage();
        ASSERT_FALSE(shot.isNull()) << name.toStdString();
        if (!shots.isEmpty()) {
            EXPECT_TRUE(shot.save(shots + QLatin1Char('/') + name)) << name.toStdString();
        }
    };
    MakeProgramFolder();
    frmCD& cd = OpenBundleWindow(QStringLiteral("Trip"));
    cd.cmdBundle_Click();
    shoot(cd, QStringLiteral("utilities-cd-bundle.png"));
    DeleteToolWindows();
    ShellReset();
    Reset();
    frmCDIn& in = OpenImporter(BundleDatabase(BundleFolder()));
    in.cmdBundle_Click();
    shoot(in, QStringLiteral("utilities-cd-importer.png"));
}
