// The Diagnostics search next to find(1), in one run, over the same generated tree of 40,000
// files in 2,111 folders (kept under the build folder once made): the window's own search with
// its output (results, note line, repaints; offscreen), from a mount list that names the tree as
// the only local disk, against `find TREE -xdev -name 'TYPhoto*' -type f`. Each side runs several
// times in turn; the medians are compared. Ends with "worst ratio R".

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "src/utilities/frmDiagnostics.h"
#include "src/utilities/modFindTY.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Touch(const QString& path, qsizetype bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    if (bytes) f.write(QByteArray(bytes, 'x'));
}

// 10 x 10 folders of 20 folders of 20 files each; every 50th leaf holds a "TYPhoto" file, and
// one folder holds 40 files with one of them (the summary line).
QString MakeTree() {
    const QString tree = QStringLiteral(TY_BUILD_DIR "/bench-data/diagnostics-tree");
    const QString done = tree + QStringLiteral("/.complete");
    if (QFile::exists(done)) return tree;
    QDir(tree).removeRecursively();
    int leaf = 0;
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            for (int c = 0; c < 20; ++c, ++leaf) {
                const QString folder = QStringLiteral("%1/d%2/e%3/f%4").arg(tree).arg(a).arg(b).arg(c);
                QDir().mkpath(folder);
                for (int i = 0; i < 20; ++i)
                    Touch(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QChar('0')), 0);
                if (leaf % 50 == 0) Touch(folder + QStringLiteral("/TYPhotoAlbum.mdb"), 4096);
            }
    QDir().mkpath(tree + QStringLiteral("/many"));
    for (int i = 0; i < 39; ++i) Touch(tree + QStringLiteral("/many/f%1").arg(i), 0);
    Touch(tree + QStringLiteral("/many/TYPhotoAlbumMaster.mdb"), 100);
    Touch(done, 0);
    return tree;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir program;
    qputenv("TYPHOTOALBUM_FOLDER", program.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QString tree = MakeTree();
    const QString mounts = program.path() + QStringLiteral("/mounts");
    {
        QFile f(mounts);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("/dev/bench %1 ext4 rw 0 0\n").arg(tree).toUtf8());
    }
    modFindTY::SetMountsFile(mounts);

    auto ours = [&] {
        frmDiagnostics window;
        window.Form_Load();
        window.show();
        const auto t0 = Clock::now();
        window.cmdRun_Click();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        // The listings of the 41 folders fill the results to their limit.
        const auto* data = window.findChild<QPlainTextEdit*>(QStringLiteral("txtData"));
        if (!data || !data->toPlainText().contains(QStringLiteral("\tTYPhotoAlbum.mdb, 4096 bytes"))) {
            std::fprintf(stderr, "the search found nothing:\n%s\n",
                         data ? qPrintable(data->toPlainText().left(2000)) : "(no results box)");
            std::exit(1);
        }
        return ms;
    };
    auto theirs = [&] {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        const auto t0 = Clock::now();
        find.start(QStringLiteral("find"),
                   {tree, QStringLiteral("-xdev"), QStringLiteral("-name"), QStringLiteral("TYPhoto*"),
                    QStringLiteral("-type"), QStringLiteral("f")});
        find.waitForFinished(-1);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (find.exitCode() != 0) {
            std::fprintf(stderr, "find failed\n");
            std::exit(1);
        }
        return ms;
    };

    ours();  // both read the tree into the page cache first
    theirs();
    std::vector<double> a, b;
    for (int i = 0; i < 9; ++i) {
        a.push_back(ours());
        b.push_back(theirs());
    }
    const double ma = Median(a), mb = Median(b);
    std::printf("tree: 40,080 files in 2,112 folders\n");
    std::printf("%-44s %9.1f ms\n", "Diagnostics search (window, offscreen)", ma);
    std::printf("%-44s %9.1f ms\n", "find -xdev -name 'TYPhoto*' -type f", mb);
    std::printf("ratio %.2f\n", ma / mb);
    std::printf("worst ratio %.2f\n", ma / mb);
    return 0;
}
