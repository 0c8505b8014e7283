# Connectors: the session fence, the service protocol and rules, the workspace store, the
# model's connector operations, and the connectors screen with its sheets and logos.
list(APPEND KOV_ROOM_SOURCES
  connectors/connectorsessionfence.cpp connectors/connectorsessionfence.h
  connectors/connectorrules.cpp connectors/connectorrules.h
  connectors/workspacestore.cpp connectors/workspacestore.h
  connectors/desktopbrowsermodel_connectors.cpp
  connectors/connectorsviewstate.cpp connectors/connectorsviewstate.h
  connectors/connectorlistmodel.cpp connectors/connectorlistmodel.h
)
