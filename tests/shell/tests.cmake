kov_add_test(tst_smoke SOURCES shell/tst_smoke.cpp WEBENGINE)
