// A column of one statement's row bound into another statement.

#include "DaoFixture.h"
#include "platform/dao/Statement.h"

using namespace daotest;

namespace {

// Every storage class, the empty text and the empty blob among them, is bound as it was stored.
TEST_F(DaoTest, ABoundColumnKeepsItsStoredClassAndValue) {
    auto db = Make();
    dao::Statement(*db, "CREATE TABLE t (v)").Run();
    const char* const cases[] = {"42",  "-9223372036854775808", "1.5", "'text é'", "''", "X'00FF10'", "X''",
                                 "NULL"};
    for (const char* literal : cases)
        dao::Statement(*db, QByteArray("INSERT INTO t VALUES (") + literal + ")").Run();

    dao::Statement read(*db, "SELECT v FROM t ORDER BY rowid");
    dao::Statement check(*db, "SELECT typeof(?1), quote(?1)");
    for (const char* literal : cases) {
        SCOPED_TRACE(literal);
        ASSERT_TRUE(read.Next());
        dao::Statement expected(*db, QByteArray("SELECT typeof(") + literal + "), quote(" + literal + ")");
        ASSERT_TRUE(expected.Next());
        check.BindColumn(1, read, 0);
        ASSERT_TRUE(check.Next());
        EXPECT_EQ(check.Text(0), expected.Text(0));
        EXPECT_EQ(check.Text(1), expected.Text(1));
        check.Reset();
    }
    EXPECT_FALSE(read.Next());
}

}  // namespace
