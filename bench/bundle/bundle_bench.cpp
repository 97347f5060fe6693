// Making a CD bundle next to the plainest way of copying the same files to the disk, in one run:
// the Create CD Bundle tool run on an album of 500 pictures (validation, album copy, picture
// copies, each one synced and its size proved, final database), next to cp of the same 500 files
// into a new folder followed by sync of the copies and the folder, so that both sides end with
// the pictures on the disk. Each side runs several times in turn; the medians are compared. Every
// measurement is one row of the table below; the run ends with "worst ratio R".
//   bundle_bench PICTURE-FOLDER [runs]

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "platform/dao/Dao.h"
#include "platform/dao/Statement.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProgramFolder.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/frmButtonBar.h"
#include "src/utilities/frmCD.h"
#include "src/utilities/modTYUtilities.h"
#include "src/utilities/modTYUtilitiesShell.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
double Seconds(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

[[noreturn]] void Fail(const QString& why) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::exit(1);
}

QString Master() { return QStringLiteral(TY_BUILD_DIR "/TYPhotoAlbum/MasterDB/TYPhotoAlbumMaster.mdb"); }

void CopyMaster(const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(Master(), to)) Fail(QStringLiteral("cannot copy the master database ") + Master());
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

// A program folder whose main database holds one album of 50 pages with ten pictures each.
void MakeProgramFolder(const QString& folder, const QStringList& pictures, const QString& pictureFolder) {
    QDir().mkpath(folder + QStringLiteral("/MasterDB"));
    CopyMaster(folder + QStringLiteral("/MasterDB/TYPhotoAlbumMaster.mdb"));
    CopyMaster(folder + QStringLiteral("/TYPhotoAlbum.mdb"));
    auto db =
        dao::Database::Open(folder + QStringLiteral("/TYPhotoAlbum.mdb"), true, false, dao::DatabaseKey());
    db->BeginTrans();
    {
        dao::Statement(*db,
                       "INSERT INTO tblAlbum (Name, DefPageNumber, IsDeleted) VALUES ('Bench album', 1, 0)")
            .Run();
        const int64_t album = db->LastInsertID();
        dao::Statement page(*db, "INSERT INTO tblPage (AlbumID, Ordinal) VALUES (?1, ?2)");
        dao::Statement element(*db, "INSERT INTO tblPageElement (PageID, ZOrder, ElType) VALUES (?1, ?2, 1)");
        dao::Statement image(*db, "INSERT INTO tblSourceImage (Name, FileName, Path) VALUES (?1, ?1, ?2)");
        dao::Statement clip(*db, "INSERT INTO tblImageClip (PageElementID, SourceImageID) VALUES (?1, ?2)");
        int64_t pageID = 0;
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            if (i % 10 == 0) {
                page.Bind(1, album).Bind(2, int64_t(i / 10 + 1)).Run();
                page.Reset();
                pageID = db->LastInsertID();
            }
            element.Bind(1, pageID).Bind(2, int64_t(i % 10 + 1)).Run();
            element.Reset();
            const int64_t el = db->LastInsertID();
            image.Bind(1, pictures[i]).Bind(2, pictureFolder).Run();
            image.Reset();
            clip.Bind(1, el).Bind(2, db->LastInsertID()).Run();
            clip.Reset();
        }
    }
    db->CommitTrans();
    db->Close();
}

struct Measurement {
    const char* Name;
    const char* Reference;
    std::function<void()> Ours;
    std::function<void()> Theirs;
    std::function<void()> CleanUp;  // after each timed run, untimed
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 2) Fail(QStringLiteral("usage: bundle_bench PICTURE-FOLDER [runs]"));
    const QString pictureFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const QStringList pictures =
        QDir(pictureFolder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    if (pictures.size() != 500) Fail(QStringLiteral("expected 500 pictures in ") + pictureFolder);

    // The work folders lie beside the pictures, on the same disk.
    QTemporaryDir work(pictureFolder + QStringLiteral("/../bundle-work-XXXXXX"));
    if (!work.isValid()) Fail(QStringLiteral("cannot make a work folder"));
    const QString program = work.path() + QStringLiteral("/program");
    qputenv("TYPHOTOALBUM_FOLDER", program.toUtf8());
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    ui::ScriptedMessages messages;
    MakeProgramFolder(program, pictures, pictureFolder);

    RegisterCDTools();
    modTYUtilities::U_Main();
    modTYUtilities::ButtonBar()->cmdCD_Click();
    frmCD* bundle = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmCD")) bundle = dynamic_cast<frmCD*>(w);
    if (!bundle) Fail(QStringLiteral("no Create CD Bundle window"));
    // The window's controls, found by name as a user's clicks would find them.
    auto* albums = bundle->findChild<QComboBox*>(QStringLiteral("cboSourceAlbum"));
    auto* out = bundle->findChild<QPlainTextEdit*>(QStringLiteral("txtOut"));
    if (!albums || !out)
        Fail(QStringLiteral("the Create CD Bundle window lacks its album list or output box"));
    albums->setCurrentIndex(albums->findText(QStringLiteral("Bench album")));

    const QString cdFolder = program + QStringLiteral("/CDBundle");
    const QString cpFolder = work.path() + QStringLiteral("/cp");
    QStringList sources;
    for (const QString& p : pictures) sources << pictureFolder + QLatin1Char('/') + p;

    std::vector<Measurement> measurements{
        {"bundle of 500 pictures (1 GB)", "cp+sync",
         [&] {
             bundle->cmdBundle_Click();
             if (!out->toPlainText().contains(QStringLiteral("Files=500       Good Files=500       "
                                                             "Approximate Disk Space Used")))
                 Fail(QStringLiteral("the bundle was not made:\n") + out->toPlainText());
         },
         [&] {
             QDir().mkpath(cpFolder);
             if (QProcess::execute(QStringLiteral("cp"), sources + QStringList{cpFolder}) != 0)
                 Fail(QStringLiteral("cp failed"));
             // The copies' data and the folder's entries reach the disk (fsync of each), and
             // nothing else of the disk's: other writers' data are not waited for.
             QStringList copies;
             for (const QString& p : pictures) copies << cpFolder + QLatin1Char('/') + p;
             if (QProcess::execute(QStringLiteral("sync"), copies + QStringList{cpFolder}) != 0)
                 Fail(QStringLiteral("sync failed"));
         },
         [&] {
             QDir(cdFolder).removeRecursively();
             QDir(cpFolder).removeRecursively();
         }},
    };

    double worst = 0;
    for (const Measurement& m : measurements) {
        std::vector<double> ours, theirs;
        // One untimed round of each warms the page cache.
        m.Ours();
        m.Theirs();
        m.CleanUp();
        for (int r = 0; r < runs; ++r) {
            ours.push_back(Seconds(m.Ours));
            m.CleanUp();
            theirs.push_back(Seconds(m.Theirs));
            m.CleanUp();
        }
        const double ratio = Median(ours) / Median(theirs);
        std::printf("%-34s %8.3f s   %-4s %8.3f s   ratio %.2f\n", m.Name, Median(ours), m.Reference,
                    Median(theirs), ratio);
        worst = std::max(worst, ratio);
    }
    std::printf("worst ratio %.2f\n", worst);
    modTYUtilities::CloseTableCursors();
    return 0;
}
