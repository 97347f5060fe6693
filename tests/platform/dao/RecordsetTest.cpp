// The table cursor: indexes and Seek, field reads and writes, Edit/AddNew/Update, bookmarks,
// Delete, and walks in index order.

#include <sqlite3.h>

#include <QDateTime>
#include <algorithm>
#include <optional>

#include "DaoFixture.h"
#include "platform/dao/DaoInternal.h"

using namespace daotest;

namespace {

// Drives one table cursor over tblThing and checks where it stands, what it reads and what it
// stores. SetUp opens a database and a recordset for each test; the helpers share db_ and rs_ with
// the test body, so F reads, and Walk moves, the very cursor under test. Raw writes through the
// same open database but past the layer's own checks. Tests choose an index before they Seek, and
// write in the order Edit or AddNew, SetField, then Update or CancelUpdate. Two tests make a table
// of their own and open a second recordset on it.
class RecordsetTest : public DaoTest {
protected:
    // Declared before rs_, so the recordset is destroyed first: members go in reverse order of
    // declaration.
    std::unique_ptr<dao::Database> db_;
    std::unique_ptr<dao::Recordset> rs_;

    // The override replaces the base SetUp, so it has to call it first; the recordset in turn
    // needs the database made just before it.
    void SetUp() override {
        DaoTest::SetUp();
        db_ = Make();
        rs_ = db_->OpenRecordset(QStringLiteral("tblThing"));
    }

    // Reads the current row, or the row being added after AddNew. With no current row the read
    // throws, which the tests catch through ErrorOf.
    dao::Value F(const char* name) const { return rs_->Field(QString::fromUtf8(name)); }

    // The IDs met walking the whole table in the current index, forwards or backwards.
    std::vector<int> Walk(bool forward = true) {
        std::vector<int> ids;
        if (forward) {
            rs_->MoveFirst();
            // Eof is asked before the first read, so an empty table gives an empty list instead of
            // NoCurrentRecord. The walk leaves the cursor past the last row; move or seek before
            // reading again.
            while (!rs_->Eof()) {
                ids.push_back(F("ID").toInt());
                rs_->MoveNext();
            }
        } else {
            rs_->MoveLast();
            // The mirror of the forward walk: it ends before the first row, again with no current
            // row.
            while (!rs_->Bof()) {
                ids.push_back(F("ID").toInt());
                rs_->MovePrevious();
            }
        }
        return ids;
    }

    // Runs SQL straight on the file, for values the layer itself would never write.
    void Raw(const char* sql) {
        // A failed ASSERT_EQ returns from Raw only; the calling test goes on.
        ASSERT_EQ(sqlite3_exec(dao::detail::RawHandle(*db_), sql, nullptr, nullptr, nullptr), SQLITE_OK);
    }
};

}  // namespace

