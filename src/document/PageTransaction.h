#pragma once
// One database transaction around a multi-row change of a page or an album (adding, duplicating
// and deleting elements, z-order moves and restacks, deleting a page, renumbering pages): either
// every row of the change is written or none is. An error ends the program before the commit;
// closing the database then rolls the change back, and a kill of the process leaves it unwritten.
// Where the error unwinds instead (the tests' process end), the guard rolls back itself.
// Transactions nest (an inner one is a savepoint of the outer).

#include "platform/dao/Dao.h"
#include "src/document/PageHost.h"

namespace document {

class PageTransaction {
public:
    PageTransaction() : m_Transaction(Database()) {}
    PageTransaction(const PageTransaction&) = delete;
    PageTransaction& operator=(const PageTransaction&) = delete;

    // Commits with the engine's force-flush option.
    void Commit() { m_Transaction.Commit(true); }

private:
    static dao::Database& Database() {
        dao::Database* database = Store().Database();
        if (!database) RaiseObjectNotSet();
        return *database;
    }
    dao::Transaction m_Transaction;
};

}  // namespace document
