# Tests of the request and cookie layer.
kov_add_test(tst_requestlayer SOURCES host/tst_requestlayer.cpp LIBS kov-standin)
kov_add_test(tst_cookiemirror SOURCES host/tst_cookiemirror.cpp WEBENGINE LIBS kov-standin)
kov_add_test(bench_requestlayer SOURCES host/bench_requestlayer.cpp WEBENGINE LIBS kov-standin)