// The three rows stand in a different order in each index: b1, a, b2 by ID; a, b1, b2 by name; b2
// (1, b), a (2, a), b1 (2, b) by Ordinal and Name. A Seek that used the wrong index would
// therefore land on another row.
TEST_F(RecordsetTest, SeekFindsTheFirstRowInIndexOrderOrSetsNoMatch) {
    const int b1 = AddRow(*rs_, {{"Name", QStringLiteral("b")}, {"Ordinal", 2}});
    const int a = AddRow(*rs_, {{"Name", QStringLiteral("a")}, {"Ordinal", 2}});
    const int b2 = AddRow(*rs_, {{"Name", QStringLiteral("b")}, {"Ordinal", 1}});

    rs_->SetIndex(QStringLiteral("ByName"));
    rs_->Seek(QStringLiteral("b"));
    ASSERT_FALSE(rs_->NoMatch());
    EXPECT_EQ(F("ID").toInt(), b1);  // two rows named "b": the lower rowid comes first

    rs_->SetIndex(QStringLiteral("ByOrdinalName"));
    rs_->Seek(2);
    EXPECT_EQ(F("ID").toInt(), a);  // leading key only: the first in (Ordinal, Name) order
    rs_->Seek(2, QStringLiteral("b"));
    EXPECT_EQ(F("ID").toInt(), b1);
    // The capital B must find the stored "b": the second key of a two-field index ignores case
    // too.
    rs_->Seek(1, QStringLiteral("B"));
    EXPECT_EQ(F("ID").toInt(), b2);

    // No row has Ordinal 3. The cursor stood on b2 before, so the checks below show that a miss
    // gives up the old row instead of staying on it.
    rs_->Seek(3, QStringLiteral("b"));
    EXPECT_TRUE(rs_->NoMatch());
    EXPECT_FALSE(rs_->HasCurrentRow());
    EXPECT_EQ(ErrorOf([&] { F("Name"); }), ErrNo::NoCurrentRecord);

    rs_->SetIndex(QStringLiteral("ByID"));
    rs_->Seek(a);
    EXPECT_EQ(F("Name").toString(), QStringLiteral("a"));
    rs_->Seek(999);
    EXPECT_TRUE(rs_->NoMatch());

    // Keys no row can hold find nothing; a key of the wrong kind is an error.
    rs_->Seek(a);
    // 2 to the power of 40 does not fit a 32-bit ID. It must count as not found, not be cut down
    // to some other number or raise an error. The Seek just before gives the miss a current row to
    // lose.
    rs_->Seek(qlonglong(1) << 40);
    EXPECT_TRUE(rs_->NoMatch());
    EXPECT_FALSE(rs_->HasCurrentRow());
    rs_->SetIndex(QStringLiteral("ByName"));
    // 300 characters are more than the 50 that Name holds, so no row can match.
    rs_->Seek(QString(300, QLatin1Char('b')));
    EXPECT_TRUE(rs_->NoMatch());
    rs_->SetIndex(QStringLiteral("ByOrdinalName"));
    // Text that is no number cannot be a key for Ordinal: Seek raises 3464 rather than setting
    // NoMatch.
    EXPECT_EQ(ErrorOf([&] { rs_->Seek(QStringLiteral("two")); }), 3464);
    rs_->SetIndex(QString());
    // Seek needs a chosen index; without one it raises 3019 even for a key that could exist.
    EXPECT_EQ(ErrorOf([&] { rs_->Seek(1); }), 3019);
}

// The rows are added as z, m, a. After m comes a in ID order but z in name order, so the step
// after the switch shows which index the cursor follows.
TEST_F(RecordsetTest, SetIndexKeepsTheCurrentRow) {
    AddRow(*rs_, {{"Name", QStringLiteral("z")}});
    const int middle = AddRow(*rs_, {{"Name", QStringLiteral("m")}});
    AddRow(*rs_, {{"Name", QStringLiteral("a")}});
    rs_->SetIndex(QStringLiteral("ByID"));
    rs_->Seek(middle);
    rs_->SetIndex(QStringLiteral("ByName"));
    EXPECT_EQ(rs_->Index(), QStringLiteral("ByName"));
    EXPECT_EQ(F("ID").toInt(), middle);
    rs_->MoveNext();  // and walks on in the new order
    EXPECT_EQ(F("Name").toString(), QStringLiteral("z"));
    EXPECT_EQ(ErrorOf([&] { rs_->SetIndex(QStringLiteral("ByNothing")); }), ErrNo::ItemNotFound);
}

TEST_F(RecordsetTest, TextKeysCompareWithoutRegardToCase) {
    const int e = AddRow(*rs_, {{"Name", QStringLiteral("\u00e9t\u00e9")}});  // "été"
    AddRow(*rs_, {{"Name", QStringLiteral("Zebra")}});
    AddRow(*rs_, {{"Name", QStringLiteral("apple")}});
    rs_->SetIndex(QStringLiteral("ByName"));
    // SQLite's built-in NOCASE folds only the letters A to Z, so this match needs a comparison
    // that knows accented letters as well.
    rs_->Seek(QStringLiteral("\u00c9T\u00c9"));  // "ÉTÉ"
    ASSERT_FALSE(rs_->NoMatch());
    EXPECT_EQ(F("ID").toInt(), e);
    rs_->Seek(QStringLiteral("ZEBRA"));
    EXPECT_FALSE(rs_->NoMatch());
    rs_->Seek(QStringLiteral("Apple"));
    EXPECT_FALSE(rs_->NoMatch());
    // In plain byte order the capital Z of "Zebra" would come before the small a of "apple"; the
    // first row tells the two orders apart.
    rs_->MoveFirst();
    EXPECT_EQ(F("Name").toString(), QStringLiteral("apple"));  // "apple" < "Zebra" < "été"
}

