// Every member of every table module that works on its cursor, called while that cursor is
// closed, reports error 91 with its own trace name ("tblAlbum.tblAlbumGetName") on top of the
// call stack: one table of cases per module, the Get and Put pairs made from the modules' own
// field lists.

#include <vector>

#include "DbFixture.h"
#include "platform/ui/ListSink.h"
#include "src/db/tblAlbum.h"
#include "src/db/tblCaption.h"
#include "src/db/tblCaptionExtra.h"
#include "src/db/tblCaptionStyle.h"
#include "src/db/tblCaptionStyleFixed.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"
#include "src/db/tblPage.h"
#include "src/db/tblPageElement.h"
#include "src/db/tblSourceImage.h"
#include "src/db/tblUnit.h"

namespace {

// One call to try, and the names expected on the call stack when it fails. Inner stays null when a
// row gives just two values, and that null is what selects the simple check in the test body.
struct MemberCase {
    const char* Member;  // the member's own name; the trace name is "<table>.<member>"
    // Runs in the test body, not while the table is being built, so it meets the cursor in the
    // state the fixture left it in. What the member returns is dropped: a call counts only by the
    // error it reports.
    std::function<void()> Call;
    // A member that first goes to its source row through GoToID: that traced member reports,
    // with the caller right under it.
    const char* Inner = nullptr;
};

// Get and Put of one field, each called with a plain value.
#define TRACE_CASES_FIELD(Table, Field, Type)        \
    MemberCase{#Table "Get" #Field,                  \
               [] {                                  \
                   bool isNull = false;              \
                   Table::Table##Get##Field(isNull); \
               }},                                   \
        MemberCase{#Table "Put" #Field, [] { Table::Table##Put##Field(db::ZeroValue<Type>()); }},
// Takes the four arguments of a renamed field, where member and column have different names, and
// drops the column. A trace name is built from the member's name, so WithAlbumTitle is expected in
// it even though its column is AlbumTitle.
#define TRACE_CASES_RENAMED(Table, Member, Field, Type) TRACE_CASES_FIELD(Table, Member, Type)
// Makes a single case, since no Put of the ID is tried. Unlike TRACE_CASES_FIELD its expansion
// does not end in a comma, so the place that uses it has to write one before the next row.
#define TRACE_CASE_GETID(Table) \
    MemberCase {                \
#Table "GetID", [] {         \
                   bool isNull = false;     \
                   Table::Table##GetID(isNull); \
               }  \
    }

// Exists because tblImageFrameDuplicate needs a frame to copy from. The zeros are never compared
// with anything, as the call is expected to end in error 91.
class NoFrame : public db::FrameSource {
public:
    int32_t FrameRed() const override { return 0; }
    int32_t FrameGreen() const override { return 0; }
    int32_t FrameBlue() const override { return 0; }
    double FrameThickness() const override { return 0; }
};

// The parameter of one test. Table serves as the key of the cursor, as the part of the trace name
// before the dot and as the suffix of the test's name, so it must be spelled exactly as the
// module's table and be different in each entry.
struct ModuleCases {
    const char* Table;
    std::vector<MemberCase> Members;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModuleCases. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const ModuleCases& m, std::ostream* os) { *os << m.Table; }

// Evaluated while the tests are being registered, before a fixture has set anything up. It may
// therefore only store the calls and must not touch a cursor itself. The IDs and texts in the
// calls are plain fillers, since no row is expected to be reached.
std::vector<ModuleCases> AllModules() {
    // Static because the lambdas below use these three without capturing them, and because the
    // calls run long after this function has returned. As locals they would not compile in those
    // lambdas. The cases share them, so nothing may rely on their contents.
    static ui::VectorListSink list;
    static NoFrame frame;
    static std::vector<int32_t> ids;
    // Field lists end in a comma of their own, which is why a brace can follow one directly.
    // Members outside the field lists are written by hand, so a new one that uses the cursor needs
    // its own row. Only tblImageClipDuplicate and tblCaptionDuplicate name an Inner member;
    // tblImageFrameDuplicate has none and must report under its own name.
    return {
        {"tblAlbum",
         {TBLALBUM_FIELDS(TRACE_CASES_FIELD) TBLALBUM_RENAMED_FIELDS(TRACE_CASES_RENAMED){
              "tblAlbumGoToID", [] { tblAlbum::tblAlbumGoToID(5); }},
          {"tblAlbumFindByName", [] { tblAlbum::tblAlbumFindByName(QStringLiteral("x")); }},
          {"tblAlbumFindByID", [] { tblAlbum::tblAlbumFindByID(5); }},
          {"tblAlbumCreate", [] { tblAlbum::tblAlbumCreate(QStringLiteral("x")); }},
          {"tblAlbumFillList", [] { tblAlbum::tblAlbumFillList(list); }},
          {"tblAlbumIsDeletedInit", [] { tblAlbum::tblAlbumIsDeletedInit(); }}}},
        {"tblPage",
         {TBLPAGE_FIELDS(TRACE_CASES_FIELD) TRACE_CASE_GETID(tblPage),
          {"tblPageGoToID", [] { tblPage::tblPageGoToID(5); }},
          {"tblPageDeleteByID", [] { tblPage::tblPageDeleteByID(5); }},
          {"tblPageFindByID", [] { tblPage::tblPageFindByID(5); }},
          {"tblPageFindByPageInAlbum", [] { tblPage::tblPageFindByPageInAlbum(1, 1); }},
          {"tblPageFillArray", [] { tblPage::tblPageFillArray(ids, 1); }},
          {"tblPageCreate", [] { tblPage::tblPageCreate(1, 1, true); }},
          {"tblPageIsPortraitInit", [] { tblPage::tblPageIsPortraitInit(); }}}},
        {"tblPageElement",
         {TBLPAGEELEMENT_FIELDS(TRACE_CASES_FIELD){"tblPageElementGoToID",
                                                   [] { tblPageElement::tblPageElementGoToID(5); }},
          {"tblPageElementDeleteByID", [] { tblPageElement::tblPageElementDeleteByID(5); }},
          {"tblPageElementFindByID", [] { tblPageElement::tblPageElementFindByID(5); }},
          {"tblPageElementFillArray", [] { tblPageElement::tblPageElementFillArray(ids, 1); }},
          {"tblPageElementCreate", [] { tblPageElement::tblPageElementCreate(1, 1, 1); }}}},
        {"tblImageClip",
         {TBLIMAGECLIP_FIELDS(TRACE_CASES_FIELD){"tblImageClipGoToID",
                                                 [] { tblImageClip::tblImageClipGoToID(5); }},
          {"tblImageClipDeleteByID", [] { tblImageClip::tblImageClipDeleteByID(5); }},
          {"tblImageClipFindByPageElementID", [] { tblImageClip::tblImageClipFindByPageElementID(5); }},
          {"tblImageClipIDFromPageElementID", [] { tblImageClip::tblImageClipIDFromPageElementID(5); }},
          {"tblImageClipCreate", [] { tblImageClip::tblImageClipCreate(5); }},
          {"tblImageClipDuplicate", [] { tblImageClip::tblImageClipDuplicate(5, 6); }, "tblImageClipGoToID"},
          {"tblImageClipShapeNumberInit", [] { tblImageClip::tblImageClipShapeNumberInit(); }}}},
        {"tblImageFrame",
         {TBLIMAGEFRAME_FIELDS(TRACE_CASES_FIELD) TRACE_CASE_GETID(tblImageFrame),
          {"tblImageFrameGoToID", [] { tblImageFrame::tblImageFrameGoToID(5); }},
          {"tblImageFrameDeleteByID", [] { tblImageFrame::tblImageFrameDeleteByID(5); }},
          {"tblImageFrameFindByImageClipID", [] { tblImageFrame::tblImageFrameFindByImageClipID(5); }},
          {"tblImageFrameCreate", [] { tblImageFrame::tblImageFrameCreate(5); }},
          {"tblImageFrameDuplicate", [] { tblImageFrame::tblImageFrameDuplicate(5, frame); }}}},
        {"tblSourceImage",
         {TBLSOURCEIMAGE_FIELDS(TRACE_CASES_FIELD) TRACE_CASE_GETID(tblSourceImage),
          {"tblSourceImageGoToID", [] { tblSourceImage::tblSourceImageGoToID(5); }},
          {"tblSourceImageFindByID", [] { tblSourceImage::tblSourceImageFindByID(5); }},
          {"tblSourceImageFindByPathName",
           [] { tblSourceImage::tblSourceImageFindByPathName(QStringLiteral("p"), QStringLiteral("f")); }},
          {"tblSourceImageCreate",
           [] { tblSourceImage::tblSourceImageCreate(QStringLiteral("f"), QStringLiteral("p")); }}}},
        {"tblUnit", {TBLUNIT_FIELDS(TRACE_CASES_FIELD){"tblUnitGoToID", [] { tblUnit::tblUnitGoToID(1); }}}},
        {"tblCaption",
         {TBLCAPTION_FIELDS(TRACE_CASES_FIELD) TRACE_CASE_GETID(tblCaption),
          {"tblCaptionGoToID", [] { tblCaption::tblCaptionGoToID(5); }},
          {"tblCaptionDeleteByID", [] { tblCaption::tblCaptionDeleteByID(5); }},
          {"tblCaptionFindByPageElementID", [] { tblCaption::tblCaptionFindByPageElementID(5); }},
          {"tblCaptionCreate", [] { tblCaption::tblCaptionCreate(5); }},
          {"tblCaptionIDFromPageElementID", [] { tblCaption::tblCaptionIDFromPageElementID(5); }},
          {"tblCaptionDuplicate", [] { tblCaption::tblCaptionDuplicate(5, 6, false); }, "tblCaptionGoToID"}}},
        {"tblCaptionExtra",
         {TBLCAPTIONEXTRA_FIELDS(TRACE_CASES_FIELD) TRACE_CASE_GETID(tblCaptionExtra),
          {"tblCaptionExtraGoToID", [] { tblCaptionExtra::tblCaptionExtraGoToID(5); }},
          {"tblCaptionExtraDeleteByID", [] { tblCaptionExtra::tblCaptionExtraDeleteByID(5); }},
          {"tblCaptionExtraFindByCaptionID", [] { tblCaptionExtra::tblCaptionExtraFindByCaptionID(5); }},
          {"tblCaptionExtraCreate", [] { tblCaptionExtra::tblCaptionExtraCreate(5); }}}},
        {"tblCaptionStyle",
         {TBLCAPTIONSTYLE_FIELDS(TRACE_CASES_FIELD) TRACE_CASE_GETID(tblCaptionStyle),
          {"tblCaptionStyleGoToID", [] { tblCaptionStyle::tblCaptionStyleGoToID(5); }},
          {"tblCaptionStyleDeleteByID", [] { tblCaptionStyle::tblCaptionStyleDeleteByID(5); }},
          {"tblCaptionStyleFillList", [] { tblCaptionStyle::tblCaptionStyleFillList(list); }},
          {"tblCaptionStyleFindByName",
           [] { tblCaptionStyle::tblCaptionStyleFindByName(QStringLiteral("x")); }},
          {"tblCaptionStyleCreate", [] { tblCaptionStyle::tblCaptionStyleCreate(QStringLiteral("x")); }}}},
        {"tblCaptionStyleFixed",
         {TBLCAPTIONSTYLEFIXED_FIELDS(TRACE_CASES_FIELD) TRACE_CASE_GETID(tblCaptionStyleFixed),
          {"tblCaptionStyleFixedGoToID", [] { tblCaptionStyleFixed::tblCaptionStyleFixedGoToID(5); }},
          {"tblCaptionStyleFixedFindByName",
           [] { tblCaptionStyleFixed::tblCaptionStyleFixedFindByName(QStringLiteral("x")); }},
          {"tblCaptionStyleFixedCreate",
           [] { tblCaptionStyleFixed::tblCaptionStyleFixedCreate(QStringLiteral("x")); }}}},
    };
}

// WithParamInterface only adds the parameter, because AlbumDbTest already brings the GoogleTest
// base class. No module's Init is called here, in contrast to the album table's own fixture, so
// the cursors stay closed.
class MemberTraceNames : public AlbumDbTest, public ::testing::WithParamInterface<ModuleCases> {};

// Walks through one module's cases in a single test. A failed EXPECT lets the walk go on to the
// next member, while a failed ASSERT in this body ends it for the whole module.
TEST_P(MemberTraceNames, EachMemberOnAClosedCursorNamesItselfOnTopOfTheStack) {
    const ModuleCases& m = GetParam();
    const QString table = QString::fromLatin1(m.Table);
    // Everything below depends on this. With an open cursor the Create, Put and Delete calls would
    // work on the test database instead of failing with error 91.
    ASSERT_FALSE(db::CursorOf(table).IsOpen());
    for (const MemberCase& c : m.Members) {
        // The checks are the same for all members, so this is what tells which one a failure
        // belongs to.
        SCOPED_TRACE(c.Member);
        const QString own = table + QLatin1Char('.') + QString::fromLatin1(c.Member);
        // Without an Inner member the error arises in the called member itself, so its own name is
        // expected on top.
        if (!c.Inner) {
            ExpectReported(c.Call, ErrNo::ObjectNotSet, {}, {}, own);
            continue;
        }
        // Cleared before and after the call, so that the log and the stack depth read here belong
        // to this case alone.
        ClearReport();
        const QString log = ExpectReport(c.Call);
        // The line end is part of the pattern, so a longer number such as 910 does not match.
        EXPECT_TRUE(log.contains(QStringLiteral("Err.Number = 91\r\n"))) << log.toStdString();
        // Two entries are read below, counted from 1 at the bottom. With a depth of 1 the second
        // read would ask for entry 0, so the test has to stop here.
        ASSERT_GE(modCallStack::Depth(), 2);
        // For tblImageClipDuplicate at depth 2, entry 2 must be "tblImageClip.tblImageClipGoToID"
        // and entry 1 "tblImageClip.tblImageClipDuplicate".
        EXPECT_EQ(modCallStack::At(modCallStack::Depth()),
                  table + QLatin1Char('.') + QString::fromLatin1(c.Inner));
        EXPECT_EQ(modCallStack::At(modCallStack::Depth() - 1), own);
        ClearReport();
    }
}

// The lambda replaces GoogleTest's running number with the table's name, so one module can be
// picked by a filter. Such names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modules, MemberTraceNames, ::testing::ValuesIn(AllModules()),
                         [](const auto& info) { return std::string(info.param.Table); });

}  // namespace
