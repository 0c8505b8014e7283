// Every model a test builds gets the rooms' hooks, as the application's does. This object is
// linked into the tests that link the whole client (kov-test-client); a test of one room's
// rules links no shell, so it has no hooks to install.
#include "host/desktopbrowsermodel.h"
#include "shell/applicationmodel.h"

namespace {

[[maybe_unused]] const bool roomHooksInstalled = [] {
    DesktopBrowserModel::setRoomHookInstaller(&installRoomHooks);
    return true;
}();

} // namespace
