# Value records of the session, preferences, roster, plans, skills and authentication.
list(APPEND KOV_ROOM_SOURCES
  foundation/sessionmodels.cpp foundation/sessionmodels.h
  foundation/workspacemodels.cpp foundation/workspacemodels.h
  foundation/modelprovider.cpp foundation/modelprovider.h
  foundation/authmodels.cpp foundation/authmodels.h
)
