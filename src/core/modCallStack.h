#pragma once
// The in-memory stack of trace names of the procedures that are running, oldest first.
// The error report shows it; nothing else records where an error happened.

#include <QString>
#include <cstdint>

namespace modCallStack {

void ResetCallStack();
void PushCallStack(const QString& name);
// Removes the top name; an empty stack or a different top name is reported as an error.
void PopCallStack(const QString& name);
// "Call Stack (N Items):" and one line per name, oldest first, each ended by CR LF.
QString CallStackText();

int32_t Depth();
// The name in slot i (1 = oldest, Depth() = top).
QString At(int32_t i);

}  // namespace modCallStack
