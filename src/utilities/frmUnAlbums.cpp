/*
 * Clears the deleted mark of the albums selected in the list, writing all changes of one press in
 * a single transaction, then reports the count and reloads the list from the main database. The
 * window does not fill the list or the path box when it loads; whoever opens it does that after
 * Form_Load or before it is used.
 */
#include "src/utilities/frmUnAlbums.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/dao/Dao.h"
#include "src/core/Traced.h"
#include "src/db/tblAlbum.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/UtilToolForm.h"
#include "src/utilities/frmExplain.h"
#include "src/utilities/modTYUtilitiesLists.h"
#include "src/utilities/modTYUtilitiesShell.h"

using namespace modTYUtilities;

frmUnAlbums::frmUnAlbums()
    : UtilToolWindow(QStringLiteral("frmUnAlbums"), QStringLiteral("Tessaly UnDelete Albums"), 9510, 5280) {
    pbuExplain = Button("pbuExplain", "Explain", 105, 120, 1395, 360, "Explain this dialog");
    pbuExit = Button("pbuExit", "Exit", 8580, 60, 870, 360, "Exit this dialog");
    Label("Label5", "Source MDB file", 420, 720, 1215, 495);
    txtSourceMDB = TextBox("txtSourceMDB", 1680, 600, 7695, 795);
    // The path is for display only; editing it could not change which database is used.
    txtSourceMDB->setEnabled(false);
    Label("Label4", "Deleted Albums", 480, 1620, 1155, 495);
    lstAlbums = ListBox("lstAlbums", 1680, 1560, 7695, 1740);
    cmdUnDelete = Button("cmdUnDelete", "UnDelete Selected Albums", 6120, 3480, 3015, 360);
    MakeOutputBox(120, 4020, 9255, 1155);

    connect(pbuExplain, &QPushButton::clicked, this, [this] { pbuExplain_Click(); });
    connect(pbuExit, &QPushButton::clicked, this, [this] { pbuExit_Click(); });
    connect(cmdUnDelete, &QPushButton::clicked, this, [this] { cmdUnDelete_Click(); });
}

void frmUnAlbums::Form_Load() {
    UtilToolForm::TakeIcon(*this);
    GoodNote(QString());
}

// Restores the selected albums. A second press while one is still running does nothing.
void frmUnAlbums::cmdUnDelete_Click() {
    if (Busy()) return;
    BusyGuard busy(*this);
    Traced(QStringLiteral("frmUnAlbums.cmdUnDelete_Click"), [&] {
        GoodNote(QString());
        int32_t count = 0;
        DatabaseRef main = UtilDatabases::MainDatabase();
        // Without the main database the list is empty and nothing can be restored.
        if (DBIsOpen(main)) {
            // Exit and the list are disabled too, so the selection stays fixed while the loop
            // reads it.
            for (QWidget* w : std::initializer_list<QWidget*>{cmdUnDelete, pbuExit, lstAlbums})
                w->setEnabled(false);
            {
                dao::Transaction transaction(*main);
                for (int i = 0; i < lstAlbums->count(); ++i) {
                    const QListWidgetItem* item = lstAlbums->item(i);
                    // Each row carries its album's ID as user data. The find makes that album the
                    // current record for the write below; an album that is no longer found is
                    // passed over and not counted.
                    if (item->isSelected() && tblAlbum::tblAlbumFindByID(item->data(Qt::UserRole).toInt())) {
                        tblAlbum::tblAlbumPutIsDeleted(false);
                        Incr(count);
                    }
                }
                transaction.Commit();
            }
            for (QWidget* w : std::initializer_list<QWidget*>{cmdUnDelete, pbuExit, lstAlbums})
                w->setEnabled(true);
        }
        // With nothing selected or no open database the count is 0 and the note begins with "No".
        GoodNote((count > 0 ? QString::number(count) : QStringLiteral("No")) +
                 QStringLiteral(" Undeletetion(s) made"));
        // Reads the list afresh, so that it reflects the marks just cleared.
        if (DBIsOpen(main)) LoadListBoxWithAlbums(*main, *lstAlbums, true);
    });
}

void frmUnAlbums::pbuExplain_Click() { LoadExplain().ExplainUnDelAlbum(*this); }

void frmUnAlbums::pbuExit_Click() { close(); }
