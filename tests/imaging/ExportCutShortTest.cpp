// A picture file that cannot be written whole: each of the page export's nine types written where
// the file does not fit (a file-size limit) keeps no file under its name, leaves an earlier file
// of that name as it was and no temporary file, says why, and is not taken for saved; with room,
// the same export gives a file that reads back.

#include <QDir>
#include <optional>

#include "ImagingFixture.h"
#include "NoRoom.h"
#include "platform/isource/ISource.h"
#include "src/imaging/Globals.h"

namespace {

using ExportCutShortTest = ImagingTest;

// The file names in the folder, hidden ones (a temporary file's) included.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST_F(ExportCutShortTest, EachTypeCutShortKeepsNoFileAndSaysWhyAndWithRoomReadsBack) {
    const struct {
        const char* ext;
        int32_t type;
        bool exact;  // the pixels read back are the ones written
    } cases[] = {
        {"jpg", ixtJPG, false}, {"bmp", ixtBMP, true}, {"png", ixtPNG, true},
        {"psd", ixtPSD, true},  {"tif", ixtTIF, true}, {"pcx", ixtPCX, true},
        {"tga", ixtTGA, true},  {"wmf", ixtWMF, true}, {"emf", ixtEMF, true},
    };
    // Every type of this picture takes a few kilobytes; the limit lets the first one through.
    constexpr rlim_t kLimit = 1024;
    const QByteArray earlier("an earlier file of this name, which a failed export must keep");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const QString folder = Path(QLatin1String(c.ext));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString older = folder + QStringLiteral("/older.") + QLatin1String(c.ext);
        const QString fresh = folder + QStringLiteral("/fresh.") + QLatin1String(c.ext);
        WriteAll(older, earlier);

        ImgX page;
        MakeRich(page, 64, 48);
        std::optional<ProgramError> olderError, freshError;
        QString olderReason, freshReason;
        bool held = false;
        {
            testsupport::LimitedFileSize limit(kLimit);
            held = limit.Held();
            for (auto [path, error, reason] : {std::tuple{&older, &olderError, &olderReason},
                                               std::tuple{&fresh, &freshError, &freshReason}}) {
                try {
                    page.Export().ToFile(*path, c.type);
                } catch (const ProgramError& e) {
                    *error = e;
                }
                *reason = page.Export().WriteFailureReason();
            }
        }
        ASSERT_TRUE(held) << "the file-size limit could not be set";
        for (const auto& [error, reason] :
             {std::pair{&olderError, &olderReason}, std::pair{&freshError, &freshReason}}) {
            ASSERT_TRUE(error->has_value()) << "a cut file was taken for saved";
            EXPECT_EQ((*error)->Number, ImgXGlobals::kISErrorBase + isource::kErrFileWrite);
            EXPECT_EQ((*error)->Description, ImgXGlobals::ISErrorText((*error)->Number));
            EXPECT_EQ((*error)->Source, QStringLiteral("ImgX.Export.ToFile"));
            EXPECT_EQ(*reason, QStringLiteral("the file is larger than this system lets a file be"));
        }
        EXPECT_EQ(page.Attrib(ixaLastFilePath).toString(), QString());
        EXPECT_EQ(ReadAll(older), earlier);
        EXPECT_EQ(FilesIn(folder), QStringList{QFileInfo(older).fileName()});

        // With room, the same export is written whole, replaces the earlier file and reads back.
        ImgX expected;
        MakeRich(expected, 64, 48);
        for (const QString& path : {older, fresh}) {
            page.Export().ToFile(path, c.type);
            EXPECT_EQ(page.Export().WriteFailureReason(), QString());
            EXPECT_EQ(page.Attrib(ixaLastFilePath).toString(), path);
            ImgX back;
            // A metafile is played at the size it is asked for: the size it was written at.
            back.LetAttrib(ixaWMFDefWidth, 64);
            back.LetAttrib(ixaWMFDefHeight, 48);
            back.Import().FromFile(path);
            EXPECT_EQ(back.Width(), 64);
            EXPECT_EQ(back.Height(), 48);
            if (c.exact) {
                EXPECT_EQ(Pixels(back).Data, Pixels(expected).Data);
            }
        }
        EXPECT_EQ(FilesIn(folder), (QStringList{QFileInfo(fresh).fileName(), QFileInfo(older).fileName()}));
    }
}

// A write too large to be gathered in memory fails at the write itself, a small one only when the
// file is closed: both keep the system's reason and leave nothing behind.
TEST_F(ExportCutShortTest, TheReasonIsKeptWhetherTheWriteOrTheCloseFails) {
    const struct {
        const char* what;
        int width, height;
    } cases[] = {{"fails at the close", 64, 48}, {"fails at the write", 400, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImgX page;
        MakeRich(page, c.width, c.height);
        const QString target = Path(QStringLiteral("page.bmp"));
        std::optional<ProgramError> error;
        {
            testsupport::LimitedFileSize limit(4096);
            try {
                page.Export().ToFile(target, ixtBMP);
            } catch (const ProgramError& e) {
                error = e;
            }
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->Number, ImgXGlobals::kISErrorBase + isource::kErrFileWrite);
        EXPECT_EQ(page.Export().WriteFailureReason(),
                  QStringLiteral("the file is larger than this system lets a file be"));
        EXPECT_EQ(FilesIn(dir.path()), QStringList());
    }
    // A failure that is not the disk's gives no reason of the disk's, even after one that was.
    ImgX page;
    MakeRich(page);
    EXPECT_THROW(page.Export().ToFile(Path(QStringLiteral("no/such/folder/p.png")), ixtPNG), ProgramError);
    EXPECT_EQ(page.Export().WriteFailureReason(), QStringLiteral("the folder is gone"));
    page.LetAttrib(ixaProgressEvents, true);
    page.Progress = [](int32_t&, bool& cancel) { cancel = true; };
    EXPECT_THROW(page.Export().ToFile(Path(QStringLiteral("p.png")), ixtPNG), ProgramError);
    EXPECT_EQ(page.Export().WriteFailureReason(), QString());
    EXPECT_EQ(FilesIn(dir.path()), QStringList());
}

}  // namespace
