#pragma once
// The utilities' one help window: the bar's Explain button fills it with an overview of the
// program, each tool window's Explain button with that tool's explanation. It opens just below
// the window whose button was pressed, stays open beside the tool, and carries the program's
// icon, which every tool window and the bar take from it. Loaded at start, hidden between uses,
// unloaded only at the end of the program.

#include <QString>
#include <QWidget>

class QPlainTextEdit;

class frmExplain : public QWidget {
public:
    frmExplain();

    void ExplainUtilities(QWidget& parent);
    void ExplainTools(QWidget& parent);
    void ExplainLocations(QWidget& parent);
    void ExplainCreateBundle(QWidget& parent);
    void ExplainImportBundle(QWidget& parent);
    void ExplainUnDelAlbum(QWidget& parent);
    void ExplainCopyAlbum(QWidget& parent);
    void ExplainSettings(QWidget& parent);
    void ExplainRepairs(QWidget& parent);
    void ExplainDiagnostics(QWidget& parent);

    // The text box follows the window's size, down to a least size.
    void Form_Resize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The text box (tests find it by this name).
    QPlainTextEdit* txtExplain;

    void Show(QWidget& parent, const QString& caption, const QString& text);
};
