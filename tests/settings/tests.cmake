# Tests of the settings room.
kov_add_test(tst_settingsrules SOURCES settings/tst_settingsrules.cpp ROOM settings MODEL)
kov_add_test(tst_settingscontroller SOURCES settings/tst_settingscontroller.cpp support/memorysecretstore.h
  LIBS kov-standin)
# The pane in the real root view, offscreen.
kov_add_test(tst_settingsview SOURCES settings/tst_settingsview.cpp support/memorysecretstore.h
  WEBENGINE)
