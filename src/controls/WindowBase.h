#pragma once
// Puts the window base's parts into the services that lower layers call through hooks: the
// fatal-error window into the error reporter, and the hidden application window's unload and
// the count of live image objects into the shut-down. The album program calls it once at entry.

namespace controls {

void RegisterWindowBase();

}  // namespace controls
