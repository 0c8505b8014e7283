# Browsing: the in-app browser's tabs and screen, the agent's tab operations, the desktop
# actions with their page hand-off, chat attachments, and the live-view address rules.
list(APPEND KOV_CORE_SOURCES
  browsing/browsingrules.cpp browsing/browsingrules.h
  browsing/chatattachmentreader.cpp browsing/chatattachmentreader.h
  browsing/desktopbrowsermodel_browsing.cpp
  browsing/desktopbrowsermodel_desktopactions.cpp
  browsing/documenttext.cpp browsing/documenttext.h
  browsing/managedliveview.cpp browsing/managedliveview.h
)
list(APPEND KOV_CORE_QML
  browsing/BrowserTabPill.qml
  browsing/InAppBrowserTabStrip.qml
  browsing/InAppBrowserToolbar.qml
  browsing/InAppBrowserWorkspace.qml
)
find_package(Qt6 REQUIRED COMPONENTS Pdf GLOBAL)
pkg_check_modules(KOV_LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
list(APPEND KOV_CORE_LIBS Qt6::Pdf PkgConfig::KOV_LIBZIP)
