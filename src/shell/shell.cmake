# Application shell: process entry, window, root view, menus and design components.
list(APPEND KOV_CORE_SOURCES
  shell/application.cpp shell/application.h
)
list(APPEND KOV_CORE_QML
  shell/Main.qml
)
