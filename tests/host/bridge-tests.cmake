# Tests of the page bridge and theme injection.
kov_add_test(tst_bridgedecision SOURCES host/tst_bridgedecision.cpp)
kov_add_test(tst_pagebridge SOURCES host/tst_pagebridge.cpp WEBENGINE LIBS kov-standin)
kov_add_test(tst_modelbridge SOURCES host/tst_modelbridge.cpp WEBENGINE LIBS Qt6::HttpServer)
