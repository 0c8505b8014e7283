# Browsing: the in-app browser's tabs and screen, the agent's tab operations, the desktop
# actions with their page hand-off, chat attachments, the live-view address rules and the
# live monitor of cloud browser runs.
list(APPEND KOV_ROOM_SOURCES
  browsing/browsertablistmodel.cpp browsing/browsertablistmodel.h
  browsing/browsingrules.cpp browsing/browsingrules.h
  browsing/attachmenttext.h
  browsing/chatattachmentreader.cpp browsing/chatattachmentreader.h
  browsing/desktopbrowsermodel_browsing.cpp
  browsing/desktopbrowsermodel_desktopactions.cpp
  browsing/managedliveview.cpp browsing/managedliveview.h
  browsing/monitorliveview.cpp browsing/monitorliveview.h
  browsing/monitorpanelmodel.cpp browsing/monitorpanelmodel.h
  browsing/monitorrecords.cpp browsing/monitorrecords.h
  browsing/monitorstore.cpp browsing/monitorstore.h
)
# Attachments are read by kov-attachment-reader, a helper process (see attachmenttext.h): the
# parsers, Qt Pdf's engine and libzip are linked there and nowhere in the client.
find_package(Qt6 REQUIRED COMPONENTS Pdf GLOBAL)
pkg_check_modules(KOV_LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
add_library(kov-attachmenttext STATIC
  browsing/attachmenttext.cpp browsing/attachmenttext.h
  browsing/documenttext.cpp browsing/documenttext.h)
target_include_directories(kov-attachmenttext PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kov-attachmenttext PUBLIC Qt6::Core PRIVATE Qt6::Pdf PkgConfig::KOV_LIBZIP)
kov_enable_warnings(kov-attachmenttext)
kov_add_client_helper(kov-attachment-reader browsing/attachmentreadermain.cpp)
target_link_libraries(kov-attachment-reader PRIVATE kov-attachmenttext)
