kov_add_test(tst_desktoplauncher SOURCES platform/tst_desktoplauncher.cpp ROOM platform)
kov_add_test(tst_sandboxedhelper SOURCES platform/tst_sandboxedhelper.cpp ROOM platform)
kov_add_test(tst_schemehandlers SOURCES platform/tst_schemehandlers.cpp ROOM platform)
kov_add_test(tst_terminationsignals SOURCES platform/tst_terminationsignals.cpp ROOM platform)
# Against the real Secret Service that scripts/test starts on a private bus; skips without one.
kov_add_test(tst_secretservice SOURCES platform/tst_secretservice.cpp)
# It locks and unlocks the session's default keyring, which every process on that bus shares:
# nothing else may run meanwhile.
set_tests_properties(tst_secretservice PROPERTIES RUN_SERIAL TRUE)
kov_add_test(tst_filechooser SOURCES platform/tst_filechooser.cpp)
