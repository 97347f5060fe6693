#include "src/db/tblPageElement.h"

#include <algorithm>
#include <limits>

namespace tblPageElement {
TY_TABLE_MODULE(tblPageElement)
TY_DEFINE_COMMON(tblPageElement)
TY_DEFINE_DELETEBYID(tblPageElement)
TBLPAGEELEMENT_FIELDS(TY_DEFINE_FIELD)

namespace {
const QString kPageID = QStringLiteral("PageID");
const QString kZOrder = QStringLiteral("ZOrder");

// An element met on the walk of a page's stack, with where the cursor finds it again.
struct Stacked {
    int32_t ZOrder;
    dao::Bookmark Row;
};

bool OnPage(dao::Recordset& rs, int32_t pageID) {
    const dao::Value v = rs.Field(kPageID);
    return !v.isNull() && db::FromValue<int32_t>(v) == pageID;
}

void WriteZOrder(db::Cursor& c, dao::Bookmark row, int32_t zOrder) {
    c.rs().SetBookmark(row);
    db::PutValue(c, "ZOrder", dao::Value(int(zOrder)));
}

// Gives the listed elements the z-orders of their places (1 to their count), so that the place
// above them is free for the element being taken back. The elements that move go through
// temporary z-orders below every number the page holds, so no two elements of the page ever
// share a z-order, even where older data already has two elements on one number.
void CloseStack(db::Cursor& c, int32_t pageID, const std::vector<Stacked>& stack) {
    dao::Recordset& rs = c.rs();
    // The page's lowest z-order stands first in index order, after the rows without one.
    int32_t lowest = 0;
    if (db::Seek(c, "ByPageID", dao::Value(int(pageID)))) {
        while (!rs.Eof() && OnPage(rs, pageID)) {
            const dao::Value z = rs.Field(kZOrder);
            if (!z.isNull()) {
                lowest = std::min(lowest, db::FromValue<int32_t>(z));
                break;
            }
            rs.MoveNext();
        }
    }
    std::vector<size_t> moving;
    for (size_t i = 0; i < stack.size(); ++i)
        if (stack[i].ZOrder != int32_t(i + 1)) moving.push_back(i);
    if (int64_t(lowest) - int64_t(moving.size()) < std::numeric_limits<int32_t>::min())
        throw ProgramError(ErrNo::Overflow, QStringLiteral("Overflow"));
    int32_t temporary = lowest;
    for (size_t i : moving) WriteZOrder(c, stack[i].Row, --temporary);
    for (size_t i : moving) WriteZOrder(c, stack[i].Row, int32_t(i + 1));
}
}  // namespace

bool tblPageElementFindByID(int32_t id) {
    return Traced(TY_TRACE(tblPageElement, tblPageElementFindByID),
                  [&] { return db::Seek(cur(), "ByID", dao::Value(int(id))); });
}

int32_t tblPageElementFillArray(std::vector<int32_t>& ids, int32_t pageID) {
    return Traced(TY_TRACE(tblPageElement, tblPageElementFillArray), [&]() -> int32_t {
        ids.assign(1, 0);
        db::Cursor& c = cur();
        if (!db::Seek(c, "ByPageID", dao::Value(int(pageID)), dao::Value(1))) return 0;
        dao::Recordset& rs = c.rs();
        std::vector<Stacked> stack;
        int32_t count = 0;
        for (;;) {
            ids.push_back(db::CurrentID(c));
            stack.push_back({db::FromValue<int32_t>(rs.Field(kZOrder)), rs.GetBookmark()});
            ++count;
            rs.MoveNext();
            if (rs.Eof() || !OnPage(rs, pageID)) break;
        }

        // Take back the first element parked at 0: it goes on top of the others.
        if (db::Seek(c, "ByPageID", dao::Value(int(pageID)), dao::Value(0))) {
            const dao::Bookmark parked = rs.GetBookmark();
            ids.push_back(db::CurrentID(c));
            ++count;
            // With a gap in the z-orders below, the top place can still be held by another
            // element of the page: close the gaps first rather than give two elements one number.
            const bool held =
                std::any_of(stack.begin(), stack.end(), [&](const Stacked& s) { return s.ZOrder == count; });
            if (held) CloseStack(c, pageID, stack);
            WriteZOrder(c, parked, count);
        }
        return count;
    });
}

int32_t tblPageElementCreate(int32_t pageID, int32_t zOrder, int32_t elType) {
    return Traced(TY_TRACE(tblPageElement, tblPageElementCreate), [&] {
        return db::Create(cur(), {{"PageID", dao::Value(int(pageID))},
                                  {"ZOrder", dao::Value(int(zOrder))},
                                  {"ElType", dao::Value(int(elType))}});
    });
}
}  // namespace tblPageElement
