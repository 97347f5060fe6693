/*
 * Reads the stored pictures, checks which files exist, and lists their folders with counts; a
 * chosen folder, or a leading part of it, can then be replaced by another folder in the database.
 * DoPathsFull fills paths_, which feeds both the list and Replace. Choosing a row sets
 * chosenFolder_ and the two levels, from which cmdLess_Click, cmdMore_Click and ShowLevel derive
 * the pattern to replace, and cmdFind_Click supplies the new one. The scan lets window events run,
 * so busy_ holds off the commands meanwhile, and closed_ delays deletion until the scan has ended.
 */
#include "src/utilities/frmPictureLocations.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <utility>

#include "platform/dao/Statement.h"
#include "platform/ui/InputBox.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/EventPump.h"
#include "src/core/Traced.h"
#include "src/db/tblSourceImage.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/UtilToolForm.h"
#include "src/utilities/frmButtonBar.h"
#include "src/utilities/frmExplain.h"
#include "src/utilities/modTYUtilities.h"
#include "src/utilities/modTYUtilitiesShell.h"

using namespace UtilToolForm;
using namespace modTYUtilities;

namespace {

// The folder and the file name joined, with one "/" between them also at the top.
QString Join(const QString& folder, const QString& file) {
    // "/pics" and "a.jpg" give "/pics/a.jpg", while "/" and "a.jpg" give "/a.jpg" instead of
    // "//a.jpg".
    return folder.endsWith(QLatin1Char('/')) ? folder + file : folder + QLatin1Char('/') + file;
}

// The folder order of both lists: without regard to case, as a list box sorts, and equal texts
// next to each other (folders that differ only in case are different folders here).
bool ListOrder(const QString& a, const QString& b) {
    // "/Pics" and "/pics" tie in the first comparison, and the exact one then puts "/Pics" first.
    // Without that second step their entries could alternate, and DoPathsFull, which starts a new
    // row whenever the text changes, would list the same folder several times.
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// Every stored picture by its folder in normal form and its trimmed file name: the names a
// re-pointed picture must not take.
std::multimap<std::pair<QString, QString>, int32_t> StoredNames(dao::Database& db) {
    // A multimap, because several records may hold the same folder and file name. It also covers
    // pictures that the scan leaves out of paths_, such as those on an excluded drive, so their
    // names are protected too.
    std::multimap<std::pair<QString, QString>, int32_t> names;
    dao::Statement q(db, "SELECT ID, Path, FileName FROM tblSourceImage WHERE FileName IS NOT NULL");
    while (q.Next())
        names.emplace(std::make_pair(frmPictureLocations::NormalForm(q.Text(1)), q.Text(2).trimmed()),
                      int32_t(q.Int(0)));
    return names;
}

// The boxes of the old and the new pattern: shown, never typed into.
QPlainTextEdit* PatternBox(QWidget& parent, const char* name, int top) {
    auto* box = new QPlainTextEdit(&parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(ToolFont());
    box->setEnabled(false);
    Place(*box, 120, top, 7215, 735);
    return box;
}

QLabel* PatternLabel(QWidget& parent, const char* name, const QString& caption, int left, int top,
                     int width) {
    QLabel* label = Label(parent, name, caption, left, top, width, 375);
    label->setFont(ToolFont(9.75, true, true));
    FitText(*label);
    return label;
}

// A command of the window: while a scan or a replacement runs it only beeps.
template <class Body>
void UnlessBusy(bool busy, const char* member, Body&& body) {
    // The flag is passed by value and tested once on entry, so a body that sets busy_ itself, as
    // DoPathsFull does, still runs to its end.
    if (busy) {
        ui::Beep();
        return;
    }
    Traced(QStringLiteral("frmPictureLocations.") + QLatin1String(member), std::forward<Body>(body));
}

}  // namespace

namespace modTYUtilities {

// "/a/b.jpg" gives "/a" and "/b.jpg" gives "/". The top folder "/" itself and a text without a
// slash have no parent and give an empty string.
QString ParentFolder(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || path == QLatin1String("/")) return {};
    if (slash == 0) return QStringLiteral("/");
    return path.left(slash);
}

// Level 0 reads "Root" and level 2 reads "/ / "; a negative level is shown like level 1.
QString DepthIndent(int32_t level) {
    if (level == 0) return QStringLiteral("Root");
    return QStringLiteral("/ ").repeated(level < 0 ? 1 : level);
}

}  // namespace modTYUtilities

frmPictureLocations::frmPictureLocations() {
    SetupWindow(*this, "frmPictureLocations", QStringLiteral("Tessaly Picture Locations"), 10005, 7395);
    pbuExplain = Button(*this, "pbuExplain", QStringLiteral("Explain"), 120, 120, 1395, 360,
                        QStringLiteral("Explain this dialog"));
    chkADrive = new QCheckBox(QStringLiteral("Include A: Drive"), this);
    chkADrive->setObjectName(QStringLiteral("chkADrive"));
    chkADrive->setFont(ToolFont());
    Place(*chkADrive, 1740, 120, 2535, 255);
    pbuExit = Button(*this, "pbuExit", QStringLiteral("Exit"), 9000, 120, 870, 360,
                     QStringLiteral("Exit this dialog"));
    lstFoldedPaths = new QListWidget(this);
    lstFoldedPaths->setObjectName(QStringLiteral("lstFoldedPaths"));
    lstFoldedPaths->setFont(ToolFont());
    Place(*lstFoldedPaths, 120, 600, 9735, 2460);
    cmdLess = Button(*this, "cmdLess", QStringLiteral("<"), 1620, 3360, 675, 360);
    cmdLess->setFont(ToolFont(12));
    lblSlashes = Label(*this, "lblSlashes", QStringLiteral("Slashes"), 2460, 3360, 2175, 375);
    lblSlashes->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    cmdMore = Button(*this, "cmdMore", QStringLiteral(">"), 4860, 3360, 675, 360);
    cmdMore->setFont(ToolFont(12));
    txtFrom = PatternBox(*this, "txtFrom", 3840);
    lblFrom = PatternLabel(*this, "lblFrom", QStringLiteral("Replace this pattern"), 7440, 3960, 2295);
    txtTo = PatternBox(*this, "txtTo", 4680);
    lblTo = PatternLabel(*this, "lblTo", QStringLiteral("With this pattern"), 7560, 4680, 1935);
    cmdFind = Button(*this, "cmdFind", QStringLiteral("Find new Pattern"), 7440, 5040, 2115, 420);
    cmdReplace = Button(*this, "cmdReplace", QStringLiteral("Do the Replacements"), 2640, 5520, 2655, 420);
    txtOut = OutputBox(*this, 120, 6120, 9735, 1155);

    connect(pbuExplain, &QPushButton::clicked, this, [this] { pbuExplain_Click(); });
    connect(pbuExit, &QPushButton::clicked, this, [this] { pbuExit_Click(); });
    // Qt sends clicked for the user's action but not for setChecked, so putting the mark back in
    // chkADrive_Click does not start another round.
    connect(chkADrive, &QCheckBox::clicked, this, [this] { chkADrive_Click(); });
    // A choice of the user's, by mouse or keys; the list's own current row on taking the focus
    // chooses nothing.
    connect(lstFoldedPaths, &QListWidget::itemSelectionChanged, this, [this] {
        // The signal also comes when a selection is taken away, which must not count as a choice.
        if (!lstFoldedPaths->selectedItems().isEmpty()) lstFoldedPaths_Click();
    });
    connect(cmdLess, &QPushButton::clicked, this, [this] { cmdLess_Click(); });
    connect(cmdMore, &QPushButton::clicked, this, [this] { cmdMore_Click(); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
    connect(cmdReplace, &QPushButton::clicked, this, [this] { cmdReplace_Click(); });
}

// The leading tab is the boundary at which lstFoldedPaths_Click cuts the folder off again, so it
// must stay the first character. With 3 of 3 the text is "(3 good files found)", with 1 of 1 "(1
// good file found)" and with 2 of 5 "(2 of 5 found)".
QString frmPictureLocations::FoldCountText(int32_t good, int32_t total) {
    if (good == total)
        return QStringLiteral("\t(") + QString::number(good) + QStringLiteral(" good file") +
               (good > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(" found)");
    return QStringLiteral("\t(") + QString::number(good) + QStringLiteral(" of ") + QString::number(total) +
           QStringLiteral(" found)");
}

bool frmPictureLocations::IncludePath(const QString& folder) const {
    if (folder.size() <= 1) return true;
    // Matches the mount folder itself and anything below it, such as "/media/floppy" and
    // "/media/floppy0/x", but not a longer name like "/media/floppydisk". The expression is built
    // once and kept, since this runs for each row of a scan.
    static const QRegularExpression floppy(QStringLiteral("^/media/floppy[0-9]*(/|$)"));
    if (floppy.match(folder).hasMatch()) return chkADrive->isChecked();
    return true;
}

int32_t frmPictureLocations::SlashCount(const QString& text) { return int32_t(text.count(QLatin1Char('/'))); }

// Turns a stored folder into the full form by which folders are compared and listed. "/pics/"
// becomes "/pics", "pics/2004" is put below the program folder, and an empty text or ":" stands
// for the program folder itself. Parts such as ".." are kept in the result, not resolved.
QString frmPictureLocations::NormalForm(const QString& stored, bool* leavesProgramFolder) {
    QString folder = stored.trimmed();
    if (leavesProgramFolder) *leavesProgramFolder = false;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    if (folder.startsWith(QLatin1Char('/'))) return folder;
    const QString program = ui::ProgramFolder();
    if (folder.isEmpty() || folder == QLatin1String(":")) return program;
    if (leavesProgramFolder) {
        // Follows the depth below the program folder part by part. "a/../b" runs 1, 0, 1 and stays
        // inside; "a/../../b" runs 1, 0, -1 and is reported as leaving, even though its last part
        // brings the depth back to 0.
        int depth = 0;
        for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            depth += part == QLatin1String("..") ? -1 : part == QLatin1String(".") ? 0 : 1;
            if (depth < 0) *leavesProgramFolder = true;
        }
    }
    return program + QLatin1Char('/') + folder;
}

// Qt keeps override cursors on a stack, so each call needs exactly one EndBusy, on the exception
// path as well, or the wait cursor would remain.
void frmPictureLocations::BeginBusy() {
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void frmPictureLocations::EndBusy() {
    busy_ = false;
    QApplication::restoreOverrideCursor();
}

void frmPictureLocations::Form_Load() {
    Traced(QStringLiteral("frmPictureLocations.Form_Load"), [&] {
        UtilToolForm::TakeIcon(*this);
        // Must be false before the calls below, since all three of them do nothing but beep while
        // it is set.
        busy_ = false;
        deepestLevel_ = 0;
        patternLevel_ = 0;
        GoodNote(*this, QString());
        txtFrom->clear();
        txtTo->clear();
        chosenFolder_.clear();
        // With both levels at 0 this pair brings the controls to their starting state: the label
        // reads "Root", the pattern is empty, "<" is enabled and ">" is disabled.
        cmdLess_Click();
        cmdMore_Click();
        DoPathsFull();
    });
}

void frmPictureLocations::DoPathsFull() {
    UnlessBusy(busy_, "DoPathsFull", [&] {
        BeginBusy();
        try {
            txtFrom->clear();
            txtTo->clear();
            paths_.clear();
            {
                // Keeps the selection handler from being called while the old rows go; it would
                // only beep, as the window is already busy.
                const QSignalBlocker quiet(lstFoldedPaths);
                lstFoldedPaths->clear();
            }
            struct Row {
                int32_t ID;
                QString Path, FileName;
            };
            // The rows are copied out and the statement ends with its block, so no query is left
            // open while the loop below lets events run.
            std::vector<Row> rows;
            {
                dao::Statement q(*UtilDatabases::MainDatabase(),
                                 "SELECT ID, Path, FileName From tblSourceImage Where FileName Is Not Null "
                                 "ORDER BY Path, FileName");
                while (q.Next()) rows.push_back({int32_t(q.Int(0)), q.Text(1), q.Text(2)});
            }
            int32_t good = 0;
            for (const Row& row : rows) {
                const QString stored = row.Path.trimmed();
                const QString file = row.FileName.trimmed();
                // A picture skipped here, for a blank name or an excluded drive, never enters
                // paths_; Replace works from that list and so leaves its record alone.
                if (!file.isEmpty() && IncludePath(stored)) {
                    bool leaves = false;
                    const QString folder = NormalForm(stored, &leaves);
                    const QString full = Join(folder, file);
                    // A relative folder that climbs out of the program folder counts as not found,
                    // and the disk is not consulted for it.
                    const bool found = !leaves && FileExistsNotBlank(full);
                    if (found) ++good;
                    // The sign carries the result of the check: picture 17 is kept as 17 when its
                    // file was found and as -17 when not. The counts below read the sign, and
                    // Replace strips it off.
                    paths_.push_back({folder, found ? row.ID : -row.ID});
                }
                // Lets the window repaint and take input during a long scan. Commands are held off
                // by busy_, but the window can still be closed here, hence the test that follows.
                LetEventsRun();
                if (closed_) break;
            }
            std::stable_sort(paths_.begin(), paths_.end(), [](const PathEntry& a, const PathEntry& b) {
                return ListOrder(a.Text, b.Text);
            });

            const QSignalBlocker quiet(lstFoldedPaths);
            QString current;
            int32_t total = 0, goodInRun = 0;
            // Folds each run of equal folders into one row. Entries "/a" 5, "/a" -6 and "/b" 7
            // give "/a" with "(1 of 2 found)" and "/b" with "(1 good file found)". This works only
            // on the sorted list.
            for (const PathEntry& e : paths_) {
                if (!current.isEmpty() && e.Text != current) {
                    lstFoldedPaths->addItem(current + FoldCountText(goodInRun, total));
                    total = 0;
                    goodInRun = 0;
                }
                current = e.Text;
                ++total;
                if (e.ItemData > 0) ++goodInRun;
            }
            // The last run has no following folder to close it, so it is added here; with no
            // entries at all total is 0 and the list stays empty.
            if (total > 0) lstFoldedPaths->addItem(current + FoldCountText(goodInRun, total));

            GoodNote(*this, QStringLiteral(" File Count: ") + QString::number(paths_.size()) +
                                QStringLiteral("        Good File Count: ") + QString::number(good));
            EndBusy();
        } catch (...) {
            EndBusy();
            throw;
        }
    });
    // Closed while the scan let window messages run: the window goes once the scan is over.
    if (closed_ && !busy_) deleteLater();
}

void frmPictureLocations::chkADrive_Click() {
    if (busy_) {
        // The box has already changed by the time the click arrives, so it is turned back. The
        // scan reads it for each row, and a change halfway would include some pictures of a drive
        // and leave out others.
        const QSignalBlocker quiet(chkADrive);
        chkADrive->setChecked(!chkADrive->isChecked());
        return;
    }
    Traced(QStringLiteral("frmPictureLocations.chkADrive_Click"), [&] { DoPathsFull(); });
}

// Takes the folder back out of the row's text: "/pics/2004", a tab and "(2 of 5 found)" give
// "/pics/2004". Its two slashes make both levels 2, so the pattern starts as the whole folder.
void frmPictureLocations::lstFoldedPaths_Click() {
    UnlessBusy(busy_, "lstFoldedPaths_Click", [&] {
        const QList<QListWidgetItem*> chosen = lstFoldedPaths->selectedItems();
        if (lstFoldedPaths->count() > 0 && !chosen.isEmpty()) {
            const QString line = chosen.first()->text();
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            if (tab > 0) txtFrom->setPlainText(line.left(tab));
        }
        // The whole folder is kept apart from the text box, so that cmdMore_Click can bring back
        // parts that cmdLess_Click has cut off.
        chosenFolder_ = txtFrom->toPlainText();
        deepestLevel_ = SlashCount(chosenFolder_);
        patternLevel_ = deepestLevel_;
        lblSlashes->setText(DepthIndent(deepestLevel_));
    });
}

void frmPictureLocations::ShowLevel() {
    lblSlashes->setText(DepthIndent(patternLevel_));
    // For "/a/b" the deepest level is 2 and shows the folder unchanged. Level 1 asks PathHead for
    // 2, and level 0 asks it for 1.
    if (patternLevel_ < deepestLevel_) {
        QString head = PathHead(chosenFolder_, patternLevel_ + 1);
        // Above the first folder stands the topmost level, "/".
        if (head.isEmpty() && chosenFolder_.startsWith(QLatin1Char('/'))) head = QStringLiteral("/");
        txtFrom->setPlainText(head);
    } else {
        txtFrom->setPlainText(chosenFolder_);
    }
}

void frmPictureLocations::cmdLess_Click() {
    UnlessBusy(busy_, "cmdLess_Click", [&] {
        // Held at 0, so the calls made only to set up the controls do no harm. Going up always
        // leaves the way down open, until cmdMore_Click finds the deepest level reached.
        patternLevel_ = std::max(patternLevel_ - 1, 0);
        cmdMore->setEnabled(true);
        cmdLess->setEnabled(patternLevel_ > 0);
        ShowLevel();
    });
}

void frmPictureLocations::cmdMore_Click() {
    UnlessBusy(busy_, "cmdMore_Click", [&] {
        patternLevel_ = std::min(patternLevel_ + 1, deepestLevel_);
        cmdLess->setEnabled(true);
        cmdMore->setEnabled(patternLevel_ < deepestLevel_);
        ShowLevel();
    });
}

void frmPictureLocations::cmdFind_Click() {
    if (busy_ || txtFrom->toPlainText().trimmed().isEmpty()) {
        ui::Beep();
        return;
    }
    Traced(QStringLiteral("frmPictureLocations.cmdFind_Click"), [&] {
        const QString chosen = PickFile(PictureFilter());
        // Set even when the pick was cancelled: that empties the box, and Replace refuses an empty
        // pattern. Otherwise the chosen picture only points to its folder, so "/new/x.jpg" becomes
        // "/new".
        txtTo->setPlainText(chosen);
        if (!chosen.trimmed().isEmpty()) txtTo->setPlainText(ParentFolder(chosen));
    });
}

// Returns true only after the changes are committed. Each return of false comes before the write
// pass, with a note and the database unchanged.
bool frmPictureLocations::Replace(const QString& from, const QString& to) {
    if (to == from) {
        BadNoteA(*this, QStringLiteral("Replace pattern and With pattern are the same"));
        return false;
    }
    if (to.isEmpty()) {
        BadNoteA(*this, QStringLiteral("With pattern is blank"));
        return false;
    }
    dao::Database& db = *UtilDatabases::MainDatabase();

    // Check pass: nothing is written unless every re-pointed picture gets a name of its own.
    const auto stored = StoredNames(db);
    std::map<std::pair<QString, QString>, int32_t> taken;
    struct Change {
        int32_t ID;
        QString NewFolder;
    };
    std::vector<Change> changes;
    int32_t conflicts = 0;
    for (const PathEntry& e : paths_) {
        // Found and missing pictures are both re-pointed, so the sign is dropped.
        const int32_t id = e.ItemData < 0 ? -e.ItemData : e.ItemData;
        // Makes the record the current one, from which the file name is read next; the two calls
        // must stay together in this order.
        if (!tblSourceImage::tblSourceImageFindByID(id)) {
            BadNoteA(*this, QStringLiteral("Cannot find image ") + QString::number(id));
            return false;
        }
        bool isNull = false;
        const QString file = tblSourceImage::tblSourceImageGetFileName(isNull).trimmed();
        if (isNull) {
            BadNoteA(*this, QStringLiteral("Cannot get image file name ") + QString::number(id));
            return false;
        }
        QString newFolder;
        if (!ReplacePathPattern(e.Text, from, to, newFolder)) continue;
        const auto key = std::make_pair(newFolder, file);
        // Catches two pictures of this pass that would end up under one name: if 5 and 6 are both
        // "/old/a.jpg", 5 takes "/new/a.jpg" and 6 is a conflict.
        bool clash = taken.count(key) > 0;
        // A name already stored for another picture is a conflict too, while the picture's own
        // record does not count. The names are those from before the pass, so one held by a
        // picture that would itself move away still counts as taken.
        for (auto [it, end] = stored.equal_range(key); it != end && !clash; ++it) clash = it->second != id;
        if (clash) {
            ++conflicts;
            BadNoteA(*this, QStringLiteral("Conflict using ") + Join(e.Text, file) + QStringLiteral(" wrt ") +
                                Join(newFolder, file));
            // The loop goes on after a conflict, so that all of them are noted before the
            // replacement is given up.
            continue;
        }
        taken.emplace(key, id);
        changes.push_back({id, newFolder});
    }
    if (conflicts > 0) {
        BadNoteA(*this, QStringLiteral("There are conflicts with changing paths, cannot proceed"));
        return false;
    }

    // Write pass: every folder or none.
    {
        dao::Transaction transaction(db);
        for (const Change& c : changes) {
            tblSourceImage::tblSourceImageGoToID(c.ID);
            // Writes to the record that the line before made current. The new folder was worked
            // out from the normal form, so a picture stored with a relative folder may get a full
            // one.
            tblSourceImage::tblSourceImagePutPath(c.NewFolder);
        }
        transaction.Commit();
    }
    // Reached with a count of 0 as well when no folder matches the pattern; that still counts as
    // done, and the caller scans again.
    GoodNote(*this, QString::number(changes.size()) + QStringLiteral(" Replacements made ") + from +
                        QStringLiteral("  to  ") + to);
    return true;
}

void frmPictureLocations::cmdReplace_Click() {
    UnlessBusy(busy_, "cmdReplace_Click", [&] {
        BeginBusy();
        const QString dbName = MainDBPath();
        try {
            const bool done = Replace(txtFrom->toPlainText(), txtTo->toPlainText());
            if (done) {
                // DoPathsFull would only beep while the flag is set. It sets and clears the flag
                // itself and adds and removes a cursor of its own, so the wait cursor from above
                // is still there for the EndBusy below.
                busy_ = false;
                DoPathsFull();
                txtFrom->clear();
                txtTo->clear();
                // The chosen folder may no longer exist in the database after the replacement, so
                // the choice and its levels start afresh.
                chosenFolder_.clear();
                deepestLevel_ = 0;
                patternLevel_ = 0;
                cmdLess_Click();
                cmdMore_Click();
            }
            EndBusy();
        } catch (ProgramError& e) {
            EndBusy();
            // The exception is caught by reference and passed on with a plain throw, so the
            // database path added here reaches the next handler.
            e.Description += QStringLiteral(" ") + dbName;
            throw;
        } catch (...) {
            EndBusy();
            throw;
        }
    });
}

void frmPictureLocations::pbuExplain_Click() { LoadExplain().ExplainLocations(*this); }

void frmPictureLocations::pbuExit_Click() {
    if (busy_) {
        ui::Beep();
        return;
    }
    close();
}

void frmPictureLocations::Form_Unload() { ReturnToButtonBar(); }

void frmPictureLocations::closeEvent(QCloseEvent* event) {
    event->accept();
    // A second close event finds the flag set and does not return to the button bar or ask for
    // deletion again.
    if (closed_) return;
    closed_ = true;
    Form_Unload();
    // A scan under way ends at its next row and deletes the window then.
    if (!busy_) deleteLater();
}

void RegisterfrmPictureLocations() { RegisterToolWindow<frmPictureLocations>("frmPictureLocations"); }