TEST_F(RecordsetTest, FieldReadsNeedACurrentRow) {
    // An empty table: no current row, both ends at once.
    EXPECT_TRUE(rs_->Bof());
    EXPECT_TRUE(rs_->Eof());
    EXPECT_EQ(ErrorOf([&] { F("Name"); }), ErrNo::NoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { rs_->Edit(); }), ErrNo::NoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { rs_->Delete(); }), ErrNo::NoCurrentRecord);
    // Moving in an empty table is no error, unlike reading, editing or deleting.
    rs_->MoveFirst();
    EXPECT_TRUE(rs_->Eof());
    EXPECT_EQ(rs_->RecordCount(), 0);
    // The table is still empty, yet the answer is ItemNotFound: an unknown field name is reported
    // ahead of the lacking row.
    EXPECT_EQ(ErrorOf([&] { F("NoSuchField"); }), ErrNo::ItemNotFound);
}

TEST_F(RecordsetTest, DeleteRemovesTheCurrentRowOnly) {
    const int a = AddRow(*rs_, {{"Name", QStringLiteral("a")}});
    const int b = AddRow(*rs_, {{"Name", QStringLiteral("b")}});
    const int c = AddRow(*rs_, {{"Name", QStringLiteral("c")}});
    rs_->SetIndex(QStringLiteral("ByID"));
    rs_->Seek(b);
    rs_->Delete();
    // After Delete the cursor has no row to read or edit, but it keeps the place, which the
    // MoveNext below relies on.
    EXPECT_EQ(ErrorOf([&] { F("Name"); }), ErrNo::NoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { rs_->Edit(); }), ErrNo::NoCurrentRecord);
    EXPECT_EQ(rs_->RecordCount(), 2);
    // A walk goes on from where the deleted row stood.
    rs_->MoveNext();
    EXPECT_EQ(F("ID").toInt(), c);
    rs_->Seek(b);
    EXPECT_TRUE(rs_->NoMatch());
    rs_->Seek(a);
    EXPECT_FALSE(rs_->NoMatch());
    // The auto-number never gives a number twice, also not the highest one deleted.
    rs_->Seek(c);
    rs_->Delete();
    // Only a is left here. With IDs 1, 2 and 3 a plain rowid would hand out 2 again; the
    // auto-number goes on with 4.
    EXPECT_EQ(AddRow(*rs_, {{"Name", QStringLiteral("d")}}), c + 1);
}

