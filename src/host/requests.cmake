# The authenticated request and cookie layer.
list(APPEND KOV_ROOM_SOURCES
  host/cookiemirror.cpp host/cookiemirror.h
  host/requestlayer.cpp host/requestlayer.h
)
