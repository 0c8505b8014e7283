# Tests of the settings room.
kov_add_test(tst_settingsrules SOURCES settings/tst_settingsrules.cpp)
kov_add_test(tst_openaikeychain SOURCES settings/tst_openaikeychain.cpp settings/memorysecretstore.h)
kov_add_test(tst_settingscontroller SOURCES settings/tst_settingscontroller.cpp settings/memorysecretstore.h
  LIBS kov-standin)
# Against the real Secret Service that scripts/test starts on a private bus; skips without one.
kov_add_test(tst_secretservice SOURCES settings/tst_secretservice.cpp)
# It locks and unlocks the session's default keyring, which every process on that bus shares:
# nothing else may run meanwhile.
set_tests_properties(tst_secretservice PROPERTIES RUN_SERIAL TRUE)
# The pane in the real root view, offscreen.
kov_add_test(tst_settingsview SOURCES settings/tst_settingsview.cpp settings/memorysecretstore.h
  WEBENGINE)
