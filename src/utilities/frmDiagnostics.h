#pragma once
// The Diagnostics tool window: searches every local disk for the album program's files, adds
// the last lines of the error log, and copies the results to the clipboard for the user to send
// to support. It touches no database. Loaded afresh by the button bar at each opening (which
// empties the results) and deleted when it closes, returning to the bar.

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include "src/utilities/modFindTY.h"

class QPlainTextEdit;
class QPushButton;

class frmDiagnostics : public QWidget, public modFindTY::DiagnosticsOutput {
public:
    frmDiagnostics();

    void Form_Load();
    // Searches, appends the log's tail after two line breaks, then shows "Finished". Both action
    // buttons are disabled while it runs.
    void cmdRun_Click();
    // Puts the results on the clipboard as plain text (a beep first when they are empty).
    void cmdCopy_Click();
    void pbuExplain_Click();
    void pbuExit_Click();
    void Form_Unload();

    // What the search writes into.
    QString& Results() override;
    void Note(const QString& text) override;
    void Repaint() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The controls, named like their members (tests find them by these names).
    QPushButton* pbuExplain;
    QPushButton* cmdRun;
    QPushButton* cmdCopy;
    QPushButton* pbuExit;
    QPlainTextEdit* txtData;
    QPlainTextEdit* txtOut;

    // Puts the pending note and the results on the screen.
    void Flush();

    QString results_;
    QString note_;
    bool running_ = false;
    QElapsedTimer lastPaint_;
};

// Lets the button bar open the window.
void RegisterfrmDiagnostics();
