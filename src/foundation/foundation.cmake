# Shared types, runtime configuration, logging, JSON and text helpers, the settings object.
list(APPEND KOV_ROOM_SOURCES
  foundation/agentpackmanifest.cpp foundation/agentpackmanifest.h
  foundation/agentpackmodels.cpp foundation/agentpackmodels.h
  foundation/appnotifier.cpp foundation/appnotifier.h
  foundation/desktopactionresult.h
  foundation/huddlemodels.cpp foundation/huddlemodels.h
  foundation/json.cpp foundation/json.h
  foundation/keyedlistmodel.cpp foundation/keyedlistmodel.h
  foundation/phonemodels.cpp foundation/phonemodels.h
  foundation/rawenum.h
  foundation/runtimelibrary.h
  foundation/text.cpp foundation/text.h
  foundation/torvanelog.cpp foundation/torvanelog.h
  foundation/torvaneruntime.cpp foundation/torvaneruntime.h
  foundation/torvanesettings.cpp foundation/torvanesettings.h
  foundation/urlpath.cpp foundation/urlpath.h
)
# The built-in agent packs, in the served catalog's format.
list(APPEND KOV_ROOM_RESOURCES
  foundation/agentpacks.json
)
