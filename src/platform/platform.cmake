# The Linux layer behind interfaces (window system, desktop hand-off, keychain).
list(APPEND KOV_CORE_SOURCES
  platform/applicationlauncher.cpp platform/applicationlauncher.h
  platform/desktoplauncher.cpp platform/desktoplauncher.h
  platform/filechooser.cpp platform/filechooser.h
  platform/microphoneauthorization.cpp platform/microphoneauthorization.h
)
list(APPEND KOV_CORE_QML
  platform/FileChooserDialog.qml
)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KOV_GIO REQUIRED IMPORTED_TARGET GLOBAL gio-unix-2.0)
list(APPEND KOV_CORE_LIBS PkgConfig::KOV_GIO)
