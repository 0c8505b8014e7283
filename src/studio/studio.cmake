# Studio surface and home dashboard: the default signed-in workspace and the home route.
list(APPEND KOV_CORE_SOURCES
  studio/studiorules.cpp studio/studiorules.h
  studio/studioworkspace.cpp studio/studioworkspace.h
  studio/studiosidebarmodel.cpp studio/studiosidebarmodel.h
  studio/threadlistmodel.cpp studio/threadlistmodel.h
  studio/destinationlistmodel.cpp studio/destinationlistmodel.h
  studio/studioagentteam.cpp studio/studioagentteam.h
  studio/agentteamlistmodel.cpp studio/agentteamlistmodel.h
  studio/homedashboard.cpp studio/homedashboard.h
  studio/homelistmodel.cpp studio/homelistmodel.h
)
list(APPEND KOV_CORE_QML
  studio/StudioWorkspaceView.qml
  studio/StudioSidebar.qml
  studio/StudioSidebarLabel.qml
  studio/StudioSidebarRow.qml
  studio/StudioConversationThreadRow.qml
  studio/StudioAgentSection.qml
  studio/StudioWorkspaceHeader.qml
  studio/StudioIconButton.qml
  studio/ModelProviderPicker.qml
  studio/StudioInspector.qml
  studio/StudioInspectorSection.qml
  studio/StudioValueRow.qml
  studio/HomeView.qml
)
