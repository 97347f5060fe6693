#pragma once
// The "Save Current Format" dialog: the caption panel's question for the name under which the
// bound caption's format is saved. It lists the saved caption formats by name; the user types a
// new name (at most 128 characters) or picks one from the list, which is then overwritten, and
// deletes a saved format with the Delete key after a confirmation (never the last one). One
// program-wide instance made by the first DoIt: a confirmed save unloads it, Cancel leaves it
// loaded and hidden, and the next DoIt fills its list again and empties the name.

#include <QString>

#include "src/controls/SkinnedDialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class clsCaption;

namespace tools {

class frmFormatSave : public controls::SkinnedDialog {
public:
    // The longest name the box holds.
    static constexpr int kMaxName = 128;

    frmFormatSave();  // Form_Load

    // Asks for a name and, on OK with a name, saves the caption's format under it: an existing
    // saved format of that name (compared without regard to case) takes the caption's format,
    // else a new one is made. The caption itself does not change.
    static void DoIt(clsCaption& caption);
    // The loaded dialog, null when it is not loaded.
    static frmFormatSave* Loaded();
    // Unloads the dialog (shut-down, tests).
    static void Unload();

private:
    QLabel* lblPrompt = nullptr;
    QLabel* imgFormatName = nullptr;
    QLineEdit* TxtFormatName = nullptr;
    QListWidget* lbxFormats = nullptr;

protected:
    void Activated() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void TxtFormatName_Change();
    void lbxFormats_Click();
    // The entry the user picked; null when none is.
    QListWidgetItem* SelectedEntry() const;
    void lbxFormats_KeyDown();
    // Sets the name box from the dialog itself.
    void SetName(const QString& name);

    QString strLastGoodName;
    bool blnIgnoreChange = false;
};

}  // namespace tools
