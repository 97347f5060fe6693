/*
 * Looks up the outside tools a test needs and turns a missing one into a skip or, under CI, a
 * fatal failure, reported at the caller's file and line.
 */
#include "ToolsNeeded.h"

#include <QStandardPaths>

namespace testsupport {

bool UnderCi() {
    const QByteArray ci = qgetenv("CI");
    return !ci.isEmpty() && ci != "false" && ci != "0";
}

QString MissingTool(const QStringList& tools) {
    for (const QString& tool : tools) {
        // The second lookup finds tools in the sbin folders when the PATH lacks them.
        if (QStandardPaths::findExecutable(tool).isEmpty() &&
            QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                .isEmpty())
            return tool;
    }
    return QString();
}

bool CannotRun(const std::string& why, const char* file, int line) {
    GTEST_MESSAGE_AT_(
        file, line, why.c_str(),
        UnderCi() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip);
    return false;
}

}  // namespace testsupport
