# Tests of the payments room.
kov_add_test(tst_paymentrules SOURCES payments/tst_paymentrules.cpp ROOM payments MODEL)
kov_add_test(tst_agentpaymentstore SOURCES payments/tst_agentpaymentstore.cpp LIBS kov-standin)
kov_add_test(tst_billingsettings SOURCES payments/tst_billingsettings.cpp LIBS kov-standin)
kov_add_test(tst_billingscreen SOURCES payments/tst_billingscreen.cpp WEBENGINE LIBS kov-standin)
kov_add_test(tst_paymentlists SOURCES payments/tst_paymentlists.cpp ROOM payments)
