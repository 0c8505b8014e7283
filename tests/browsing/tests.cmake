# Tests of the browsing room.
kov_add_test(tst_managedliveview SOURCES browsing/tst_managedliveview.cpp)
kov_add_test(tst_browsingrules SOURCES browsing/tst_browsingrules.cpp)
kov_add_test(tst_browsingmodel SOURCES browsing/tst_browsingmodel.cpp)
kov_add_test(tst_applicationlauncher SOURCES browsing/tst_applicationlauncher.cpp)
kov_add_test(tst_chatattachments SOURCES browsing/tst_chatattachments.cpp)
kov_add_test(tst_browsingengine SOURCES browsing/tst_browsingengine.cpp WEBENGINE LIBS kov-standin)
kov_add_test(tst_browserscreen SOURCES browsing/tst_browserscreen.cpp WEBENGINE LIBS kov-standin)
kov_add_test(bench_browsing SOURCES browsing/bench_browsing.cpp WEBENGINE LIBS kov-standin PkgConfig::KOV_LIBZIP)
