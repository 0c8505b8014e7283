# Browsing: the in-app browser's tabs and screen, the agent's tab operations, the desktop
# actions with their page hand-off, chat attachments, the live-view address rules and the
# live monitor of cloud browser runs.
list(APPEND KOV_CORE_SOURCES
  browsing/browsingrules.cpp browsing/browsingrules.h
  browsing/chatattachmentreader.cpp browsing/chatattachmentreader.h
  browsing/desktopbrowsermodel_browsing.cpp
  browsing/desktopbrowsermodel_desktopactions.cpp
  browsing/documenttext.cpp browsing/documenttext.h
  browsing/pdftext.h
  browsing/managedliveview.cpp browsing/managedliveview.h
  browsing/monitorliveview.cpp browsing/monitorliveview.h
  browsing/monitorpanelmodel.cpp browsing/monitorpanelmodel.h
  browsing/monitorrecords.cpp browsing/monitorrecords.h
  browsing/monitorstore.cpp browsing/monitorstore.h
)
list(APPEND KOV_CORE_QML
  browsing/BrowserTabPill.qml
  browsing/BrowserbaseLiveView.qml
  browsing/DaytonaMonitorView.qml
  browsing/InAppBrowserTabStrip.qml
  browsing/InAppBrowserToolbar.qml
  browsing/InAppBrowserWorkspace.qml
)
find_package(Qt6 REQUIRED COMPONENTS Pdf GLOBAL)
# libzip's headers only: the library (with OpenSSL's libcrypto, which it pulls in) is opened
# when a document is first read (see documenttext.cpp).
pkg_check_modules(KOV_LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
add_library(kov-libzip-headers INTERFACE)
target_include_directories(kov-libzip-headers SYSTEM INTERFACE ${KOV_LIBZIP_INCLUDE_DIRS})
list(APPEND KOV_CORE_LIBS kov-libzip-headers)
# PDF text through Qt Pdf, a module of its own (see pdftext.h).
kov_add_client_module(kov-pdftext browsing/pdftextmodule.cpp browsing/pdftext.h)
target_link_libraries(kov-pdftext PRIVATE Qt6::Core Qt6::Pdf)
