/*
 * Collects support information into one text, results_, and shows it while it grows. cmdRun_Click
 * hands this window to the drive search as its output: the search writes through Results() and
 * Note(), and Repaint() decides when that reaches the screen. The end of the error log is added
 * after the search, and cmdCopy_Click later copies what the text box holds, not results_. The run
 * is synchronous, so the screen follows it only through the explicit repaints.
 */
#include "src/utilities/frmDiagnostics.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/common/WholeCharacters.h"
#include "platform/ui/InputBox.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Traced.h"
#include "src/utilities/UtilToolForm.h"
#include "src/utilities/frmButtonBar.h"
#include "src/utilities/frmExplain.h"
#include "src/utilities/modTYUtilitiesShell.h"
#include "src/utilities/modUtilError.h"

using namespace UtilToolForm;

namespace {

// Lines taken from the end of the error log, and the most characters of them appended.
constexpr int32_t kLogLines = 100;
constexpr qsizetype kLogTailLimit = 5000;
// The screen follows the search at most this often; every line and note still goes through.
constexpr qint64 kRepaintMs = 40;

}  // namespace

frmDiagnostics::frmDiagnostics() {
    SetupWindow(*this, "frmDiagnostics", QStringLiteral("Tessaly Diagnotics"), 10245, 5400);
    pbuExplain = Button(*this, "pbuExplain", QStringLiteral("Explain"), 105, 120, 1395, 360,
                        QStringLiteral("Explain this dialog"));
    cmdRun = Button(*this, "cmdRun", QStringLiteral("Run the Test"), 1920, 120, 1635, 360);
    cmdCopy =
        Button(*this, "cmdCopy", QStringLiteral("Copy the Results to the Clipboard"), 4920, 120, 4035, 360);
    pbuExit = Button(*this, "pbuExit", QStringLiteral("Exit"), 9240, 120, 870, 360,
                     QStringLiteral("Exit this dialog"));
    txtData = new QPlainTextEdit(this);
    txtData->setObjectName(QStringLiteral("txtData"));
    txtData->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Place(*txtData, 120, 600, 9975, 4215);
    txtOut = OutputBox(*this, 120, 4920, 9975, 375);

    connect(cmdRun, &QPushButton::clicked, this, [this] { cmdRun_Click(); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { cmdCopy_Click(); });
    connect(pbuExplain, &QPushButton::clicked, this, [this] { pbuExplain_Click(); });
    connect(pbuExit, &QPushButton::clicked, this, [this] { pbuExit_Click(); });
}

void frmDiagnostics::Form_Load() {
    Traced(QStringLiteral("frmDiagnostics.Form_Load"), [&] {
        UtilToolForm::TakeIcon(*this);
        modTYUtilities::GoodNote(*this, QString());
        txtData->clear();
        results_.clear();
    });
}

QString& frmDiagnostics::Results() { return results_; }

void frmDiagnostics::Note(const QString& text) { note_ = text; }

void frmDiagnostics::Repaint() {
    // The first call after invalidate() paints at once. After a paint at 0 ms, a call at 10 ms
    // returns here and one at 45 ms paints. A skipped note stays in note_ and may be replaced
    // before it is seen.
    if (lastPaint_.isValid() && lastPaint_.elapsed() < kRepaintMs) return;
    Flush();
}

void frmDiagnostics::Flush() {
    modTYUtilities::GoodNote(*this, note_);
    // Refilling the box is costly for long results, so it happens just when the lengths differ.
    // This relies on writers adding to the results: a change that keeps the length would not show
    // here.
    if (txtData->toPlainText().size() != results_.size()) txtData->setPlainText(results_);
    repaint();
    lastPaint_.restart();
}

void frmDiagnostics::cmdRun_Click() {
    Traced(QStringLiteral("frmDiagnostics.cmdRun_Click"), [&] {
        try {
            cmdRun->setEnabled(false);
            cmdCopy->setEnabled(false);
            running_ = true;
            // Starts from what the box shows, so the text of an earlier run is carried into this
            // one.
            results_ = txtData->toPlainText();
            lastPaint_.invalidate();
            modFindTY::SearchDrives(*this, QStringLiteral("TYPhoto*.*"));
            note_ = QStringLiteral("Reading ErrorLog");
            // Calls Flush directly, because Repaint could drop this note if the search had painted
            // within the last 40 ms.
            Flush();

            QString tail;
            // With no log, or a blank one, tail stays empty and the two line breaks are still
            // added.
            if (modTYUtilities::FileExistsNotBlank(ui::ProgramFolder() + QStringLiteral("/TYError.Log"))) {
                int32_t length = 0;
                tail = modUtilError::ReadErrorLogTail(kLogLines, length);
                // The text box keeps line feeds alone.
                tail.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                if (tail.size() > kLogTailLimit) tail = common::LeftWhole(tail, kLogTailLimit);
            }
            results_ += QStringLiteral("\n\n") + tail;
            txtData->setPlainText(results_);
            running_ = false;
            cmdRun->setEnabled(true);
            cmdCopy->setEnabled(true);
            modTYUtilities::GoodNote(*this, QStringLiteral("Finished"));
        } catch (const ui::ProcessEnded&) {
            // Passes on before the catch-all, so no control is touched while the process is
            // ending.
            throw;
        } catch (...) {
            running_ = false;
            cmdRun->setEnabled(true);
            cmdCopy->setEnabled(true);
            modTYUtilities::BadNote(*this, QStringLiteral("Error"));
            throw;
        }
    });
}

void frmDiagnostics::cmdCopy_Click() {
    Traced(QStringLiteral("frmDiagnostics.cmdCopy_Click"), [&] {
        const QString text = txtData->toPlainText();
        // The beep does not stop the copy: with empty results the clipboard's earlier content is
        // still cleared.
        if (text.isEmpty()) ui::Beep();
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    });
}

void frmDiagnostics::pbuExplain_Click() { modTYUtilities::LoadExplain().ExplainDiagnostics(*this); }

void frmDiagnostics::pbuExit_Click() { close(); }

void frmDiagnostics::Form_Unload() { modTYUtilities::ReturnToButtonBar(); }

void frmDiagnostics::closeEvent(QCloseEvent* event) {
    // A run handles no input until it ends, so a close can only come between runs.
    event->accept();
    Form_Unload();
    // Deletion waits for the event loop, because this handler is still running inside the window.
    // It also means the window must have been created with new.
    deleteLater();
}

void RegisterfrmDiagnostics() { RegisterToolWindow<frmDiagnostics>("frmDiagnostics"); }
