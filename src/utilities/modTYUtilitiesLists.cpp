/*
 * Fills list and combo boxes with albums, page numbers and page elements, and deletes the elements
 * chosen in such a list. The loaders gather their rows before adding entries, and store the ID or
 * number beside each text as user data. PEDetails follows a page element to its clip, source image
 * and frame, or to its caption and extra row, by moving the current records of the table modules;
 * it describes these rows and can delete some of them. DeletePEsUsingListBox reads the stored IDs
 * back and calls PEDetails for each selected entry, so it depends on a list filled by
 * LoadListBoxWithPEs.
 */
#include "src/utilities/modTYUtilitiesLists.h"

#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <cmath>
#include <vector>

#include "platform/common/WholeCharacters.h"
#include "platform/dao/Statement.h"
#include "platform/ui/MessageService.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/db/tblCaption.h"
#include "src/db/tblCaptionExtra.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"
#include "src/db/tblPageElement.h"
#include "src/db/tblSourceImage.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/modTYUtilitiesShell.h"

namespace modTYUtilities {

namespace {

// Giving the list as parent appends the item and makes the list its owner, so nothing here deletes
// it. The number under Qt::UserRole is what DeletePEsUsingListBox later takes as the page element
// ID.
void AddEntry(QListWidget& list, const QString& text, int32_t data) {
    auto* item = new QListWidgetItem(text, &list);
    item->setData(Qt::UserRole, data);
}

// Fills the combo box without selecting anything: a combo box selects its first entry on its
// own, and only the filler's own choice may reach the window's selection handler.
void FillCombo(QComboBox& combo, const std::vector<std::pair<QString, int32_t>>& entries) {
    // The former blocking state is kept and put back at the end, so a caller that had already
    // blocked the combo box does not find its signals switched on again.
    const bool blocked = combo.blockSignals(true);
    combo.clear();
    for (const auto& [text, data] : entries) combo.addItem(text, data);
    combo.setCurrentIndex(-1);
    combo.blockSignals(blocked);
}

void NoMainDatabase() {
    ui::MsgBox(QStringLiteral("The main database is not open."), ui::vbOKOnly, QStringLiteral("TYUtilities"));
}

// The albums whose deleted mark equals deleted, in name order: (ID, Name).
std::vector<std::pair<int32_t, QString>> Albums(dao::Database& database, bool deleted) {
    std::vector<std::pair<int32_t, QString>> albums;
    auto rs = database.OpenRecordset(QStringLiteral("tblAlbum"));
    rs->SetIndex(QStringLiteral("ByName"));
    if (rs->RecordCount() > 0) rs->MoveFirst();
    while (!rs->Eof()) {
        const dao::Value mark = rs->Field(QStringLiteral("IsDeleted"));
        // An album whose mark is null matches neither value of deleted, so it appears in neither
        // the live nor the deleted list. Any number other than zero counts as deleted.
        if (!mark.isNull() && (mark.toDouble() != 0.0) == deleted)
            albums.emplace_back(rs->Field(QStringLiteral("ID")).toInt(),
                                rs->Field(QStringLiteral("Name")).toString());
        rs->MoveNext();
    }
    rs->Close();
    return albums;
}

}  // namespace

// A type that is neither picture nor caption gives a null string, which shows as a blank entry
// when the list is loaded without details.
QString ElTypeName(int32_t elType) {
    if (tblPageElement::IsPictureType(elType)) return QStringLiteral("Photo");
    if (tblPageElement::IsCaptionType(elType)) return QStringLiteral("Caption");
    return {};
}

// The limit applies to the text before the suffix: 60 characters stay untouched, while 61 are cut
// to at most 60 and then get " .." on top, so a result can be 63 long.
QString ShortText60(const QString& text) {
    if (text.size() <= 60) return text;
    return common::LeftWhole(text, 60) + QStringLiteral(" ..");
}

// Halves go to the even neighbour under the default rounding mode: 512 bytes (0.5) give 0, 1536
// bytes (1.5) give 2 and 2560 bytes (2.5) give 2. A result of 0 can therefore also mean a very
// small file.
int32_t FileSizeKB(const QString& path) {
    if (!modCommon::FileExists(path)) return 0;
    return static_cast<int32_t>(std::nearbyint(double(QFileInfo(path).size()) / 1024.0));
}

void LoadListBoxWithAlbums(dao::Database& database, QListWidget& list, bool deleted) {
    Traced(QStringLiteral("modTYUtilities.LoadListBoxWithAlbums"), [&] {
        list.clear();
        for (const auto& [id, name] : Albums(database, deleted)) AddEntry(list, name, id);
    });
}

void LoadCboBoxWithAlbums(dao::Database& database, QComboBox& combo, int32_t albumID) {
    Traced(QStringLiteral("modTYUtilities.LoadCboBoxWithAlbums"), [&] {
        std::vector<std::pair<QString, int32_t>> entries;
        // Index 0 stands both for the first album and for an albumID that was not found, so an
        // unknown or deleted album ends on the first entry.
        int remembered = 0;
        for (const auto& [id, name] : Albums(database, false)) {
            entries.emplace_back(name, id);
            if (albumID > 0 && id == albumID) remembered = int(entries.size()) - 1;
        }
        FillCombo(combo, entries);
        // The choice is made after FillCombo has put the signals back. The index goes from -1 to a
        // real entry, so the window's handler hears of this one selection and of nothing before
        // it.
        if (combo.count() > 0) combo.setCurrentIndex(remembered > 0 ? remembered : 0);
    });
}

void LoadListBoxWithPEs(QListWidget& list, int32_t pageID, bool details) {
    Traced(QStringLiteral("modTYUtilities.LoadListBoxWithPEs"), [&] {
        list.clear();
        DatabaseRef& main = UtilDatabases::MainDatabase();
        if (!DBIsOpen(main)) {
            NoMainDatabase();
            return;
        }
        // The rows are read out completely and the statement is closed at the end of its block,
        // before PEDetails starts its own lookups and moves the table modules' records.
        std::vector<std::pair<int32_t, int32_t>> elements;  // ID, ElType
        {
            dao::Statement q(*main,
                             "SELECT ID, ElType FROM tblPageElement WHERE PageID = ? ORDER BY ZOrder, ID");
            // A null ElType becomes 0 here.
            q.Bind(1, int64_t(pageID));
            while (q.Next()) elements.emplace_back(int32_t(q.Int(0)), q.IsNull(1) ? 0 : int32_t(q.Int(1)));
        }
        for (const auto& [id, elType] : elements) {
            // PEDetails takes its flag by reference, so a variable is needed; false keeps this
            // call to describing.
            bool noDelete = false;
            const QString description = PEDetails(id, noDelete);
            AddEntry(list, details ? description : ElTypeName(elType), id);
        }
        // The first entry becomes current; in a list of several choices that chooses nothing.
        if (list.count() > 0) {
            const auto mode = list.selectionMode();
            if (mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection)
                list.selectionModel()->setCurrentIndex(list.model()->index(0, 0),
                                                       QItemSelectionModel::NoUpdate);
            else
                list.setCurrentRow(0);
        }
    });
}

// The flag is read but not changed. An element that is not found gives an empty text, and a
// missing clip or caption returns its marker at once, before the delete step, so nothing is
// deleted in that case.
QString PEDetails(int32_t pageElementID, bool& deleteRecords) {
    return Traced(QStringLiteral("modTYUtilities.PEDetails"), [&]() -> QString {
        using namespace tblPageElement;
        bool isNull = false;
        if (!tblPageElementFindByID(pageElementID)) return {};
        const int32_t elType = tblPageElementGetElType(isNull);
        QString description;
        if (IsPictureType(elType)) {
            if (!tblImageClip::tblImageClipFindByPageElementID(pageElementID))
                return QStringLiteral("** Missing Clip");
            // The lookups work on a current record: the clip's ID is fetched and the record made
            // current before its source image is read from it.
            const int32_t clipID = tblImageClip::tblImageClipIDFromPageElementID(pageElementID);
            tblImageClip::tblImageClipGoToID(clipID);
            bool sourceNull = false;
            const int32_t sourceID = tblImageClip::tblImageClipGetSourceImageID(sourceNull);
            // A clip naming a source row that is gone is described as missing, not an error.
            if (sourceNull || !tblSourceImage::tblSourceImageFindByID(sourceID)) {
                description = QStringLiteral("**Missing Source");
            } else {
                bool n = false;
                const QString fullName = tblSourceImage::tblSourceImageGetPath(n) + QStringLiteral("/") +
                                         tblSourceImage::tblSourceImageGetFileName(n);
                const QString sizePart = FileExistsNotBlank(fullName)
                                             ? QStringLiteral(" Size=") +
                                                   QString::number(FileSizeKB(fullName)) +
                                                   QStringLiteral("KB ")
                                             : QStringLiteral("** Missing File");
                description = fullName + QStringLiteral(" ") + sizePart;
            }
            // The frame hangs on the clip's ID, so it is looked up and its own ID kept while the
            // clip still exists. Without a frame, only the clip is deleted below.
            const bool hasFrame = tblImageFrame::tblImageFrameFindByImageClipID(clipID);
            int32_t frameID = 0;
            if (hasFrame) {
                bool n = false;
                frameID = tblImageFrame::tblImageFrameGetID(n);
            } else {
                description += QStringLiteral("**Missing Frame");
            }
            if (deleteRecords) {
                tblImageClip::tblImageClipDeleteByID(clipID);
                if (hasFrame) tblImageFrame::tblImageFrameDeleteByID(frameID);
            }
        } else if (IsCaptionType(elType)) {
            if (!tblCaption::tblCaptionFindByPageElementID(pageElementID))
                return QStringLiteral("** Missing Caption");
            // Captions follow the same order as clips: make the row current, read its text,
            // remember the extra row's ID, and only then delete.
            const int32_t captionID = tblCaption::tblCaptionIDFromPageElementID(pageElementID);
            tblCaption::tblCaptionGoToID(captionID);
            bool n = false;
            tblCaption::tblCaptionGetID(n);
            description = ShortText60(tblCaption::tblCaptionGetText(n));
            const bool hasExtra = tblCaptionExtra::tblCaptionExtraFindByCaptionID(captionID);
            int32_t extraID = 0;
            if (hasExtra)
                extraID = tblCaptionExtra::tblCaptionExtraGetID(n);
            else
                description += QStringLiteral("** Missing Extra");
            if (deleteRecords) {
                tblCaption::tblCaptionDeleteByID(captionID);
                if (hasExtra) tblCaptionExtra::tblCaptionExtraDeleteByID(extraID);
            }
        }
        return description;
    });
}

// Works in two passes over the list inside one transaction, first deleting the selected elements
// and then renumbering the others. The list widget itself is not changed, so the deleted entries
// stay in it until it is loaded again.
int32_t DeletePEsUsingListBox(QListWidget& list) {
    return Traced(QStringLiteral("modTYUtilities.DeletePEsUsingListBox"), [&]() -> int32_t {
        DatabaseRef& main = UtilDatabases::MainDatabase();
        if (list.count() == 0 || !DBIsOpen(main)) {
            if (!DBIsOpen(main))
                NoMainDatabase();
            else
                ui::MsgBox(QStringLiteral("There are no page elements to delete."), ui::vbOKOnly,
                           QStringLiteral("TYUtilities"));
            return 0;
        }
        // All of it or none: a failure part-way leaves the page as it was.
        dao::Transaction transaction(*main);
        {
            int32_t deleted = 0;
            for (int i = 0; i < list.count(); ++i) {
                QListWidgetItem* item = list.item(i);
                if (!item->isSelected()) continue;
                const int32_t id = item->data(Qt::UserRole).toInt();
                bool doDelete = true;
                // The content rows go first, because PEDetails starts from the page element row
                // and would return early once that row was gone.
                PEDetails(id, doDelete);
                // An element that no longer has a row is skipped, so the result counts rows found
                // and deleted, not selected entries.
                if (tblPageElement::tblPageElementFindByID(id)) {
                    tblPageElement::tblPageElementDeleteByID(id);
                    ++deleted;
                }
            }
            // List order is the old stacking order, bottom first. With A, B, C, D listed and B
            // selected, A gets 1, C gets 2 and D gets 3.
            int32_t z = 0;
            for (int i = 0; i < list.count(); ++i) {
                QListWidgetItem* item = list.item(i);
                if (item->isSelected()) continue;
                ++z;
                // The find also makes the row current, and tblPageElementPutZOrder, which is given
                // no ID, writes to that current row.
                if (tblPageElement::tblPageElementFindByID(item->data(Qt::UserRole).toInt()))
                    tblPageElement::tblPageElementPutZOrder(z);
            }
            transaction.Commit();
            return deleted;
        }
    });
}

void LoadCBOBoxWithPages(QComboBox& combo, int32_t pageCount, int32_t startPage) {
    Traced(QStringLiteral("modTYUtilities.LoadCBOBoxWithPages"), [&] {
        // The sign only carries the mark. With five pages and a start page of -3 the entries are
        // 1, 2, *3, 4, 5 and index 2 is selected; with 3 the star is absent.
        const int32_t magnitude = startPage < 0 ? -startPage : startPage;
        std::vector<std::pair<QString, int32_t>> entries;
        int remembered = 0;
        for (int32_t i = 1; i <= pageCount; ++i) {
            const QString text =
                (startPage < 0 && i == magnitude ? QStringLiteral("*") : QString()) + QString::number(i);
            entries.emplace_back(text, i);
            if (magnitude > 0 && magnitude == i) remembered = int(entries.size()) - 1;
        }
        FillCombo(combo, entries);
        // A start page of 0 leaves the combo box without a selection, while one beyond the page
        // count falls back to index 0, which is page 1.
        if (magnitude > 0 && combo.count() > 0) combo.setCurrentIndex(remembered);
    });
}

// The list starts at 0, so index and number agree: with a count of 5 there are six entries, and a
// preselect of 4 selects index 4. A preselect of 0 or less selects nothing, not the entry "0".
void LoadCboBoxWithPagesZero(QComboBox& combo, int32_t pageCount, int32_t preselect) {
    Traced(QStringLiteral("modTYUtilities.LoadCboBoxWithPagesZero"), [&] {
        std::vector<std::pair<QString, int32_t>> entries;
        int remembered = 0;
        for (int32_t i = 0; i <= pageCount; ++i) {
            entries.emplace_back(QString::number(i), i);
            if (preselect > 0 && preselect == i) remembered = int(entries.size()) - 1;
        }
        FillCombo(combo, entries);
        if (preselect > 0 && combo.count() > 0) combo.setCurrentIndex(remembered);
    });
}

}  // namespace modTYUtilities
