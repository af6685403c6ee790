# Tests of this area.
tw_add_test(test_dialogs SOURCES test_dialogs.cpp LIBS tw_app)
