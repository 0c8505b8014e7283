# Tests of the messaging room.
kov_add_test(tst_messagingrules SOURCES messaging/tst_messagingrules.cpp ROOM messaging MODEL)
kov_add_test(tst_imessagebridge SOURCES messaging/tst_imessagebridge.cpp LIBS kov-standin)
kov_add_test(tst_messagingblocks SOURCES messaging/tst_messagingblocks.cpp LIBS kov-standin)
kov_add_test(tst_messagingscreen SOURCES messaging/tst_messagingscreen.cpp WEBENGINE LIBS kov-standin)
kov_add_test(bench_messaging SOURCES messaging/bench_messaging.cpp)
kov_add_test(tst_channellist SOURCES messaging/tst_channellist.cpp ROOM messaging)
