// Finding a window's control by its name: the control itself, however deep it sits, and a clear
// failure that stops the test (never a crash or the wrong control) when the name is missing,
// carried twice, or names a control of another type.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <stdexcept>

#include "support/FindControl.h"

namespace {

template <class W>
W* Named(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

TEST(FindControlTest, FindsANestedControlAsItsOwnTypeOrABaseType) {
    QWidget window;
    auto* ok = Named<QPushButton>(Named<QWidget>(&window, "fraButtons"), "pbuOK");
    EXPECT_EQ(&testsupport::Control<QPushButton>(window, "pbuOK"), ok);
    EXPECT_EQ(&testsupport::Control<QAbstractButton>(&window, "pbuOK"), ok);
}

TEST(FindControlTest, AMissingTwiceNamedOrOtherControlFailsAndStopsTheTest) {
    QWidget window;
    window.setObjectName(QStringLiteral("frmSample"));
    Named<QLabel>(&window, "lblText");
    Named<QCheckBox>(&window, "chkTwice");
    Named<QCheckBox>(Named<QWidget>(&window, "fraInner"), "chkTwice");
    const struct {
        const char* Name;
        const char* Says;
    } cases[] = {
        {"pbuGone", "Window \"frmSample\" (QWidget) has no control named \"pbuGone\""},
        {"chkTwice", "Window \"frmSample\" (QWidget) has 2 controls named \"chkTwice\""},
        {"lblText",
         "Window \"frmSample\" (QWidget) has the control \"lblText\" as a QLabel, not a QPushButton"},
    };
    for (const auto& c : cases)
        EXPECT_NONFATAL_FAILURE(
            EXPECT_THROW(testsupport::Control<QPushButton>(window, c.Name), std::runtime_error), c.Says);
    QWidget* none = nullptr;
    EXPECT_NONFATAL_FAILURE(
        EXPECT_THROW(testsupport::Control<QPushButton>(none, "pbuOK"), std::runtime_error),
        "No window to find the control \"pbuOK\" in");
}

}  // namespace
