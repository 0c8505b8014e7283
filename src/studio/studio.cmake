# Studio surface and home dashboard: the default signed-in workspace and the home route.
list(APPEND KOV_CORE_SOURCES
  studio/studiorules.cpp studio/studiorules.h
  studio/studioworkspace.cpp studio/studioworkspace.h
  studio/studiosidebarmodel.cpp studio/studiosidebarmodel.h
  studio/studioagentteam.cpp studio/studioagentteam.h
  studio/homedashboard.cpp studio/homedashboard.h
)
