# Tests of the desktop host.
kov_add_test(tst_workspaceorigin SOURCES host/tst_workspaceorigin.cpp)
