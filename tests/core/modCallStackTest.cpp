// The call-stack trace: pushes, pops, the text of the report, and the two errors of a bad pop.

#include <memory>
#include <ostream>

#include "StartupFixture.h"
#include "src/core/Traced.h"

namespace {

using CallStack = StartupTest;

TEST_F(CallStack, TextOfAnEmptyStackIsTheHeadingAlone) {
    // The heading ends with its own line break, so names can follow it directly.
    EXPECT_EQ(modCallStack::CallStackText(), QStringLiteral("Call Stack (0 Items):\r\n"));
}

TEST_F(CallStack, TextListsThreeNamesOldestFirst) {
    modCallStack::PushCallStack(QStringLiteral("frmMain.picCanvas_MouseDown"));
    modCallStack::PushCallStack(QStringLiteral("clsPage.SelectAll"));
    modCallStack::PushCallStack(QStringLiteral("clsPageElement.Let PETop"));
    EXPECT_EQ(modCallStack::CallStackText(),
              QStringLiteral("Call Stack (3 Items):\r\nfrmMain.picCanvas_MouseDown\r\nclsPage.SelectAll\r\n"
                             "clsPageElement.Let PETop\r\n"));
}

TEST_F(CallStack, ResetEmptiesTheStackAndTheNextPushIsTheOnlyName) {
    modCallStack::PushCallStack(QStringLiteral("A.a"));
    modCallStack::PushCallStack(QStringLiteral("B.b"));
    modCallStack::ResetCallStack();
    EXPECT_EQ(modCallStack::Depth(), 0);
    modCallStack::PushCallStack(QStringLiteral("modMain.Main"));
    EXPECT_EQ(modCallStack::Depth(), 1);
    // Positions count from 1 at the oldest name, so the top of the stack is at the position equal
    // to the depth.
    EXPECT_EQ(modCallStack::At(1), QStringLiteral("modMain.Main"));
    EXPECT_EQ(modCallStack::CallStackText(), QStringLiteral("Call Stack (1 Items):\r\nmodMain.Main\r\n"));
}

// The names stored before a reset are out of reach: popping one of them is a pop on an empty stack.
TEST_F(CallStack, NamesBeforeAResetCannotBePopped) {
    modCallStack::PushCallStack(QStringLiteral("A.a"));
    modCallStack::ResetCallStack();
    // A position above the depth gives an empty string, not the name that stood there before the
    // reset.
    EXPECT_EQ(modCallStack::At(1), QString());
    // A bad pop is reported as a fatal error and ends the program. The fixture's process end
    // throws instead, and Ends catches that, so the test can go on and read the log.
    EXPECT_TRUE(Ends([] { modCallStack::PopCallStack(QStringLiteral("A.a")); }));
    EXPECT_TRUE(
        ReadLog().contains(QStringLiteral("Err.Description = Attempt to pop Call Stack when empty.\r\n"
                                          "Err.Source = PopCallStack\r\nCall Stack (0 Items):\r\n")))
        << ReadLog().toStdString();
}

TEST_F(CallStack, BalancedPushesAndPopsLeaveItEmptyWithNothingReported) {
    modCallStack::PushCallStack(QStringLiteral("A.x"));
    modCallStack::PushCallStack(QStringLiteral("B.y"));
    modCallStack::PopCallStack(QStringLiteral("B.y"));
    EXPECT_EQ(modCallStack::At(1), QStringLiteral("A.x"));
    modCallStack::PopCallStack(QStringLiteral("A.x"));
    EXPECT_EQ(modCallStack::Depth(), 0);
    // The fixture removes the log before the test, so a file here could come only from a report
    // made during it.
    EXPECT_FALSE(QFile::exists(LogPath()));
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(CallStack, PopOnAnEmptyStackIsReported) {
    EXPECT_TRUE(Ends([] { modCallStack::PopCallStack(QStringLiteral("A.x")); }));
    // The line break that opens the expected text pins the number to the start of a line, so -1
    // must be a whole line of the report.
    EXPECT_TRUE(
        ReadLog().contains(QStringLiteral("\r\nErr.Number = -1\r\n"
                                          "Err.Description = Attempt to pop Call Stack when empty.\r\n"
                                          "Err.Source = PopCallStack\r\n"
                                          "Call Stack (0 Items):\r\n"
                                          "TYVersion = \r\n")))
        << ReadLog().toStdString();
    EXPECT_TRUE(Globals::FatalError);
}

// One bad pop: the name pushed last, and the different name the pop asks for.
struct MismatchCase {
    const char* Top;
    const char* Popped;
};

// GoogleTest finds this through the namespace of its argument, so it must stay beside the struct.
// Without it, a failing case would be described by its raw bytes.
void PrintTo(const MismatchCase& c, std::ostream* os) { *os << c.Popped << " popped over " << c.Top; }

class CallStackMismatch : public StartupTest, public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(CallStackMismatch, PoppingAnotherNameIsReportedAndLeavesTheTopInPlace) {
    const QString top = QString::fromLatin1(GetParam().Top);
    const QString popped = QString::fromLatin1(GetParam().Popped);
    modCallStack::PushCallStack(QStringLiteral("modMain.Main"));
    modCallStack::PushCallStack(top);
    EXPECT_TRUE(Ends([&] { modCallStack::PopCallStack(popped); }));
    // The refused pop takes nothing off, so both names pushed above are still there for the report
    // to list.
    EXPECT_EQ(modCallStack::Depth(), 2);
    // For the first case the description reads "strRoutineID = B.y, routine on top of stack =
    // A.x", and the stack below it lists modMain.Main, then A.x.
    EXPECT_TRUE(
        ReadLog().contains(QStringLiteral("\r\nErr.Number = -1\r\n"
                                          "Err.Description = Popped routine mismatch: strRoutineID = ") +
                           popped + QStringLiteral(", routine on top of stack = ") + top +
                           QStringLiteral("\r\nErr.Source = PopCallStack\r\n"
                                          "Call Stack (2 Items):\r\nmodMain.Main\r\n") +
                           top + QStringLiteral("\r\nTYVersion = ")))
        << ReadLog().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Names, CallStackMismatch,
                         ::testing::Values(MismatchCase{"A.x", "B.y"},
                                           // letter case alone makes a different name
                                           MismatchCase{"clsPage.SelectAll", "clsPage.selectall"},
                                           // a name further down the stack is not the top
                                           MismatchCase{"clsPage.SelectAll", "modMain.Main"}));

// The wrapper pushes its name before the body runs and pops it on any return. The inner body
// therefore sees a depth of 2 and returns 5, which passes out through both wrappers; a missing
// push would give 0.
TEST_F(CallStack, TracedProcedurePopsOnNormalAndEarlyReturn) {
    const int result = Traced(QStringLiteral("modTest.Outer"), [] {
        EXPECT_EQ(modCallStack::At(modCallStack::Depth()), QStringLiteral("modTest.Outer"));
        return Traced(QStringLiteral("modTest.Early"), []() -> int {
            if (modCallStack::Depth() == 2) return 5;
            return 0;
        });
    });
    EXPECT_EQ(result, 5);
    EXPECT_EQ(modCallStack::Depth(), 0);
    EXPECT_FALSE(QFile::exists(LogPath()));
}

// A body that returns a reference hands the caller the very object, not a copy of it.
TEST_F(CallStack, TracedProcedureReturnsTheBodysReference) {
    QString kept = QStringLiteral("a");
    // The append works on what the wrapper returns. Had that been a copy, the copy would become
    // "ab" and the kept string would stay "a".
    Traced(QStringLiteral("clsPage.Get Name"), [&]() -> QString& { return kept; }) += QStringLiteral("b");
    EXPECT_EQ(kept, QStringLiteral("ab"));

    const QString& seen =
        Traced(QStringLiteral("clsPage.Get Caption"), [&]() -> const QString& { return kept; });
    // Addresses are compared because the text of a copy would be equal too: a const reference can
    // bind to a temporary and keep it alive.
    EXPECT_EQ(&seen, &kept);
    EXPECT_EQ(modCallStack::Depth(), 0);
}

// A move-only result leaves the body by a move, early return included; the name is popped first.
TEST_F(CallStack, TracedProcedureReturnsAMoveOnlyResult) {
    // The early path returns a temporary and the other a named local, two ways for a result to
    // leave the body; neither may need a copy.
    for (const bool early : {true, false}) {
        const std::unique_ptr<int> made =
            Traced(QStringLiteral("modTest.Make"), [&]() -> std::unique_ptr<int> {
                if (early) return std::make_unique<int>(1);
                auto p = std::make_unique<int>(2);
                return p;
            });
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(*made, early ? 1 : 2);
        EXPECT_EQ(modCallStack::Depth(), 0);
    }
    // An rvalue reference stays one: the caller moves out of the body's object.
    auto owned = std::make_unique<int>(3);
    // The return type is spelled out to keep it a reference, and the pointer it refers to lives
    // outside the body, so it is still valid once the body has returned. Building the new pointer
    // from it empties the old one.
    const std::unique_ptr<int> taken =
        Traced(QStringLiteral("modTest.Take"), [&]() -> std::unique_ptr<int>&& { return std::move(owned); });
    EXPECT_EQ(owned, nullptr);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 3);
    // A const unique_ptr can be neither copied nor moved from, so a wrapper that kept the result
    // in a variable of just that type could not return it. That this call compiles is half the
    // test.
    const std::unique_ptr<int> fromConst =
        Traced(QStringLiteral("modTest.MakeConst"), []() -> const std::unique_ptr<int> { return nullptr; });
    EXPECT_EQ(fromConst, nullptr);
}

// The inner wrapper catches the error, reports it and ends the process. That end is itself an
// exception here and unwinds through the outer wrapper, so the statement after the inner call must
// not run.
TEST_F(CallStack, NestedTracedErrorKeepsBothNamesWithTheFailingOneOnTop) {
    bool afterInner = false;
    EXPECT_TRUE(Ends([&] {
        Traced(QStringLiteral("A.x"), [&] {
            Traced(QStringLiteral("B.y"), [&] {
                throw ProgramError(-1, QStringLiteral("Record with ID = 12 not found."),
                                   QStringLiteral("tblPage"));
            });
            afterInner = true;
        });
    }));
    EXPECT_FALSE(afterInner);
    // Names are popped on a return, not on an error: both stay on the stack after the unwinding,
    // which is how the report can show the path to the failure.
    EXPECT_EQ(modCallStack::Depth(), 2);
    EXPECT_EQ(modCallStack::At(1), QStringLiteral("A.x"));
    EXPECT_EQ(modCallStack::At(2), QStringLiteral("B.y"));
    EXPECT_TRUE(
        ReadLog().contains(QStringLiteral("\r\nErr.Number = -1\r\n"
                                          "Err.Description = Record with ID = 12 not found.\r\n"
                                          "Err.Source = tblPage\r\n"
                                          "Call Stack (2 Items):\r\nA.x\r\nB.y\r\nTYVersion = ")))
        << ReadLog().toStdString();
    // The outer procedure lets the process end pass: one report, one message.
    EXPECT_EQ(ReadLog().count(QStringLiteral("Err.Number = ")), 1);
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(Globals::FatalError);
    EXPECT_TRUE(Globals::ShutDown);
}

// A standard exception carries neither number nor source, so the report gives -1, the exception's
// own text and the name of the wrapper that caught it. Compare the test above, where the
// ProgramError kept its source tblPage.
TEST_F(CallStack, TracedReportsOtherExceptionsUnderItsOwnName) {
    EXPECT_TRUE(
        Ends([] { Traced(QStringLiteral("modTest.Bad"), [] { throw std::runtime_error("boom"); }); }));
    EXPECT_TRUE(
        ReadLog().contains(QStringLiteral("Err.Number = -1\r\nErr.Description = boom\r\n"
                                          "Err.Source = modTest.Bad\r\n")));
}

// The guard of an entry from Qt reports what its handler throws, as a traced procedure would, but
// leaves the call stack as the handler left it: the handler's own traced procedures name the fault.
TEST_F(CallStack, EntryFromQtReportsUnderItsNameAndPushesNothing) {
    EXPECT_TRUE(Ends([] {
        FromQt(QStringLiteral("ctlTest.lblClickCatcher_Click"), [] { throw std::runtime_error("boom"); });
    }));
    // A traced procedure that failed would have left its name here, at depth 1.
    EXPECT_EQ(modCallStack::Depth(), 0);
    EXPECT_TRUE(ReadLog().contains(
        QStringLiteral("Err.Description = boom\r\nErr.Source = ctlTest.lblClickCatcher_Click\r\n"
                       "Call Stack (0 Items):\r\n")))
        << ReadLog().toStdString();

    // An error of the program keeps its own source; a handler that runs through returns quietly.
    bool ran = false;
    FromQt(QStringLiteral("ctlTest.Form_Paint"), [&] { ran = true; });
    EXPECT_TRUE(ran);
    // Nothing is reset between the two errors of this test: the second is reported with the flags
    // and the log as the first left them, so the log is searched for the second report's own
    // lines.
    EXPECT_TRUE(Ends([] {
        FromQt(QStringLiteral("ctlTest.Form_Paint"), [] {
            throw ProgramError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("clsPage"));
        });
    }));
    // Number 5 and source clsPage arrive as thrown, and the guard's name, ctlTest.Form_Paint, does
    // not take the source's place.
    EXPECT_TRUE(
        ReadLog().contains(QStringLiteral("Err.Number = 5\r\nErr.Description = Invalid procedure call\r\n"
                                          "Err.Source = clsPage\r\n")))
        << ReadLog().toStdString();
}

}  // namespace
