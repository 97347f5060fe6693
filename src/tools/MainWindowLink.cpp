#include "src/tools/MainWindowLink.h"

namespace tools {

namespace {
MainWindowLink& Absent() {
    static MainWindowLink none;
    return none;
}
MainWindowLink*& Installed() {
    static MainWindowLink* link = nullptr;
    return link;
}
}  // namespace

MainWindowLink& frmMain() { return Installed() ? *Installed() : Absent(); }

void SetMainWindowLink(MainWindowLink* link) { Installed() = link; }

}  // namespace tools
