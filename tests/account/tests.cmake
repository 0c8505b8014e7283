# Tests of the account room.
kov_add_test(tst_sessionrules SOURCES account/tst_sessionrules.cpp ROOM account)
# Sign-in, sign-out and the preferences sync.
kov_add_test(tst_authrules SOURCES account/tst_authrules.cpp ROOM account)
kov_add_test(tst_preferencerules SOURCES account/tst_preferencerules.cpp ROOM account)
kov_add_test(tst_workspacesession SOURCES account/tst_workspacesession.cpp LIBS kov-standin)
kov_add_test(tst_accountactions SOURCES account/tst_accountactions.cpp LIBS kov-standin)
kov_add_test(tst_authenticationform SOURCES account/tst_authenticationform.cpp LIBS kov-standin)
# Google sign-in through the desktop file's launch of a second client process.
kov_add_test(tst_googlecallbacklaunch SOURCES account/tst_googlecallbacklaunch.cpp LIBS kov-standin)
target_compile_definitions(tst_googlecallbacklaunch PRIVATE KOV_DESKTOP_BINARY="$<TARGET_FILE:kov-desktop>")
add_dependencies(tst_googlecallbacklaunch kov-desktop)
