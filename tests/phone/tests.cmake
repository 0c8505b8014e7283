# Tests of the agent phone room.
kov_add_test(tst_phonerequests SOURCES phone/tst_phonerequests.cpp LIBS kov-standin)
kov_add_test(tst_phonesection SOURCES phone/tst_phonesection.cpp LIBS kov-standin)
# The section and its sheets in the real root view, offscreen.
kov_add_test(tst_phonescreen SOURCES phone/tst_phonescreen.cpp WEBENGINE LIBS kov-standin)
kov_add_test(tst_phonelists SOURCES phone/tst_phonelists.cpp ROOM phone)
