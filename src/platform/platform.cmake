# The Linux layer behind interfaces (window system, desktop hand-off, keychain).
list(APPEND KOV_ROOM_SOURCES
  platform/applicationlauncher.cpp platform/applicationlauncher.h
  platform/clipboard.cpp platform/clipboard.h
  platform/desktoplauncher.cpp platform/desktoplauncher.h
  platform/filechooser.cpp platform/filechooser.h
  platform/microphoneauthorization.cpp platform/microphoneauthorization.h
  platform/nativebackdrop.cpp platform/nativebackdrop.h
  platform/sandboxedhelper.cpp platform/sandboxedhelper.h
  platform/secretstore.h
  platform/systemsecretstore.cpp platform/systemsecretstore.h
  platform/terminationsignals.cpp platform/terminationsignals.h
)
# The desktop keyring (Secret Service) through QtKeychain, over D-Bus.
find_package(Qt6 REQUIRED COMPONENTS DBus)
find_package(Qt6Keychain REQUIRED)
# Everything that links the platform (tests in other folders included) must see these targets.
set_target_properties(qt6keychain PROPERTIES IMPORTED_GLOBAL TRUE)
list(APPEND KOV_ROOM_LIBS Qt6::DBus qt6keychain)
find_package(PkgConfig REQUIRED)
# GIO's headers only: the library is opened at run time (see applicationlauncher.cpp); GLib
# itself is linked, as Qt's event loop already runs on it.
pkg_check_modules(KOV_GIO REQUIRED gio-unix-2.0)
pkg_check_modules(KOV_GLIB REQUIRED IMPORTED_TARGET GLOBAL glib-2.0)
add_library(kov-gio-headers INTERFACE)
target_include_directories(kov-gio-headers SYSTEM INTERFACE ${KOV_GIO_INCLUDE_DIRS})
# The X11 window's background before the first frame (nativebackdrop.cpp); Qt's own xcb
# platform plugin already loads the library.
pkg_check_modules(KOV_XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)
list(APPEND KOV_ROOM_LIBS kov-gio-headers PkgConfig::KOV_GLIB PkgConfig::KOV_XCB)
