# Tests of realtime voice and huddles.
kov_add_test(tst_voicerules SOURCES voice/tst_voicerules.cpp)
kov_add_test(tst_huddlescreen SOURCES voice/tst_huddlescreen.cpp)
kov_add_test(tst_voicescreen SOURCES voice/tst_voicescreen.cpp WEBENGINE LIBS kov-standin)
# The CPU and wake-up benchmark runs by hand (a minute per window), never in the suite.
qt_add_executable(bench_voice voice/bench_voice.cpp)
target_link_libraries(bench_voice PRIVATE kov-test-client kov-test-support Qt6::Test kov-standin)
kov_enable_warnings(bench_voice)
