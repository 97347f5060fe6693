// page_render: draws one page of an album database on one target, for looking at a renderer's
// output and for making the reference pictures of the tests. A development tool built with the
// tests; it is not installed.
//
//   page_render DBFILE ALBUM_ID PAGE_ORDINAL canvas|preview|file|printer OUTPUT [options]
//       canvas   the main window's canvas (background fill, then the elements): a PNG
//       preview  the print preview canvas: a PNG
//       file     the page saved as a picture: PNG, or JPEG when OUTPUT ends in .jpg/.jpeg
//       printer  one print job on the PDF printer: the PDF it wrote is copied to OUTPUT
//     --width N      picture width of "file" (default 400; a page larger than the program's
//                    largest picture is refused)
//     --scale F      canvas or preview pixels per printer twip (defaults 0.03 and 0.025)
//     --virtual / --normal   printing method (default: the database's setting)
//     --today YYYY-MM-DD     the date of the annotation block (default the fixture's date)
//   page_render --make-fixture OUTDIR [--master MASTERDB] [--pages N]
//       writes OUTDIR/PageRenderFixture.mdb and its pictures; prints the album ID (an album of N
//       pages, 3 by default)
//
// The database file (with its log, when a program holds it open) is copied into a temporary
// folder and only the copy is opened. OUTPUT may not be the database file itself.

#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "pagerender/PageRenderSupport.h"
#include "platform/common/ProgramError.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "src/document/clsPage.h"
#include "support/ShortFolder.h"

namespace {

constexpr const char* kUsage =
    "usage: page_render DBFILE ALBUM_ID PAGE_ORDINAL canvas|preview|file|printer OUTPUT\n"
    "                   [--width N] [--scale F] [--virtual|--normal] [--today YYYY-MM-DD]\n"
    "       page_render --make-fixture OUTDIR [--master MASTERDB] [--pages N]\n";

int Usage(const QString& problem) {
    std::fprintf(stderr, "page_render: %s\n%s", qPrintable(problem), kUsage);
    return 2;
}

// Set when the program shows an error message box.
bool errorShown = false;

// True when both names lead to one file (the same file through a link, or a hard link to it).
bool SameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool ToInt(const QString& text, int32_t& out) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok) out = v;
    return ok;
}

int MakeFixture(const QStringList& args) {
    QString out, master = pagerender::DefaultMasterPath();
    int32_t pages = 3;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--master") && i + 1 < args.size())
            master = args[++i];
        else if (args[i] == QLatin1String("--pages") && i + 1 < args.size()) {
            if (!ToInt(args[++i], pages) || pages < 3)
                return Usage(QStringLiteral("--pages needs a whole number of 3 or more"));
        } else if (out.isEmpty() && !args[i].startsWith(QLatin1String("--")))
            out = args[i];
        else
            return Usage(QStringLiteral("unexpected argument ") + args[i]);
    }
    if (out.isEmpty()) return Usage(QStringLiteral("--make-fixture needs an output folder"));
    const pagerender::FixtureDatabase f = pagerender::MakeFixtureDatabase(master, out, pages);
    std::printf("%s\nalbum %d\n", qPrintable(f.DatabasePath), f.AlbumID);
    return 0;
}

