kov_add_test(tst_packrules SOURCES packs/tst_packrules.cpp ROOM packs)
kov_add_test(tst_packoperations SOURCES packs/tst_packoperations.cpp LIBS kov-standin)
kov_add_test(tst_packpurge SOURCES packs/tst_packpurge.cpp WEBENGINE LIBS kov-standin)
kov_add_test(tst_packscreens SOURCES packs/tst_packscreens.cpp WEBENGINE LIBS kov-standin)
