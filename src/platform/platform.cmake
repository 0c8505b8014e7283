# The Linux layer behind interfaces (window system, desktop hand-off, keychain).
list(APPEND KOV_CORE_SOURCES
  platform/applicationlauncher.cpp platform/applicationlauncher.h
  platform/clipboard.cpp platform/clipboard.h
  platform/desktoplauncher.cpp platform/desktoplauncher.h
  platform/filechooser.cpp platform/filechooser.h
  platform/microphoneauthorization.cpp platform/microphoneauthorization.h
  platform/sandboxedhelper.cpp platform/sandboxedhelper.h
)
list(APPEND KOV_CORE_QML
  platform/FileChooserDialog.qml
)
find_package(PkgConfig REQUIRED)
# GIO's headers only: the library is opened at run time (see applicationlauncher.cpp); GLib
# itself is linked, as Qt's event loop already runs on it.
pkg_check_modules(KOV_GIO REQUIRED gio-unix-2.0)
pkg_check_modules(KOV_GLIB REQUIRED IMPORTED_TARGET GLOBAL glib-2.0)
add_library(kov-gio-headers INTERFACE)
target_include_directories(kov-gio-headers SYSTEM INTERFACE ${KOV_GIO_INCLUDE_DIRS})
list(APPEND KOV_CORE_LIBS kov-gio-headers PkgConfig::KOV_GLIB)
