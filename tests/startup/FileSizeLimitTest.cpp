// Both real programs started as a user's shell starts them under a file-size limit (`ulimit -f`)
// too small for the album database they make from the master at their first start: the signal of
// a write past the limit is at its default in the child, as the test leaves it nothing of its own.
// The copy fails as on a full disk, the error report tells the user why, and the program ends
// normally when asked to, never by the signal, leaving no part of the database behind. A start
// on an empty font cache also meets the limit before: fontconfig's cache files (tens of KiB for
// the tests' two font folders) are written as the fonts are first read, on the album program's
// font thread even before its application object exists.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QString BuiltFolder() {
    return QString::fromLocal8Bit(qgetenv("TY_TEST_BINARY_DIR")) + QStringLiteral("/TYPhotoAlbum");
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tests' font configuration with a cache folder of its own, empty, in `folder`.
QString FontConfigWithEmptyCache(const QString& folder) {
    QString conf = QString::fromUtf8(FileBytes(qEnvironmentVariable("FONTCONFIG_FILE")));
    const QRegularExpression cacheDir(QStringLiteral("<cachedir>[^<]*</cachedir>"));
    if (!conf.contains(cacheDir)) return QString();
    conf.replace(cacheDir, QStringLiteral("<cachedir>") + folder + QStringLiteral("/fontcache</cachedir>"));
    const QString path = folder + QStringLiteral("/fonts.conf");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(conf.toUtf8()) < 0) return QString();
    return path;
}

constexpr rlim_t kLimit = 16 * 1024;  // the master database is three times as large

struct ProgramCase {
    const char* Name;
    const char* Source;  // where the report says the copy failed
};

const ProgramCase kPrograms[] = {
    {"TYPhotoAlbum", "Err.Source = DAO.Database\r\n"},
    {"TYUtilities", "Err.Source = FileCopy "},
};

TEST(FileSizeLimit, TheFirstStartOfEachProgramReportsTheDatabaseCopyAndIsNotEndedByTheSignal) {
    for (const ProgramCase& c : kPrograms) {
        for (const bool emptyFontCache : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (emptyFontCache ? ", empty font cache" : ""));
            QTemporaryDir dir, fonts;
            ASSERT_TRUE(dir.isValid() && fonts.isValid());
            const QString folder = dir.path();
            ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/MasterDB")));
            const QString master = BuiltFolder() + QStringLiteral("/MasterDB/TYPhotoAlbumMaster.mdb");
            ASSERT_GT(QFile(master).size(), qint64(2 * kLimit));
            ASSERT_TRUE(QFile::copy(master, folder + QStringLiteral("/MasterDB/TYPhotoAlbumMaster.mdb")));
            ASSERT_TRUE(QFile::link(BuiltFolder() + QStringLiteral("/ProgramGraphics"),
                                    folder + QStringLiteral("/ProgramGraphics")));

            QProcess program;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TYPHOTOALBUM_FOLDER"), folder);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            if (emptyFontCache) {
                const QString conf = FontConfigWithEmptyCache(fonts.path());
                ASSERT_FALSE(conf.isEmpty()) << "no font configuration with a cache folder to replace";
                env.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
            }
            program.setProcessEnvironment(env);
            program.setProcessChannelMode(QProcess::MergedChannels);
            // In the child, before the program starts: the limit, and the signal's default action
            // whatever the test program's is.
            program.setChildProcessModifier([] {
                ::signal(SIGXFSZ, SIG_DFL);
                rlimit limit{};
                limit.rlim_cur = limit.rlim_max = kLimit;
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(90);
            });
            program.start(BuiltFolder() + QLatin1Char('/') + QLatin1String(c.Name), {});
            ASSERT_TRUE(program.waitForStarted(10000)) << "the program did not start";

            // The report reaches the log while the program shows it.
            const QString logPath = folder + QStringLiteral("/TYError.Log");
            const QDeadlineTimer deadline(60000);
            while (!FileBytes(logPath).contains("Err.Number = 3026") && !deadline.hasExpired())
                if (program.waitForFinished(100)) break;
            const bool running = program.state() == QProcess::Running;
            if (running) {
                // The user's answer: the end signal ends the program as the report's button does.
                ::kill(pid_t(program.processId()), SIGTERM);
                if (!program.waitForFinished(30000)) {
                    program.kill();
                    program.waitForFinished(5000);
                    ADD_FAILURE() << "the program did not end within 30 s of SIGTERM";
                }
            }
            const QString output = QString::fromUtf8(program.readAll());
            EXPECT_TRUE(running) << "the program ended before its report reached the log\n"
                                 << output.toStdString();
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit)
                << "ended by signal " << program.exitCode() << "\n"
                << output.toStdString();
            // Ended by its error report, the program tells whoever started it so.
            EXPECT_EQ(program.exitCode(), 1) << output.toStdString();

            const QByteArray log = FileBytes(logPath);
            EXPECT_TRUE(log.contains(
                "\r\nErr.Number = 3026\r\nErr.Description = The file is larger than this system lets "
                "a file be.\r\n"))
                << log.toStdString();
            EXPECT_TRUE(log.contains(c.Source)) << log.toStdString();
            // Nothing of the database is left: not the file, not a part or temporary copy of it.
            const QStringList left =
                QDir(folder).entryList({QStringLiteral("*TYPhotoAlbum.mdb*")}, QDir::Files | QDir::Hidden);
            EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
        }
    }
}

}  // namespace
