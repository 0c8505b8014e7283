kov_add_test(tst_notestore SOURCES surfaces/tst_notestore.cpp ROOM surfaces)
kov_add_test(tst_surfacerules SOURCES surfaces/tst_surfacerules.cpp ROOM surfaces)
kov_add_test(tst_surfacemodels SOURCES surfaces/tst_surfacemodels.cpp)
kov_add_test(tst_surfacescreens SOURCES surfaces/tst_surfacescreens.cpp WEBENGINE LIBS kov-standin)
