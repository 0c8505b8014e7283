# Desktop host: the central model, its web views, navigation policy, bridge and request layer.
list(APPEND KOV_CORE_SOURCES
  host/workspaceorigin.cpp host/workspaceorigin.h
)
