# Tests of dictation.
kov_add_test(tst_dictationrules SOURCES voice/tst_dictationrules.cpp LIBS kov-microphone ROOM voice)
kov_add_test(tst_dictation SOURCES voice/tst_dictation.cpp)
kov_add_test(tst_pocketsphinxrecognizer SOURCES voice/tst_pocketsphinxrecognizer.cpp)
kov_add_test(tst_microphonesource SOURCES voice/tst_microphonesource.cpp)
target_compile_definitions(tst_microphonesource PRIVATE
  KOV_VOICE_FIXTURE_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/data/voice/generate.sh")
kov_add_test(tst_dictationpage SOURCES voice/tst_dictationpage.cpp WEBENGINE LIBS kov-standin)
kov_add_test(tst_chatdictation SOURCES voice/tst_chatdictation.cpp WEBENGINE LIBS kov-standin)
target_compile_definitions(tst_pocketsphinxrecognizer PRIVATE
  KOV_VOICE_FIXTURE_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/data/voice/generate.sh")

# The recogniser benchmark (word error rate on synthetic and human speech, real-time factor, end-of-speech delay, CPU on
# silence); not part of the test suite. Run: build/tests/bench_dictation
qt_add_executable(bench_dictation voice/bench_dictation.cpp)
target_link_libraries(bench_dictation PRIVATE kov-test-client kov-test-support)
target_compile_definitions(bench_dictation PRIVATE
  KOV_VOICE_FIXTURE_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/data/voice/generate.sh"
  KOV_VOICE_REFERENCES="${CMAKE_CURRENT_SOURCE_DIR}/data/voice/references.tsv"
  KOV_HUMAN_SPEECH_DIR="/usr/share/pocketsphinx/test/data/librivox")
kov_enable_warnings(bench_dictation)
