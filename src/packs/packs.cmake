# Agent packs and skills: the pack records and built-in catalog, the served manifest, the
# pack operations of the host model, the stored-pack purge and the skills library.
list(APPEND KOV_CORE_SOURCES
  packs/agentpackmanifest.cpp packs/agentpackmanifest.h
  packs/packrules.cpp packs/packrules.h
  packs/desktopbrowsermodel_packs.cpp
  packs/storedpackcachepurger.cpp packs/storedpackcachepurger.h
  packs/packsbrowser.cpp packs/packsbrowser.h
)
