# Desktop host: the central model, its web views, navigation policy, bridge and request layer.
list(APPEND KOV_ROOM_SOURCES
  host/workspaceorigin.cpp host/workspaceorigin.h
)
list(APPEND KOV_ROOM_SOURCES
  host/browsertab.h
  host/asyncevaluation.cpp host/asyncevaluation.h
  host/browseruseragent.cpp host/browseruseragent.h
  host/desktopbrowsermodel.cpp host/desktopbrowsermodel.h
  host/handoffprompt.cpp host/handoffprompt.h
  host/desktopbrowsermodel_requests.cpp
  host/desktopbrowsermodel_bridge.cpp
  host/hostplaceholders.h
  host/navigationpolicy.cpp
  host/pageresources.cpp host/pageresources.h
  host/phonerules.cpp host/phonerules.h
  host/routechrome.cpp host/routechrome.h
  host/torvaneroute.cpp host/torvaneroute.h
  host/webprofile.cpp host/webprofile.h
  host/webviewhandle.cpp host/webviewhandle.h
)
list(APPEND KOV_ROOM_SOURCES host/roomhooks.cpp host/roomhooks.h)
list(APPEND KOV_ROOM_SOURCES host/openintargets.cpp host/openintargets.h)
