# Agent packs and skills: the pack operations of the host model, the catalog's acceptance rules,
# the stored-pack purge and the skills library.
list(APPEND KOV_ROOM_SOURCES
  packs/packrules.cpp packs/packrules.h
  packs/desktopbrowsermodel_packs.cpp
  packs/storedpackcachepurger.cpp packs/storedpackcachepurger.h
  packs/packsbrowser.cpp packs/packsbrowser.h
  packs/packlistmodel.cpp packs/packlistmodel.h
)
list(APPEND KOV_ROOM_SOURCES packs/packworkspacedriver.cpp packs/packworkspacedriver.h)
