#include "FileDialogProbe.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace file_dialog_probe {

namespace {

struct FixtureFile {
    const char* name;
    const char* format;  // written by Qt as a real picture; null: a few bytes
    int piece;           // the filter piece of its type (1-based); 0 for none
};

// Pieces: 1 All Pictures, 2 JPEG, 3 BMP, 4 PNG, 5 PSD, 6 TIF, 7 PCX, 8 TGA, 9 WMF, 10 EMF, 11 All Files.
const FixtureFile kFiles[] = {
    {"a.jpg", "JPG", 2},      {"B.JPG", "JPG", 2},   {"c.Jpg", "JPG", 2},    {"d.jpeg", "JPG", 2},
    {"E.JPEG", "JPG", 2},     {"f.png", "PNG", 4},   {"G.PNG", "PNG", 4},    {"h.Bmp", "BMP", 3},
    {"i.psd", nullptr, 5},    {"j.tif", nullptr, 6}, {"K.TIFF", nullptr, 6}, {"l.PCX", nullptr, 7},
    {"m.tga", nullptr, 8},    {"n.Wmf", nullptr, 9}, {"o.EMF", nullptr, 10}, {"notes.txt", nullptr, 0},
    {"anim.gif", nullptr, 0},
};
constexpr int kPieces = 11;

QStringList Sorted(QStringList names) {
    std::sort(names.begin(), names.end());
    return names;
}

QStringList ListedNames(QFileDialog& dialog) {
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!view || !view->model()) return {};
    const QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    QStringList names;
    for (int row = 0; row < model->rowCount(root); ++row)
        names << model->index(row, 0, root).data().toString();
    return Sorted(names);
}

}  // namespace

void WriteMixedCaseFolder(const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    for (const FixtureFile& f : kFiles) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(f.name);
        if (f.format) {
            ASSERT_TRUE(picture.save(path, f.format)) << f.name;
            continue;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << f.name;
        file.write("not read by the dialog");
    }
}

std::vector<QStringList> ExpectedPictureListing() {
    std::vector<QStringList> listing(kPieces);
    for (const FixtureFile& f : kFiles) {
        const QString name = QLatin1String(f.name);
        if (f.piece != 0) {
            listing[0] << name;
            listing[size_t(f.piece - 1)] << name;
        }
        listing[kPieces - 1] << name;
    }
    for (QStringList& names : listing) names = Sorted(names);
    return listing;
}

void OnNextFileDialog(const QString& folder, const std::vector<QStringList>& expected, const QString& typed,
                      Listing& out) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    auto polls = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [=, &out] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (++*polls > 1000) {
                ADD_FAILURE() << "no file dialog was shown";
                poll->deleteLater();
                poll->stop();
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        out.seen = true;
        out.filters = dialog->nameFilters();
        dialog->setDirectory(folder);
        for (qsizetype i = 0; i < out.filters.size(); ++i) {
            dialog->selectNameFilter(out.filters[i]);
            const QStringList want = size_t(i) < expected.size() ? expected[size_t(i)] : QStringList();
            // The list fills in the background; wait for it to settle on what it should show.
            if (!QTest::qWaitFor([&] { return ListedNames(*dialog) == want; }, 30000))
                ADD_FAILURE() << "the file list of filter " << i << " did not settle on what it should show";
            out.names.push_back(ListedNames(*dialog));
        }
        if (!out.filters.isEmpty()) dialog->selectNameFilter(out.filters.first());
        if (typed.isEmpty()) {
            dialog->reject();
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            ADD_FAILURE() << "the file dialog has no name box";
            dialog->reject();
            return;
        }
        name->setFocus();
        QTest::keyClicks(name, typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll->start();
}

}  // namespace file_dialog_probe
