kov_add_test(tst_studiorules SOURCES studio/tst_studiorules.cpp ROOM studio)
kov_add_test(tst_studiomodels SOURCES studio/tst_studiomodels.cpp)
kov_add_test(tst_studiosurface SOURCES studio/tst_studiosurface.cpp WEBENGINE LIBS kov-standin)
kov_add_test(tst_outsidetext SOURCES studio/tst_outsidetext.cpp WEBENGINE LIBS kov-standin)
