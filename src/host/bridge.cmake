# The page bridge (script messages of the main web view) and theme injection into pages.
list(APPEND KOV_ROOM_SOURCES
  host/javascript.cpp host/javascript.h
  host/pagebridge.cpp host/pagebridge.h
  host/themeinjection.cpp host/themeinjection.h
)
list(APPEND KOV_ROOM_RESOURCES
  host/bridge/pageshim.js
  host/bridge/isolated.js
  host/bridge/theme-application.js
  host/bridge/minimal-desktop.js
  host/bridge/desktop-minimal.css
)
