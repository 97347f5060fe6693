#pragma once
// The utilities program started on a prepared main database, with the copy and repair tools
// handed to its button bar: a tool opens through its bar button and is driven with mouse clicks
// and keys sent through its top-level window.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <functional>

#include "platform/dao/Statement.h"
#include "src/utilities/UtilCopyTools.h"
#include "src/utilities/UtilToolWindow.h"
#include "tests/utilities/ShellFixture.h"

// Texts in a failure read as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class UtilToolTest : public UtilShellTest {
protected:
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<UtilToolWindow*>(w)) delete w;
        UtilShellTest::TearDown();
    }

    // Makes the main database from the master, lets fill add rows to it, and starts the program.
    void Start(const std::function<void(dao::Database&, Filler&)>& fill) {
        PutMaster();
        const QString path = CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
        {
            auto db = Open(path);
            Filler f(*db);
            fill(*db, f);
        }
        modTYUtilities::RegisterCopyTools();
        ASSERT_FALSE(Ends([] { modTYUtilities::U_Main(); }));
        ASSERT_TRUE(modTYUtilities::DBIsOpen(Main()));
        messages.Clear();
    }

    static modTYUtilities::DatabaseRef& Main() { return UtilDatabases::MainDatabase(); }

    // Clicks the bar's button of that name and gives the tool window it opened.
    template <class Window>
    Window* OpenTool(const char* barButton) {
        Click(Control<QPushButton>(modTYUtilities::ButtonBar(), barButton));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = dynamic_cast<Window*>(w); t && t->isVisible()) return t;
        return nullptr;
    }

    // A left click in the middle of the widget, sent through its top-level window.
    static void Click(QWidget& widget) {
        QWidget* top = widget.window();
        QWindow* handle = top->windowHandle();
        ASSERT_NE(handle, nullptr);
        const QPoint at = widget.mapTo(top, widget.rect().center());
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, at);
    }

    // Keys typed into the widget through its top-level window.
    static void Type(QWidget& widget, const QString& keys) {
        widget.setFocus();
        for (const QChar c : keys) QTest::keyClick(widget.window()->windowHandle(), c.toLatin1());
    }

    // The entry whose item value is the number.
    static void Choose(QComboBox& combo, int value) {
        const int i = combo.findData(value);
        ASSERT_GE(i, 0) << value;
        combo.setCurrentIndex(i);
    }

    static QStringList Entries(const QComboBox& combo) {
        QStringList t;
        for (int i = 0; i < combo.count(); ++i) t << combo.itemText(i);
        return t;
    }

    // The album's pages in ordinal order, each named by its BgRed (the fixture gives page p the
    // BgRed p, and a copy keeps it), with the ordinals checked to run 1, 2, 3, ...
    static QList<int> PageOrder(dao::Database& db, int32_t album) {
        dao::Statement q(db, "SELECT Ordinal, BgRed FROM tblPage WHERE AlbumID = ?1 ORDER BY Ordinal");
        q.Bind(1, int64_t(album));
        QList<int> order;
        int expected = 0;
        while (q.Next()) {
            EXPECT_EQ(q.Int(0), ++expected) << "album " << album;
            order << int(q.Int(1));
        }
        return order;
    }

    static int StartPage(dao::Database& db, int32_t album) {
        dao::Statement q(db, "SELECT DefPageNumber FROM tblAlbum WHERE ID = ?1");
        q.Bind(1, int64_t(album));
        return q.Next() ? int(q.Int(0)) : -1;
    }

    static void Exec(dao::Database& db, const QByteArray& sql) { dao::Statement(db, sql).Run(); }

    // Every table's row count, to show that a failed change left nothing behind.
    static std::map<QString, int64_t> Counts(dao::Database& db) {
        std::map<QString, int64_t> counts;
        for (const auto& t : AlbumSchema::Tables()) counts[t.Name] = Count(db, t.Name);
        return counts;
    }

    // An album whose pages 1..pages have the BgRed of their ordinal and one caption each, with the
    // start page given.
    static int32_t PlainAlbum(Filler& f, const QString& name, int pages, int startPage,
                              bool deleted = false) {
        const int32_t album = f.Add(QStringLiteral("tblAlbum"), {{"Name", name},
                                                                 {"DefPageNumber", startPage},
                                                                 {"IsDeleted", deleted},
                                                                 {"DefBgRed", 7},
                                                                 {"DefBgGreen", 8},
                                                                 {"DefBgBlue", 9}});
        for (int p = 1; p <= pages; ++p) {
            const int32_t page =
                f.Add(QStringLiteral("tblPage"),
                      {{"AlbumID", album}, {"Ordinal", p}, {"BgRed", p}, {"BgTransparent", p == 1}});
            const int32_t el =
                f.Add(QStringLiteral("tblPageElement"), {{"PageID", page}, {"ZOrder", 1}, {"ElType", 2}});
            const int32_t cap =
                f.Add(QStringLiteral("tblCaption"),
                      {{"PageElementID", el}, {"Text", name + QStringLiteral(" page %1").arg(p)}});
            f.Add(QStringLiteral("tblCaptionExtra"), {{"CaptionID", cap}});
        }
        return album;
    }

    // Every text the output box showed, in order.
    static QStringList* RecordNotes(QPlainTextEdit& output) {
        QPlainTextEdit* box = &output;
        auto* notes = new QStringList;
        QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, notes] {
            if (!box->toPlainText().isEmpty()) *notes << box->toPlainText();
        });
        QObject::connect(box, &QObject::destroyed, [notes] { delete notes; });
        return notes;
    }
};
