# Tests of the connectors room.
kov_add_test(tst_connectorrules SOURCES connectors/tst_connectorrules.cpp ROOM connectors)
kov_add_test(tst_workspacestore SOURCES connectors/tst_workspacestore.cpp LIBS kov-standin)
kov_add_test(tst_connectorcallback SOURCES connectors/tst_connectorcallback.cpp WEBENGINE LIBS kov-standin)
kov_add_test(tst_connectorsscreen SOURCES connectors/tst_connectorsscreen.cpp WEBENGINE LIBS kov-standin)
kov_add_test(tst_connectorlists SOURCES connectors/tst_connectorlists.cpp)
