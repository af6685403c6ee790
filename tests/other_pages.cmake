# Tests of this area.
tw_add_test(test_other_pages SOURCES test_other_pages.cpp LIBS tw_app)
