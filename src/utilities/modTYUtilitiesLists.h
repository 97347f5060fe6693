#pragma once
// The album, page and page element lists of the utilities' tool windows, filled from an album
// database; each entry keeps an integer (album ID, page number, page element ID) that the windows
// read instead of its text. Also the one-line description of a page element with its records,
// the deletion of the elements chosen in a list, and three small text and file routines.

#include <QString>
#include <cstdint>

#include "platform/dao/Dao.h"

class QComboBox;
class QListWidget;

namespace modTYUtilities {

// The albums of the database whose deleted mark equals deleted, by name; nothing selected.
void LoadListBoxWithAlbums(dao::Database& database, QListWidget& list, bool deleted);
// The live albums by name; selects the album albumID, else the first entry.
void LoadCboBoxWithAlbums(dao::Database& database, QComboBox& combo, int32_t albumID);
// The page elements of one page of the main database, bottom first: their descriptions when
// details is on, else their type names. The first entry becomes current.
void LoadListBoxWithPEs(QListWidget& list, int32_t pageID, bool details);
// Deletes the selected elements of a list filled by LoadListBoxWithPEs with their content rows,
// renumbers the rest 1, 2, 3, ... in their order; the number of page element rows deleted.
int32_t DeletePEsUsingListBox(QListWidget& list);
// Pages 1..count; a negative start page is marked "*"; the start page's entry is selected.
void LoadCBOBoxWithPages(QComboBox& combo, int32_t pageCount, int32_t startPage);
// Numbers 0..count; preselect above 0 selects that entry (or "0" when beyond the count).
void LoadCboBoxWithPagesZero(QComboBox& combo, int32_t pageCount, int32_t preselect);
// One line describing the element and its records; with deleteRecords also deletes its content
// rows (never the page element row itself, never the shared source image row). Every row is
// looked up before anything is deleted; a missing one shows as its marker.
QString PEDetails(int32_t pageElementID, bool& deleteRecords);

QString ElTypeName(int32_t elType);
QString ShortText60(const QString& text);
// The file's size in KB, rounded half to even; 0 for a missing file.
int32_t FileSizeKB(const QString& path);

}  // namespace modTYUtilities