TEST_F(RecordsetTest, AddNewLeavesTheCurrentRowAndLastModifiedNamesTheNewOne) {
    // Def gets 1, not its default 7, so that a read during AddNew shows whether it comes from this
    // row or from the new one.
    const int first = AddRow(*rs_, {{"Name", QStringLiteral("first")}, {"Def", 1}});
    rs_->SetIndex(QStringLiteral("ByID"));
    rs_->Seek(first);

    rs_->AddNew();
    rs_->SetField(QStringLiteral("Name"), QStringLiteral("second"));
    EXPECT_EQ(F("Name").toString(), QStringLiteral("second"));  // the row being added
    EXPECT_EQ(F("Def").toInt(), 7);                             // its default until assigned
    // The auto-number is not known before Update stores the row.
    EXPECT_TRUE(F("ID").isNull());
    rs_->Update();
    EXPECT_EQ(F("ID").toInt(), first);  // still the row that was current
    EXPECT_EQ(F("Name").toString(), QStringLiteral("first"));

    // Update did not move the cursor, so the bookmark from LastModified is the way to the new row.
    rs_->SetBookmark(rs_->LastModified());
    EXPECT_EQ(F("ID").toInt(), first + 1);
    EXPECT_EQ(F("Name").toString(), QStringLiteral("second"));
    EXPECT_EQ(F("Def").toInt(), 7);      // the default, stored
    EXPECT_TRUE(F("Ordinal").isNull());  // no default: Null
    EXPECT_TRUE(F("Flag").isNull());
    EXPECT_EQ(rs_->GetBookmark(), rs_->LastModified());

    // Edit: the assigned fields are stored at once; LastModified names the edited row.
    rs_->Seek(first);
    rs_->Edit();
    rs_->SetField(QStringLiteral("Ordinal"), 3);
    rs_->Update();
    // A bookmark equals the row's ID in this table.
    EXPECT_EQ(rs_->LastModified(), dao::Bookmark(first));
    EXPECT_EQ(F("Ordinal").toInt(), 3);

    // CancelUpdate drops the assignments.
    rs_->Edit();
    rs_->SetField(QStringLiteral("Ordinal"), 4);
    rs_->CancelUpdate();
    EXPECT_EQ(F("Ordinal").toInt(), 3);
    // An AddNew given up before Update stores no row, so the count stays at 2.
    rs_->AddNew();
    rs_->CancelUpdate();
    EXPECT_EQ(rs_->RecordCount(), 2);

    // Update and SetField need an open Edit or AddNew; the CancelUpdate above closed the last one,
    // so both raise 3020.
    EXPECT_EQ(ErrorOf([&] { rs_->Update(); }), 3020);
    EXPECT_EQ(ErrorOf([&] { rs_->SetField(QStringLiteral("Name"), QStringLiteral("x")); }), 3020);
    // Even inside an Edit the auto-number cannot be assigned.
    rs_->Edit();
    EXPECT_EQ(ErrorOf([&] { rs_->SetField(QStringLiteral("ID"), 77); }), dao::detail::Err::FieldNotUpdatable);
    rs_->CancelUpdate();
    // A bookmark that names no stored row raises 3159.
    EXPECT_EQ(ErrorOf([&] { rs_->SetBookmark(12345); }), 3159);
}

TEST_F(RecordsetTest, ValuesComeBackInTheFieldsTypes) {
    const QDateTime when(QDate(2004, 3, 15), QTime(13, 45, 30));
    rs_->AddNew();
    rs_->SetField(QStringLiteral("Name"), QStringLiteral("typed"));
    rs_->SetField(QStringLiteral("Ordinal"), QStringLiteral("12"));  // texts are converted
    rs_->SetField(QStringLiteral("Small"), 2.5);                     // half to even
    rs_->SetField(QStringLiteral("Flag"), QStringLiteral("False"));
    rs_->SetField(QStringLiteral("Amount"), QStringLiteral("1440.25"));
    rs_->SetField(QStringLiteral("When"), when);
    rs_->SetField(QStringLiteral("Notes"), 42);
    rs_->Update();
    rs_->SetBookmark(rs_->LastModified());

    struct Case {
        const char* field;
        QMetaType::Type type;
        dao::Value expected;
    } cases[] = {
        {"Ordinal", QMetaType::Int, 12},      {"Small", QMetaType::Int, 2},
        {"Flag", QMetaType::Bool, false},     {"Amount", QMetaType::Double, 1440.25},
        {"When", QMetaType::QDateTime, when}, {"Notes", QMetaType::QString, QStringLiteral("42")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const dao::Value v = F(c.field);
        // The type is checked apart from the value, so that an equal number in another type does
        // not pass.
        EXPECT_EQ(v.typeId(), int(c.type));
        EXPECT_EQ(v, c.expected);
    }

    // Booleans are stored as -1 and 0, whatever they were given as.
    auto stored = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(dao::detail::RawHandle(*db_), sql, -1, &s, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(s), SQLITE_ROW);
        // The text belongs to the statement and is gone after sqlite3_finalize, so it is copied
        // into a QString first.
        const QString r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return r;
    };
    // typeof shows the storage class beside the value: the text "False" was stored as the integer
    // 0, not as text. The query has no WHERE because the table holds a single row.
    EXPECT_EQ(stored("SELECT typeof(Flag) || ':' || Flag FROM tblThing"), QStringLiteral("integer:0"));
    for (const dao::Value& truth : {dao::Value(true), dao::Value(QStringLiteral("True")), dao::Value(-1)}) {
        // Each Update ends its Edit, so every round opens a new one on the same row.
        rs_->Edit();
        rs_->SetField(QStringLiteral("Flag"), truth);
        rs_->Update();
        EXPECT_EQ(stored("SELECT typeof(Flag) || ':' || Flag FROM tblThing"), QStringLiteral("integer:-1"));
        EXPECT_EQ(F("Flag"), dao::Value(true));
    }

    // Values a field cannot take are refused.
    rs_->Edit();
    // SetField itself refuses, before any Update: 40000 is above the 16-bit limit of 32767,
    // "twelve" is no number, and 51 characters are one more than Name holds.
    EXPECT_EQ(ErrorOf([&] { rs_->SetField(QStringLiteral("Small"), 40000); }), ErrNo::Overflow);
    EXPECT_EQ(ErrorOf([&] { rs_->SetField(QStringLiteral("Ordinal"), QStringLiteral("twelve")); }), 3421);
    EXPECT_EQ(ErrorOf([&] { rs_->SetField(QStringLiteral("Name"), QString(51, QLatin1Char('x'))); }), 3163);
    rs_->CancelUpdate();
}