int Render(const QStringList& args) {
    QStringList positional;
    pagerender::SessionOptions options;
    int32_t width = 400;
    std::optional<double> scale;
    std::optional<bool> virtualPrint;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--width")) {
            // The page's own size limit is the program's: a page too large is refused when drawn.
            if (!hasValue || !ToInt(args[++i], width) || width < 1)
                return Usage(QStringLiteral("--width needs a whole number above 0"));
        } else if (a == QLatin1String("--scale")) {
            bool ok = false;
            const double v = hasValue ? args[++i].toDouble(&ok) : 0;
            if (!ok || !(v > 0 && v <= 1))
                return Usage(QStringLiteral("--scale needs a number above 0, at most 1"));
            scale = v;
        } else if (a == QLatin1String("--virtual") || a == QLatin1String("--normal")) {
            virtualPrint = a == QLatin1String("--virtual");
        } else if (a == QLatin1String("--today")) {
            const QDate d = hasValue ? QDate::fromString(args[++i], Qt::ISODate) : QDate();
            if (!d.isValid()) return Usage(QStringLiteral("--today needs a date YYYY-MM-DD"));
            options.Today = d;
        } else if (a.startsWith(QLatin1String("--"))) {
            return Usage(QStringLiteral("unknown option ") + a);
        } else {
            positional << a;
        }
    }
    if (positional.size() != 5)
        return Usage(QStringLiteral("expected 5 arguments, got %1").arg(positional.size()));
    const QString dbFile = positional[0];
    int32_t albumID = 0, ordinal = 0;
    if (!ToInt(positional[1], albumID))
        return Usage(QStringLiteral("ALBUM_ID is not a number: ") + positional[1]);
    if (!ToInt(positional[2], ordinal))
        return Usage(QStringLiteral("PAGE_ORDINAL is not a number: ") + positional[2]);
    const QString target = positional[3];
    const QString output = positional[4];
    const QStringList targets{QStringLiteral("canvas"), QStringLiteral("preview"), QStringLiteral("file"),
                              QStringLiteral("printer")};
    if (!targets.contains(target)) return Usage(QStringLiteral("unknown target ") + target);
    if (!QFileInfo(dbFile).isFile()) {
        std::fprintf(stderr, "page_render: database file not found: %s\n", qPrintable(dbFile));
        return 1;
    }
    if (SameFile(output, dbFile) || SameFile(output, dbFile + QStringLiteral("-wal")))
        return Usage(QStringLiteral("the OUTPUT file is the database itself: ") + output);
    if (scale) (target == QLatin1String("preview") ? options.PreviewScale : options.CanvasScale) = *scale;

    pagerender::PageRenderSession session(dbFile, options);
    QString error;
    if (!session.LoadAlbum(albumID, error)) {
        std::fprintf(stderr, "page_render: %s\n", qPrintable(error));
        return 1;
    }
    clsPage* page = session.Page(ordinal, error);
    if (!page) {
        std::fprintf(stderr, "page_render: %s\n", qPrintable(error));
        return 1;
    }
    if (target == QLatin1String("canvas") || target == QLatin1String("preview")) {
        const QImage img =
            target == QLatin1String("canvas") ? session.RenderCanvas(*page) : session.RenderPreview(*page);
        if (!img.save(output, "PNG")) {
            std::fprintf(stderr, "page_render: cannot write %s\n", qPrintable(output));
            return 1;
        }
    } else if (target == QLatin1String("file")) {
        const QString suffix = QFileInfo(output).suffix().toLower();
        const int32_t type = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ? 1 : 2;
        // A page that cannot be made or written is explained in a message, and an earlier file
        // of that name is left as it was.
        errorShown = false;
        session.RenderFile(*page, output, width, type);
        if (errorShown || !QFileInfo::exists(output)) {
            std::fprintf(stderr, "page_render: the page was not written to %s\n", qPrintable(output));
            return 1;
        }
    } else {
        if (virtualPrint) session.SetVirtualPrint(*virtualPrint);
        QStringList pdfs;
        if (!session.RenderPrinter(*page, pdfs)) {
            std::fprintf(stderr, "page_render: the print job could not start\n");
            return 1;
        }
        if (pdfs.size() != 1) {
            std::fprintf(stderr, "page_render: the page made %d print jobs (a blank page makes none)\n",
                         int(pdfs.size()));
            return 1;
        }
        QFile::remove(output);
        if (!QFile::copy(pdfs.front(), output)) {
            std::fprintf(stderr, "page_render: cannot write %s\n", qPrintable(output));
            return 1;
        }
    }
    std::printf("%s\n", qPrintable(output));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The C locale (month names of the annotation date, the PDF printer's A4 paper) whatever the
    // user's, so that the pictures match the tests' references.
    qputenv("LC_ALL", "C.UTF-8");
    // A private program folder: the error log and printer settings files stay out of the build.
    // Its path is short however long TMPDIR is, as the fixture album's folder must be.
    const testsupport::TemporaryFolder programFolder{
        testsupport::PictureFolderTemplate(QStringLiteral("ty-page-render"))};
    if (!programFolder.isValid()) {
        std::fprintf(stderr, "page_render: %s\n", programFolder.Problem().c_str());
        return 1;
    }
    qputenv("TYPHOTOALBUM_FOLDER", programFolder.path().toUtf8());
    ui::ResetProgramFolder();
    // A fatal error of the program's code is written to the error log; show it and stop.
    ui::SetProcessEndFunction([](int code) {
        QFile log(ui::ProgramFolder() + QStringLiteral("/TYError.Log"));
        if (log.open(QIODevice::ReadOnly)) std::fprintf(stderr, "%s\n", log.readAll().constData());
        std::fprintf(stderr, "page_render: the program ended with an error\n");
        std::fflush(stderr);
        std::_Exit(code ? code : 3);
    });
    // Message boxes are printed, never shown; the answer is OK.
    ui::SetMessageBoxFunction([](const QString& text, int, const QString& title) {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(text));
        if (title == QLatin1String("Tessaly Error")) errorShown = true;
        return int(ui::vbOK);
    });
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    try {
        if (args.isEmpty() || args.front() == QLatin1String("--help"))
            return Usage(QStringLiteral("no arguments"));
        if (args.front() == QLatin1String("--make-fixture")) return MakeFixture(args.mid(1));
        return Render(args);
    } catch (const ProgramError& e) {
        std::fprintf(stderr, "page_render: error %d: %s\n", e.Number, qPrintable(e.Description));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "page_render: %s\n", e.what());
        return 1;
    }
}
