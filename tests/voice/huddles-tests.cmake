# Tests of realtime voice and huddles.
kov_add_test(tst_huddlemodels SOURCES voice/tst_huddlemodels.cpp)
kov_add_test(tst_voicerules SOURCES voice/tst_voicerules.cpp)
kov_add_test(tst_huddlescreen SOURCES voice/tst_huddlescreen.cpp)
kov_add_test(tst_voicescreen SOURCES voice/tst_voicescreen.cpp WEBENGINE LIBS kov-standin)
