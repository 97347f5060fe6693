// The recent-shapes list of the settings: a shape chosen from any place of the list moves to the
// front, the shapes before it move down one place and the ones after it stay; every slot is
// found by IsInMRUShapes.

#include <array>

#include "settings/SettingsFixture.h"
#include "src/settings/clsUniqueInfo.h"

namespace {

class RecentShapesTest : public SettingsDbTest {
protected:
    static std::array<int32_t, 6> List(const clsUniqueInfo& s) {
        return {s.MRUShape01(), s.MRUShape02(), s.MRUShape03(),
                s.MRUShape04(), s.MRUShape05(), s.MRUShape06()};
    }
};

TEST_F(RecentShapesTest, AShapeFromAnyPlaceMovesToTheFrontAndOnlyTheSlotsBeforeItAreWritten) {
    // The defaults are 1, 4, 32, 36, 17, 25.
    struct Case {
        int32_t shape;
        std::array<int32_t, 6> after;
        QStringList writes;
    };
    const Case cases[] = {
        {32, {32, 1, 4, 36, 17, 25}, {"MRUShape03", "MRUShape02", "MRUShape01"}},
        {17, {17, 1, 4, 32, 36, 25}, {"MRUShape05", "MRUShape04", "MRUShape03", "MRUShape02", "MRUShape01"}},
    };
    const char* const fields[] = {"MRUShape01", "MRUShape02", "MRUShape03",
                                  "MRUShape04", "MRUShape05", "MRUShape06"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        NullSettingsRow();
        clsUniqueInfo s;
        s.Load(1);
        recorder.Clear();
        s.SetMRUShape(c.shape);
        EXPECT_EQ(recorder.Fields(QStringLiteral("tblUniqueInfo")), c.writes);
        EXPECT_EQ(List(s), c.after);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(ReadSetting(fields[k]), dao::Value(c.after[size_t(k)])) << k;
        // Chosen again, it is already in front: nothing moves, nothing is written.
        recorder.Clear();
        s.SetMRUShape(c.shape);
        EXPECT_TRUE(recorder.Fields(QStringLiteral("tblUniqueInfo")).isEmpty());
        EXPECT_EQ(List(s), c.after);
    }
}

TEST_F(RecentShapesTest, EverySlotOfTheListIsFound) {
    NullSettingsRow();
    clsUniqueInfo s;
    s.Load(1);
    // Six distinct shapes, each chosen once: the list is exactly them, the last chosen first.
    for (int32_t shape : {3, 5, 8, 13, 21, 34}) s.SetMRUShape(shape);
    EXPECT_EQ(List(s), (std::array<int32_t, 6>{34, 21, 13, 8, 5, 3}));
    for (int32_t shape : {34, 21, 13, 8, 5, 3}) EXPECT_TRUE(s.IsInMRUShapes(shape)) << shape;
    for (int32_t shape : {0, 1, 4, 32, 36, 17, 25}) EXPECT_FALSE(s.IsInMRUShapes(shape)) << shape;
}

}  // namespace
