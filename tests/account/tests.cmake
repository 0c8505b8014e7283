# Tests of the account room.
kov_add_test(tst_sessionrules SOURCES account/tst_sessionrules.cpp)
# Sign-in, sign-out and the preferences sync.
kov_add_test(tst_authrules SOURCES account/tst_authrules.cpp)
kov_add_test(tst_preferencerules SOURCES account/tst_preferencerules.cpp)
kov_add_test(tst_workspacesession SOURCES account/tst_workspacesession.cpp LIBS kov-standin)
kov_add_test(tst_accountactions SOURCES account/tst_accountactions.cpp LIBS kov-standin)
kov_add_test(tst_authenticationform SOURCES account/tst_authenticationform.cpp LIBS kov-standin)
