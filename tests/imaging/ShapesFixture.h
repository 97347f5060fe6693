#pragma once
// Shared helpers of the shape catalogue's tests: a clean error state per case, the capture of
// the one report a failing call makes, and the drawing calls a recording context logged.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/gdi/Gdi.h"
#include "platform/ui/ProcessEnd.h"
#include "src/core/Globals.h"
#include "src/core/modCallStack.h"
#include "src/core/modError.h"
#include "src/core/modMain.h"
#include "src/imaging/modShapes.h"
#include "tests/support/ShutDownDoubles.h"

// What the error reporter was told.
struct ShapeReport {
    int32_t Number = 0;
    QString Description;
    QString Source;
    QString Text;  // the whole report, with the call stack
};

class ShapesTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset() {
        Globals::Reset();
        modCallStack::ResetCallStack();
        doubles::WithdrawReportSources();
        doubles::WithdrawShutDownSteps();
        ui::SetProcessEndFunction(ui::ThrowingProcessEnd());
    }

    // Runs f, which must end in a report; returns the report (nullopt when f returned normally).
    static std::optional<ShapeReport> ReportOf(const std::function<void()>& f) {
        QString text;
        const doubles::ScopedFatalErrorWindow window([&](const QString& t) { text = t; });
        try {
            f();
        } catch (const ui::ProcessEnded&) {
            ShapeReport r;
            r.Text = text;
            r.Number = Field(text, "Err.Number").toInt();
            r.Description = Field(text, "Err.Description");
            r.Source = Field(text, "Err.Source");
            Reset();
            return r;
        }
        return std::nullopt;
    }

    // The drawing calls of a recording context, without the selections around them.
    static QStringList Drawing(const gdi::RecordingDC& dc) {
        QStringList out;
        for (const QString& c : dc.calls)
            if (!c.startsWith(QLatin1String("SelectObject"))) out << c;
        return out;
    }

    static QStringList DrawUnfilled(int shape, int left, int top, int width, int height) {
        gdi::RecordingDC dc(8, 8);
        modShapes::TYDrawShape(shape, &dc, left, top, width, height, 0x0000FF, 1, false);
        return Drawing(dc);
    }

private:
    static QString Field(const QString& text, const char* name) {
        const QRegularExpression re(QStringLiteral("^%1 = (.*)\\r$").arg(QRegularExpression::escape(name)),
                                    QRegularExpression::MultilineOption);
        const auto m = re.match(text);
        return m.hasMatch() ? m.captured(1) : QString();
    }
};