TEST_F(RecordsetTest, IntegerReadsOutsideSixteenBitsOverflow) {
    AddRow(*rs_, {{"Name", QStringLiteral("big")}});
    rs_->MoveFirst();
    // SetField would refuse 40000, so raw SQL puts it there. The cursor does not move between the
    // two updates, so each read has to fetch the value stored now. -32768 is the lowest that still
    // fits.
    Raw("UPDATE tblThing SET Small = 40000");
    EXPECT_EQ(ErrorOf([&] { F("Small"); }), ErrNo::Overflow);
    Raw("UPDATE tblThing SET Small = -32768");
    EXPECT_EQ(F("Small").toInt(), -32768);
}

TEST_F(RecordsetTest, ValuesWithQuotesAndSqlRoundTrip) {
    const QString nasty = QStringLiteral("O'Brien \"quoted\"; DROP TABLE tblThing; --");
    // The text has 41 characters, so left(50) keeps it whole; the cut only holds it within the
    // size of Name should it grow. The same text then serves as a Seek key, so both ways into the
    // engine meet the quotes.
    const int id = AddRow(*rs_, {{"Name", nasty.left(50)}, {"Notes", nasty}});
    rs_->SetIndex(QStringLiteral("ByName"));
    rs_->Seek(nasty.left(50));
    ASSERT_FALSE(rs_->NoMatch());
    EXPECT_EQ(F("ID").toInt(), id);
    EXPECT_EQ(F("Notes").toString(), nasty);
    EXPECT_TRUE(db_->TableExists(QStringLiteral("tblThing")));
    EXPECT_EQ(rs_->RecordCount(), 1);
}

TEST_F(RecordsetTest, UniqueTextIndexRefusesAValueDifferingOnlyInCase) {
    db_->CreateTable({QStringLiteral("tblUnique"),
                      {[] {
                           auto id = Field("ID", dao::FieldType::Long);
                           id.AutoIncrement = true;
                           return id;
                       }(),
                       Field("Name", dao::FieldType::Text, 20)},
                      {Index("ByID", {QStringLiteral("ID")}, true),
                       Index("ByName", {QStringLiteral("Name")}, false, true)}});
    auto rs = db_->OpenRecordset(QStringLiteral("tblUnique"));
    AddRow(*rs, {{"Name", QStringLiteral("\u00e9cole")}});
    rs->AddNew();
    rs->SetField(QStringLiteral("Name"), QStringLiteral("\u00c9COLE"));
    // The clash shows at Update, when the row is stored, not when the field is assigned.
    EXPECT_EQ(ErrorOf([&] { rs->Update(); }), dao::detail::Err::DuplicateKey);
    rs->CancelUpdate();
    EXPECT_EQ(rs->RecordCount(), 1);
}

