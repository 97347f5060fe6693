// Values kept from a statement's row and bound into another statement later.

#include "DaoFixture.h"
#include "platform/dao/Statement.h"

using namespace daotest;

namespace {

// Every storage class, the empty text and the empty blob among them, comes back as it was stored
// after the statement it was read from moved on and was reset.
TEST_F(DaoTest, KeptValuesBindBackAsTheyWereStored) {
    auto db = Make();
    dao::Statement(*db, "CREATE TABLE t (v)").Run();
    const char* const cases[] = {"42",  "-9223372036854775808", "1.5", "'text é'", "''", "X'00FF10'", "X''",
                                 "NULL"};
    for (const char* literal : cases)
        dao::Statement(*db, QByteArray("INSERT INTO t VALUES (") + literal + ")").Run();

    std::vector<dao::KeptValue> kept;
    {
        dao::Statement read(*db, "SELECT v FROM t ORDER BY rowid");
        while (read.Next()) kept.emplace_back(read, 0);
    }
    ASSERT_EQ(kept.size(), std::size(cases));
    kept.emplace_back();  // an empty one binds Null

    dao::Statement check(*db, "SELECT typeof(?1), quote(?1)");
    for (size_t i = 0; i < kept.size(); ++i) {
        const QByteArray literal = i < std::size(cases) ? QByteArray(cases[i]) : QByteArray("NULL");
        SCOPED_TRACE(literal.constData());
        dao::Statement expected(*db, "SELECT typeof(" + literal + "), quote(" + literal + ")");
        ASSERT_TRUE(expected.Next());
        check.Bind(1, kept[i]);
        ASSERT_TRUE(check.Next());
        EXPECT_EQ(check.Text(0), expected.Text(0));
        EXPECT_EQ(check.Text(1), expected.Text(1));
        check.Reset();
    }
}

}  // namespace
