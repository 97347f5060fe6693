// A text exactly as long as its field is stored and read back whole, in plain and in accented
// letters (two bytes each in the file); one character more is refused.

#include "DaoFixture.h"

using namespace daotest;

namespace {

class FieldSizeTest : public DaoTest {};

TEST_F(FieldSizeTest, ATextOfTheFieldsFullLengthRoundTrips) {
    auto db = Make();  // Name holds 50 characters
    auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
    struct Case {
        QChar Letter;
        const char* What;
    };
    const Case cases[] = {
        {QLatin1Char('a'), "ASCII"}, {QChar(0x00E9), "accented"}, {QChar(0x0416), "Cyrillic"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const QString full(50, c.Letter);
        const int id = AddRow(*rs, {{"Name", full}});
        rs->SetIndex(QStringLiteral("ByID"));
        rs->Seek(id);
        ASSERT_FALSE(rs->NoMatch());
        EXPECT_EQ(rs->Field(QStringLiteral("Name")).toString(), full);
        // Through Edit as well, and found again by its whole value.
        rs->Edit();
        rs->SetField(QStringLiteral("Name"), full.toUpper());
        rs->Update();
        EXPECT_EQ(rs->Field(QStringLiteral("Name")).toString(), full.toUpper());
        rs->SetIndex(QStringLiteral("ByName"));
        rs->Seek(full);
        EXPECT_FALSE(rs->NoMatch());

        rs->Edit();
        EXPECT_EQ(ErrorOf([&] { rs->SetField(QStringLiteral("Name"), full + c.Letter); }), 3163);
        rs->CancelUpdate();
    }
    db->Close();
    auto again = Reopen(true);
    auto rs2 = again->OpenRecordset(QStringLiteral("tblThing"));
    rs2->SetIndex(QStringLiteral("ByID"));
    rs2->Seek(2);
    EXPECT_EQ(rs2->Field(QStringLiteral("Name")).toString(), QString(50, QChar(0x00C9)));
}

}  // namespace