TEST_F(RecordsetTest, WalksFollowTheIndexWithNullsFirst) {
    // Rows with repeated, differently cased and Null keys in both fields of a two-field index.
    const std::optional<int> ordinals[] = {3, std::nullopt, 1, 3, std::nullopt, 2, 1, 3,
                                           2, std::nullopt, 1, 3};
    const std::optional<QString> names[] = {
        QStringLiteral("b"), QStringLiteral("a"),      std::nullopt,        QStringLiteral("B"),
        std::nullopt,        QStringLiteral("\u00e9"), QStringLiteral("a"), std::nullopt,
        QStringLiteral("E"), QStringLiteral("A"),      QStringLiteral("a"), QStringLiteral("c")};
    struct Row {
        int id;
        std::optional<int> ordinal;
        std::optional<QString> name;
    };
    std::vector<Row> rows;
    for (size_t i = 0; i < std::size(ordinals); ++i) {
        rs_->AddNew();
        // A field without a value is not assigned at all and is stored as Null.
        if (ordinals[i]) rs_->SetField(QStringLiteral("Ordinal"), *ordinals[i]);
        if (names[i]) rs_->SetField(QStringLiteral("Name"), *names[i]);
        rs_->Update();
        // The ID is taken from LastModified, since AddNew and Update leave the cursor where it
        // was.
        rows.push_back({int(rs_->LastModified()), ordinals[i], names[i]});
    }
    auto nameLess = [](const std::optional<QString>& a, const std::optional<QString>& b) {
        // True only for Null against a text. Two Nulls compare equal, as the sort needs, and then
        // stay in ID order.
        if (!a || !b) return !a && b;
        return QString::compare(*a, *b, Qt::CaseInsensitive) < 0;
    };
    // Works out the expected walk from the test's own copy of the rows, independent of the
    // engine's indexes.
    auto expect = [&](auto less) {
        std::vector<Row> sorted = rows;
        std::stable_sort(sorted.begin(), sorted.end(), less);  // stable: ties stay in ID order
        std::vector<int> ids;
        for (const Row& r : sorted) ids.push_back(r.id);
        return ids;
    };
    // With the rows numbered 1 to 12 as added: Nulls 3, 5, 8, then a 2, 7, 10, 11, b 1, 4, c 12, E
    // 9 and é 6.
    const std::vector<int> byName =
        expect([&](const Row& a, const Row& b) { return nameLess(a.name, b.name); });
    // With the same numbers: 5, 2, 10 without an Ordinal, then 3, 7, 11 for 1, then 9, 6 for 2,
    // then 8, 1, 4, 12 for 3.
    const std::vector<int> byOrdinalName = expect([&](const Row& a, const Row& b) {
        if (a.ordinal != b.ordinal) return a.ordinal < b.ordinal;  // nullopt first
        return nameLess(a.name, b.name);
    });

    rs_->SetIndex(QStringLiteral("ByName"));
    EXPECT_EQ(Walk(), byName);
    // A full reversal turns the ties round too: among equal keys the backward walk meets the
    // higher ID first.
    std::vector<int> reversed(byName.rbegin(), byName.rend());
    EXPECT_EQ(Walk(false), reversed);

    rs_->SetIndex(QStringLiteral("ByOrdinalName"));
    EXPECT_EQ(Walk(), byOrdinalName);
    reversed.assign(byOrdinalName.rbegin(), byOrdinalName.rend());
    EXPECT_EQ(Walk(false), reversed);

    rs_->SetIndex(QStringLiteral("ByID"));
    std::vector<int> byID;
    for (const Row& r : rows) byID.push_back(r.id);
    EXPECT_EQ(Walk(), byID);
    EXPECT_EQ(rs_->RecordCount(), int(rows.size()));

    // Past either end there is no current row; a step back from the end finds the last row.
    rs_->MoveLast();
    // Stepping off the last row is allowed and sets Eof; only the next MoveNext, with no row to
    // leave, is an error.
    rs_->MoveNext();
    EXPECT_TRUE(rs_->Eof());
    EXPECT_EQ(ErrorOf([&] { F("ID"); }), ErrNo::NoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { rs_->MoveNext(); }), ErrNo::NoCurrentRecord);
    rs_->MovePrevious();
    EXPECT_EQ(F("ID").toInt(), byID.back());
}

