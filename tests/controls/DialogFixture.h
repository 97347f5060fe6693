#pragma once
// The small modal dialogs' tests: a real album database in the temporary program folder (the
// page model's three-page album, the PDF printer readied), the program pictures the dialogs load, the skinned
// buttons, a beep counter, an 800 by 800 screen at 15 twips per pixel, and a helper that acts on each modal
// showing of a dialog through its top-level window, as a user's keys and mouse would.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>

#include "ControlsFixture.h"
#include "document/PageModelTestSupport.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/InputBox.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/SkinnedButtons.h"
#include "src/controls/SkinnedDialog.h"
#include "src/document/clsUnit.h"

namespace fixture {

inline const QColor kSmallDialogColor(90, 40, 30);
inline const QColor kSummaryColor(20, 70, 40);

inline void WriteDialogPictures(const QString& programFolder) {
    WriteProgramPictures(programFolder);
    const QString folder = programFolder + QStringLiteral("/ProgramGraphics");
    QImage small(220, 160, QImage::Format_RGB32);
    small.fill(kSmallDialogColor);
    small.save(folder + QStringLiteral("/Dialog220x160.jpg"), "JPG", 95);
    QImage summary(640, 432, QImage::Format_RGB32);
    summary.fill(kSummaryColor);
    summary.save(folder + QStringLiteral("/SummaryBackground.jpg"), "JPG", 95);
}

}  // namespace fixture

class DialogTest : public PageModelPrinterTest {
protected:
    int beeps = 0;

    // The tool window at 100, 200 pixels (15 twips each), until the test ends.
    void PlaceToolWindow() { toolCornerInstalled_.emplace(controls::ToolWindowCornerSeat(), toolCorner_); }

    void SetUp() override {
        PageModelPrinterTest::SetUp();
        fixture::WriteDialogPictures(ui::ProgramFolder());
        controls::RegisterSkinnedButtons();
        ui::SetBeepFunction([this] { ++beeps; });
        ui::ScreenMetrics screen;
        screen.WidthPixels = 800;
        screen.HeightPixels = 800;
        ui::SetScreenMetrics(screen);
        document::CurrentUnit = std::make_unique<clsUnit>();
        document::CurrentUnit->Load(1);
    }

    void TearDown() override {
        poll_.stop();
        qApp->removeEventFilter(&watcher_);
        document::CurrentUnit.reset();
        toolCornerInstalled_.reset();
        ui::ResetScreenMetrics();
        ui::SetBeepFunction({});
        QDir(ui::ProgramFolder() + QStringLiteral("/ProgramGraphics")).removeRecursively();
        PageModelPrinterTest::TearDown();
    }

    // Runs the steps in turn, one on each modal showing of a dialog, while the code under test
    // shows it; a step ends the showing (a key, a click). Returns the number of steps not run.
    using Step = std::function<void(QDialog&)>;
    void OnEachShowing(std::deque<Step> steps) {
        steps_ = std::move(steps);
        shows_ = 0;
        idlePolls_ = 0;
        qApp->removeEventFilter(&watcher_);
        qApp->installEventFilter(&watcher_);
        poll_.disconnect();
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible()) return;
            if (steps_.empty() && ++idlePolls_ > 1000) {
                // A showing no step was written for: end it rather than hang the suite.
                ADD_FAILURE() << "a dialog was shown with no step left to close it";
                idlePolls_ = 0;
                w->hide();
                return;
            }
            if (shows_ == 0 || steps_.empty()) return;
            shows_ = 0;
            Step step = std::move(steps_.front());
            steps_.pop_front();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
            step(*w);
        });
        poll_.start(5);
    }
    size_t StepsLeft() const { return steps_.size(); }

    // Keys and typing through the dialog's window, to the control that has the focus.
    static void Key(QDialog& w, Qt::Key key) { QTest::keyClick(w.windowHandle(), key); }
    static void Type(QDialog& w, const QString& text) {
        for (const QChar c : text) {
            const char ch = c.toLatin1();
            QTest::keyClick(w.windowHandle(), ch);
        }
    }
    // A click on a skinned button: press and release over its catcher, each performed by the
    // dialog's own 10 ms tick.
    static void Click(QDialog& w, ui::ClickLabel* catcher) {
        auto& host = dynamic_cast<controls::DeferredButtonHost&>(w);
        const QPoint at = catcher->geometry().center();
        QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !host.TimerPbu().Enabled(); }, 10000));
        QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, at);
    }
    static QLineEdit* FocusBox(QDialog& w) { return qobject_cast<QLineEdit*>(w.focusWidget()); }

private:
    struct PlacedCorner final : controls::ToolWindowCorner {
        QPoint TopLeftTwips() const override { return {1500, 3000}; }
    } toolCorner_;
    std::optional<core::ScopedInstall<controls::ToolWindowCorner>> toolCornerInstalled_;
    // Counts the showings of dialogs: a dialog shown again without a turn of the event loop
    // in between (a taken name) still gets its next step.
    struct ShowWatcher : QObject {
        explicit ShowWatcher(int& shows) : shows_(shows) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched)) ++shows_;
            return false;
        }
        int& shows_;
    };
    QTimer poll_;
    std::deque<Step> steps_;
    int shows_ = 0;
    int idlePolls_ = 0;
    ShowWatcher watcher_{shows_};
};
