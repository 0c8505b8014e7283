kov_add_test(tst_theme SOURCES foundation/tst_theme.cpp)
kov_add_test(tst_icons SOURCES foundation/tst_icons.cpp)