TEST_F(RecordsetTest, WalkFollowsKeysAsTheyAreStoredNow) {
    // Name stays Null in all five rows, so Ordinal alone decides their order.
    for (int i = 1; i <= 5; ++i) AddRow(*rs_, {{"Ordinal", i * 10}});
    rs_->SetIndex(QStringLiteral("ByOrdinalName"));
    rs_->MoveFirst();  // 10
    rs_->MoveNext();   // 20
    // The row moves to the end of the order: the walk goes on after its new place.
    rs_->Edit();
    rs_->SetField(QStringLiteral("Ordinal"), 60);
    rs_->Update();
    // The keys are now 10, 30, 40, 50, 60 and the cursor stands on 60, so nothing follows; 30 to
    // 50 are passed over.
    rs_->MoveNext();
    EXPECT_TRUE(rs_->Eof());

    // Renumbering every row while walking visits each row once when the keys only grow less.
    rs_->MoveFirst();
    std::vector<int> seen;
    while (!rs_->Eof()) {
        seen.push_back(F("Ordinal").toInt());
        rs_->Edit();
        // Lowering by 5 never passes a neighbour, as the keys lie at least 10 apart: 30 becomes 25
        // and the next stored key is 40. A larger cut could set a row before ones already seen and
        // meet them again.
        rs_->SetField(QStringLiteral("Ordinal"), F("Ordinal").toInt() - 5);
        rs_->Update();
        rs_->MoveNext();
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 30, 40, 50, 60}));

    // Deleting while walking removes every row.
    rs_->MoveFirst();
    while (!rs_->Eof()) {
        // Delete keeps the place, so the MoveNext after it reaches the following row without
        // skipping one.
        rs_->Delete();
        rs_->MoveNext();
    }
    EXPECT_EQ(rs_->RecordCount(), 0);
}

TEST_F(RecordsetTest, IgnoreNullsIndexLeavesNullKeysOut) {
    db_->CreateTable({QStringLiteral("tblCoded"),
                      {[] {
                           auto id = Field("ID", dao::FieldType::Long);
                           id.AutoIncrement = true;
                           return id;
                       }(),
                       Field("Code", dao::FieldType::Long)},
                      {Index("ByID", {QStringLiteral("ID")}, true),
                       Index("ByCode", {QStringLiteral("Code")}, false, true, true)}});
    auto rs = db_->OpenRecordset(QStringLiteral("tblCoded"));
    const int none1 = AddRow(*rs, {});
    const int two = AddRow(*rs, {{"Code", 2}});
    // A second row without a Code is accepted although ByCode is unique: rows left out of the
    // index cannot clash in it.
    AddRow(*rs, {});
    const int one = AddRow(*rs, {{"Code", 1}});
    rs->SetIndex(QStringLiteral("ByCode"));
    std::vector<int> ids;
    // Two of the four rows are met, Code 1 before Code 2 although it was added later.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) ids.push_back(rs->Field(QStringLiteral("ID")).toInt());
    EXPECT_EQ(ids, (std::vector<int>{one, two}));
    rs->Seek(dao::Value());
    EXPECT_TRUE(rs->NoMatch());
    rs->SetBookmark(none1);  // a bookmark still reaches a row the index leaves out
    EXPECT_EQ(rs->Field(QStringLiteral("ID")).toInt(), none1);
    // The count is of the table's rows, not of those in the current index.
    EXPECT_EQ(rs->RecordCount(), 4);
}
