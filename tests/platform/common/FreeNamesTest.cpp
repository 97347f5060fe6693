// The names the programs choose for new files and folders: any entry takes a name (a file, a
// folder, a link, dangling or not), a name found taken is never offered again, and a name that
// keeps being taken at the moment a file goes to take it ends the search after a bounded number
// of names.

#include <gtest/gtest.h>

#include <QDir>

#include "ShortFolder.h"
#include "TakenEntries.h"
#include "platform/common/WholeFile.h"

namespace {

using testsupport::EntryKind;
using testsupport::kTakenEntries;

class FreeNamesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(dir_.Problem(), ""); }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // "page 1", "page 2", ... in the folder, serials 1 to `last`.
    common::FreeNames Pages(int last) const {
        const QString folder = dir_.path();
        return common::FreeNames([folder](int n) { return folder + QStringLiteral("/page %1").arg(n); }, 1,
                                 last);
    }
    testsupport::TemporaryFolder dir_{testsupport::PictureFolderTemplate(QStringLiteral("ty-free-names"))};
};

TEST_F(FreeNamesTest, EveryKindOfEntryTakesItsNameAndStaysAsItWas) {
    EXPECT_FALSE(common::NameTaken(Path(QStringLiteral("page 1"))));
    EXPECT_FALSE(common::NameTaken(QString()));
    for (const auto& entry : kTakenEntries) {
        SCOPED_TRACE(entry.what);
        const QString first = Path(QStringLiteral("page 1"));
        ASSERT_EQ(testsupport::PlantEntry(entry.kind, first), "");
        EXPECT_TRUE(common::NameTaken(first));
        common::FreeNames names = Pages(9);
        EXPECT_EQ(names.Next(), Path(QStringLiteral("page 2")));
        EXPECT_EQ(testsupport::EntryChange(entry.kind, first), "");
        testsupport::RemoveEntry(first);
    }
}

// The names go on from the last one given: a name another program took since it was given is not
// given again, nor is one before it that came free, and the names end at the last serial.
TEST_F(FreeNamesTest, ANameFoundTakenIsNeverOfferedAgainAndTheNamesEnd) {
    common::FreeNames names = Pages(4);
    EXPECT_EQ(names.Next(), Path(QStringLiteral("page 1")));
    ASSERT_EQ(testsupport::PlantEntry(EntryKind::LinkToNothing, Path(QStringLiteral("page 1"))), "");
    ASSERT_EQ(testsupport::PlantEntry(EntryKind::File, Path(QStringLiteral("page 3"))), "");
    EXPECT_EQ(names.Next(), Path(QStringLiteral("page 2")));
    EXPECT_EQ(names.Next(), Path(QStringLiteral("page 4")));
    EXPECT_EQ(names.Next(), QString());
    EXPECT_EQ(names.Next(), QString());
}

// Counts the tries of a disk on which every name is taken at the moment a file goes to take it.
int tries = 0;
int AlwaysTaken(const char*, const char*) {
    ++tries;
    errno = EEXIST;
    return -1;
}

// Every name a file goes to take is taken at that moment (other programs keep making files of
// the names given): the file tries its own name and a bounded number of next names, then fails
// as taken and leaves nothing behind. The names given never end here; a search without its
// bound fails by the count, not by a hang, since the names stop a few past the bound.
TEST_F(FreeNamesTest, NamesTakenWithoutEndStopTheSearchAtItsBound) {
    const common::NameCalls saved = common::nameCalls;
    common::nameCalls.renameNoReplace = AlwaysTaken;
    tries = 0;
    int asked = 0;
    constexpr int kStop = common::kMaxNextNames + 5;
    {
        common::WholeFile file(Path(QStringLiteral("page 1")));
        file.SetNextFreeName([&]() -> QString {
            if (++asked > kStop) {
                ADD_FAILURE() << "the next free name was asked for past its bound";
                return {};
            }
            return Path(QStringLiteral("page %1").arg(asked + 1));
        });
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("a page"), 6);
        EXPECT_FALSE(file.Commit(false));
        EXPECT_EQ(file.Errno(), EEXIST);
    }
    common::nameCalls = saved;
    EXPECT_EQ(asked, common::kMaxNextNames);
    EXPECT_EQ(tries, common::kMaxNextNames + 1);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

}  // namespace
