# Tests of the chat room: thread-list rules and the native history, the direct OpenAI path,
# and the chat page's own scripts and behaviour in the real web engine.
kov_add_test(tst_conversationrules SOURCES chat/tst_conversationrules.cpp ROOM chat)
kov_add_test(tst_conversationhistory SOURCES chat/tst_conversationhistory.cpp LIBS kov-standin)
kov_add_test(tst_openairules SOURCES chat/tst_openairules.cpp ROOM chat)
kov_add_test(tst_localopenai SOURCES chat/tst_localopenai.cpp LIBS kov-standin)
kov_add_test(tst_chatpagescripts SOURCES chat/tst_chatpagescripts.cpp WEBENGINE)
# The chat page's and the pack workspace's tests run as several programs side by side: each
# part derives from the shared test class of its header.
kov_add_test(tst_chatpage SOURCES chat/tst_chatpage.cpp chat/chatpagetest.h WEBENGINE LIBS kov-standin)
kov_add_test(tst_chatpageturns SOURCES chat/tst_chatpageturns.cpp chat/chatpagetest.h WEBENGINE LIBS kov-standin)
kov_add_test(tst_chatpagedirect SOURCES chat/tst_chatpagedirect.cpp chat/chatpagetest.h WEBENGINE LIBS kov-standin)
kov_add_test(tst_chatfiles SOURCES chat/tst_chatfiles.cpp WEBENGINE LIBS kov-standin)
kov_add_test(tst_chatpackworkspace SOURCES chat/tst_chatpackworkspace.cpp chat/chatpackworkspacetest.h
  WEBENGINE LIBS kov-standin)
kov_add_test(tst_chatpackconversations SOURCES chat/tst_chatpackconversations.cpp chat/chatpackworkspacetest.h
  WEBENGINE LIBS kov-standin)
# A benchmark, not a test: built here, run by hand.
qt_add_executable(bench_chatrender chat/bench_chatrender.cpp)
target_link_libraries(bench_chatrender PRIVATE kov-test-client kov-test-support Qt6::Test kov-standin)
kov_enable_warnings(bench_chatrender)
kov_add_test(tst_openaikeychain SOURCES chat/tst_openaikeychain.cpp support/memorysecretstore.h)
kov_add_test(tst_chatlongthreads SOURCES chat/tst_chatlongthreads.cpp WEBENGINE LIBS kov-standin)
kov_add_test(tst_chatpagepreload SOURCES chat/tst_chatpagepreload.cpp ROOM chat)
