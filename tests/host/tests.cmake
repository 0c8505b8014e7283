# Tests of the desktop host.
kov_add_test(tst_workspaceorigin SOURCES host/tst_workspaceorigin.cpp)
kov_add_test(tst_torvaneroute SOURCES host/tst_torvaneroute.cpp)
kov_add_test(tst_desktopbrowsermodel SOURCES host/tst_desktopbrowsermodel.cpp)
kov_add_test(tst_navigationpolicy SOURCES host/tst_navigationpolicy.cpp)
kov_add_test(tst_webviewpolicy SOURCES host/tst_webviewpolicy.cpp WEBENGINE LIBS Qt6::HttpServer kov-standin)
kov_add_test(tst_webviewlifetime SOURCES host/tst_webviewlifetime.cpp WEBENGINE)
kov_add_test(tst_webprofile SOURCES host/tst_webprofile.cpp WEBENGINE LIBS kov-standin)
kov_add_test(tst_routechrome SOURCES host/tst_routechrome.cpp)
