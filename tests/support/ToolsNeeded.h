#pragma once
// The check that the outside tools a test calls are installed. A test that cannot run without
// one is skipped on a developer's machine and fails under CI (the environment variable CI set),
// where scripts/setup has installed every tool a test calls and a skip would hide that one went
// missing.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>

namespace testsupport {

// True when the tests run under CI: the variable CI is set and not "false" or "0".
bool UnderCi();

// The first of the tools not found on the PATH, nor in /usr/sbin or /sbin; empty when all are.
QString MissingTool(const QStringList& tools);

// Marks the running test as unable to run for the reason given: skipped, or failed under CI.
// Returns false, for helpers that report so to their callers.
bool CannotRun(const std::string& why, const char* file, int line);

}  // namespace testsupport

// In a test body or a fixture's SetUp: leaves it, skipped (failed under CI), when one of the
// tools is not installed.
#define TY_NEEDS_TOOLS(...)                                                                             \
    if (const QString ty_missing_tool_ = testsupport::MissingTool({__VA_ARGS__});                       \
        !ty_missing_tool_.isEmpty()) {                                                                  \
        testsupport::CannotRun(                                                                         \
            ty_missing_tool_.toStdString() + " is not installed (scripts/setup installs it)", __FILE__, \
            __LINE__);                                                                                  \
        return;                                                                                         \
    }
