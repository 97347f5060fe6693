// The call-stack trace. Slot 0 of the names is never used; slots 1 to the depth hold the names,
// slot 1 the oldest. Module state of the user-interface thread, kept until the process ends.

#include "src/core/modCallStack.h"

#include <vector>

#include "src/core/modError.h"

namespace modCallStack {

namespace {

int32_t g_depth = 0;
std::vector<QString> g_names(1);

}  // namespace

void ResetCallStack() {
    // The names stay stored but out of reach; the next push overwrites slot 1.
    g_depth = 0;
}

void PushCallStack(const QString& name) {
    ++g_depth;
    g_names.resize(size_t(g_depth) + 1);
    g_names[size_t(g_depth)] = name;
}

void PopCallStack(const QString& name) {
    if (g_depth < 1)
        modError::ReportError(-1, QStringLiteral("Attempt to pop Call Stack when empty."),
                              QStringLiteral("PopCallStack"));
    if (g_names[size_t(g_depth)] != name)
        modError::ReportError(-1,
                              QStringLiteral("Popped routine mismatch: strRoutineID = ") + name +
                                  QStringLiteral(", routine on top of stack = ") + g_names[size_t(g_depth)],
                              QStringLiteral("PopCallStack"));
    --g_depth;
    g_names.resize(size_t(g_depth) + 1);
}

QString CallStackText() {
    const int32_t depth = g_depth;
    QString text = QStringLiteral("Call Stack (") + QString::number(depth) + QStringLiteral(" Items):\r\n");
    for (int32_t i = 1; i <= depth; ++i) text += g_names[size_t(i)] + QStringLiteral("\r\n");
    return text;
}

int32_t Depth() { return g_depth; }

QString At(int32_t i) {
    if (i < 1 || i > g_depth) return {};
    return g_names[size_t(i)];
}

}  // namespace modCallStack
